/*
 * Runs the photo subcommand of the command-line tool. runPhotoCommand chooses a runner from the
 * first argument. Each runner parses its own flags, loads the photo types (the shipped set or a
 * validated file) and looks up one type by ID. Layout prints photoLayoutJson for that type. Render
 * reads and decodes the image, places it from the crown and chin marks with an optional zoom,
 * writes each output file into an existing directory and prints the image size, checks and files
 * as one JSON line. Usage errors return 2, and any other failure returns 1 after a message on err.
 */
#include "documents/photo_command.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "documents/photo_geometry.h"
#include "documents/photo_image.h"
#include "rules/validate_command.h"

namespace korvane::documents {
namespace {

constexpr const char* kUsage =
    "usage: korvane-tool photo layout [--types FILE] ID\n"
    "       korvane-tool photo render [--types FILE] --type ID --crown X,Y --chin X,Y "
    "[--zoom N] --out DIR IMAGE\n";
// Resolution of the single photo in the layout: a 50.8 mm side at 600 dpi is 1200 pixels.
constexpr double kSingleDpi = 600;

// The shipped types, or FILE validated; issues and read failures go to `err`.
std::shared_ptr<const PhotoTypes> loadTypes(const std::string& types_file, std::ostream& err) {
  // An empty path selects the shipped types, returned as the shared pointer held in photoTypes()'s
  // result.
  if (types_file.empty()) {
    const auto& shipped = photoTypes();
    if (!shipped) {
      err << shipped.error().message << "\n";
      return nullptr;
    }
    return *shipped;
  }
  std::ifstream in(types_file, std::ios::binary);
  std::stringstream text;
  // The buffer is copied only when the file opened. The check below covers both a failed open and
  // a failed read. An empty file leaves `in` good and goes on to validation as empty text.
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    err << "cannot read " << types_file << "\n";
    return nullptr;
  }
  PhotoTypesValidation validation = validatePhotoTypesText(text.str());
  if (!validation.dataset) {
    // Every issue is printed as path and message on a single line, each passed through
    // rules::oneLine.
    for (const rules::Issue& issue : validation.issues)
      err << rules::oneLine(issue.path) << ": " << rules::oneLine(issue.message) << '\n';
    return nullptr;
  }
  return std::make_shared<const PhotoTypes>(std::move(*validation.dataset));
}

const PhotoType* findType(const PhotoTypes& types, const std::string& id, std::ostream& err) {
  const PhotoType* type = types.find(id);
  if (!type) err << "unknown photo type " << rules::oneLine(id) << "\n";
  return type;
}

// Accepts one --types with a value and one positional ID. A repeated flag, a second ID, any other
// --option or a --types with nothing after it prints usage and returns 2.
int runLayout(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  std::string types_file, id;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--types" && i + 1 < args.size() && types_file.empty()) {
      types_file = args[++i];
    } else if (!args[i].starts_with("--") && id.empty()) {
      id = args[i];
    } else {
      err << kUsage;
      return 2;
    }
  }
  // An empty argument list ends here, since no ID was seen.
  if (id.empty()) {
    err << kUsage;
    return 2;
  }
  auto types = loadTypes(types_file, err);
  if (!types) return 1;
  const PhotoType* type = findType(*types, id, err);
  if (!type) return 1;
  out << dumpJson(photoLayoutJson(*type)) << "\n";
  return 0;
}

// The whole text must parse as a finite double. "12px" fails on its tail, and "inf" and "nan",
// which from_chars accepts, fail the isfinite test. from_chars also rejects a leading '+' or
// whitespace.
std::optional<double> finiteNumber(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// "X,Y" in image pixels.
std::optional<PhotoPoint> pointArg(const std::string& text) {
  // Splits at the first comma: "10.5,20" gives (10.5, 20), while "1,2,3" fails because "2,3" is
  // not a number.
  auto comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  auto x = finiteNumber(std::string_view(text).substr(0, comma));
  auto y = finiteNumber(std::string_view(text).substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return PhotoPoint{*x, *y};
}

struct RenderArgs {
  std::string types_file, type_id, out_dir, image;
  std::optional<PhotoPoint> crown, chin;
  double zoom = 1;
};

// Each flag may appear once and must be followed by a value, and the next token is taken as that
// value even when it starts with --. Unknown flags, a second image or a flag at the end fail.
// Type, output directory, image, crown and chin are required, and zoom defaults to 1.
std::optional<RenderArgs> renderArgs(std::span<const std::string> args) {
  RenderArgs parsed;
  std::optional<double> zoom;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool has_value = i + 1 < args.size();
    if (arg == "--types" && has_value && parsed.types_file.empty()) {
      parsed.types_file = args[++i];
    } else if (arg == "--type" && has_value && parsed.type_id.empty()) {
      parsed.type_id = args[++i];
    } else if (arg == "--out" && has_value && parsed.out_dir.empty()) {
      parsed.out_dir = args[++i];
    } else if (arg == "--crown" && has_value && !parsed.crown) {
      // A malformed point fails the whole parse at once rather than leaving the mark unset.
      if (!(parsed.crown = pointArg(args[++i]))) return std::nullopt;
    } else if (arg == "--chin" && has_value && !parsed.chin) {
      if (!(parsed.chin = pointArg(args[++i]))) return std::nullopt;
    } else if (arg == "--zoom" && has_value && !zoom) {
      zoom = finiteNumber(args[++i]);
      // Zero, negative and non-finite zooms are refused, so a placement's scale stays positive.
      if (!zoom || *zoom <= 0) return std::nullopt;
    } else if (!arg.starts_with("--") && parsed.image.empty()) {
      parsed.image = arg;
    } else {
      return std::nullopt;
    }
  }
  if (parsed.type_id.empty() || parsed.out_dir.empty() || parsed.image.empty() || !parsed.crown ||
      !parsed.chin)
    return std::nullopt;
  parsed.zoom = zoom.value_or(1);
  return parsed;
}

std::optional<std::vector<std::uint8_t>> readBytes(const std::string& path) {
  // A directory opens as a stream on Linux, and its first read throws.
  std::error_code ec;
  // The error_code overload does not throw. A missing path, or one whose status cannot be read,
  // returns false here.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) return std::nullopt;
  // Calling str() on the moved stringstream takes its buffer without another copy.
  std::string bytes = std::move(text).str();
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // Closing before the test makes a failed flush count. A path that cannot be opened leaves the
  // stream failed, so false comes back.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  return bool(out);
}

// The geometric checks come first. The background verdict is appended last, judged on a preview
// rendered at kPhotoPreviewPxPerMm.
Json checksJson(const PhotoImage& image, const PhotoType& type, const PhotoMarks& marks,
                const PhotoPlacement& placement) {
  Json checks = Json::array();
  for (const PhotoCheck& check : measurePhoto(placement, marks, type, image.size()))
    checks.push_back(toJson(check));
  PixPtr preview = renderPhoto(image, placement, type, kPhotoPreviewPxPerMm);
  checks.push_back(toJson(backgroundVerdict(backgroundStats(preview.get()), type.background)));
  return checks;
}

int runRender(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  auto parsed = renderArgs(args);
  if (!parsed) {
    err << kUsage;
    return 2;
  }
  auto types = loadTypes(parsed->types_file, err);
  if (!types) return 1;
  const PhotoType* type = findType(*types, parsed->type_id, err);
  if (!type) return 1;
  auto bytes = readBytes(parsed->image);
  if (!bytes) {
    err << "cannot read " << parsed->image << "\n";
    return 1;
  }
  auto image = PhotoImage::decode(*bytes);
  if (!image) {
    err << image.error().code << ": " << image.error().message << "\n";
    return 1;
  }
  std::error_code ec;
  // The directory must already exist and is never created. It is checked after decoding, so an
  // unreadable image is reported first.
  if (!std::filesystem::is_directory(parsed->out_dir, ec)) {
    err << "not a directory: " << parsed->out_dir << "\n";
    return 1;
  }

  PhotoMarks marks{*parsed->crown, *parsed->chin};
  PhotoPlacement placement = autoPlacement(marks, *type);
  // A zoom of exactly 1 keeps the automatic placement unchanged.
  if (parsed->zoom != 1) placement = zoomPlacement(placement, parsed->zoom, marks);
  Json files = Json::array();
  // All three savers share one signature. The digital one is skipped when the type has no digital
  // size. The first failed save or write returns 1, and files written before it stay on disk.
  for (auto save : {singlePhotoFile, sheetPhotoFile, digitalPhotoFile}) {
    if (save == digitalPhotoFile && !photoDigitalSize(*type)) continue;
    auto file = save(*image, placement, *type);
    if (!file) {
      err << file.error().message << "\n";
      return 1;
    }
    std::filesystem::path path = std::filesystem::path(parsed->out_dir) / file->file_name;
    if (!writeBytes(path, file->bytes)) {
      err << "cannot write " << path.string() << "\n";
      return 1;
    }
    files.push_back({{"file_name", file->file_name},
                     {"width", file->width},
                     {"height", file->height},
                     {"quality", file->quality},
                     {"bytes", file->bytes.size()}});
  }
  // width and height are the decoded image's pixels, not those of the outputs.
  out << dumpJson(Json{{"type_id", type->id},
                       {"width", image->width()},
                       {"height", image->height()},
                       {"checks", checksJson(*image, *type, marks, placement)},
                       {"files", std::move(files)}})
      << "\n";
  return 0;
}

}  // namespace

Json photoLayoutJson(const PhotoType& type) {
  PhotoTarget target = photoTarget(type);
  PhotoSheetLayout sheet = photoSheetLayout(type);
  Json positions = Json::array();
  for (const PhotoPoint& at : sheet.positions)
    positions.push_back({{"x_mm", at.x}, {"y_mm", at.y}});
  // copies is cols × rows and also names the sheet file. digital stays JSON null when the type has
  // no digital photo.
  int copies = sheet.cols * sheet.rows;
  Json digital = nullptr;
  if (auto size = photoDigitalSize(type))
    digital = Json{{"width_px", size->width},
                   {"height_px", size->height},
                   {"file_name", digitalFileName(*size)}};
  return Json{{"id", type.id},
              {"target", {{"head_mm", target.head_mm}, {"crown_y_mm", target.crown_y_mm}}},
              {"single",
               {{"width_px", pixelsAt(type.width_mm, kSingleDpi)},
                {"height_px", pixelsAt(type.height_mm, kSingleDpi)},
                {"file_name", singlePhotoFileName(type)}}},
              {"sheet",
               {{"cols", sheet.cols},
                {"rows", sheet.rows},
                {"copies", copies},
                {"positions", std::move(positions)},
                {"file_name", sheetFileName(copies)}}},
              {"digital", std::move(digital)}};
}

// Anything else, including no arguments at all, prints usage and returns 2.
int runPhotoCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && args[0] == "layout") return runLayout(args.subspan(1), out, err);
  if (!args.empty() && args[0] == "render") return runRender(args.subspan(1), out, err);
  err << kUsage;
  return 2;
}

}  // namespace korvane::documents
