#include "documents/photo_command.h"

#include <fstream>
#include <memory>
#include <sstream>

#include "documents/photo_geometry.h"
#include "rules/validate_command.h"

namespace korvane::documents {
namespace {

constexpr const char* kUsage = "usage: korvane-tool photo layout [--types FILE] ID\n";
constexpr double kSingleDpi = 600;

}  // namespace

Json photoLayoutJson(const PhotoType& type) {
  PhotoTarget target = photoTarget(type);
  PhotoSheetLayout sheet = photoSheetLayout(type);
  Json positions = Json::array();
  for (const PhotoPoint& at : sheet.positions)
    positions.push_back({{"x_mm", at.x}, {"y_mm", at.y}});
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

int runPhotoCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (args.empty() || args[0] != "layout") {
    err << kUsage;
    return 2;
  }
  std::string types_file, id;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--types" && i + 1 < args.size() && types_file.empty()) {
      types_file = args[++i];
    } else if (!args[i].starts_with("--") && id.empty()) {
      id = args[i];
    } else {
      err << kUsage;
      return 2;
    }
  }
  if (id.empty()) {
    err << kUsage;
    return 2;
  }

  std::shared_ptr<const PhotoTypes> types;
  if (types_file.empty()) {
    const auto& shipped = photoTypes();
    if (!shipped) {
      err << shipped.error().message << "\n";
      return 1;
    }
    types = *shipped;
  } else {
    std::ifstream in(types_file, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
      err << "cannot read " << types_file << "\n";
      return 1;
    }
    PhotoTypesValidation validation = validatePhotoTypesText(text.str());
    if (!validation.dataset) {
      for (const rules::Issue& issue : validation.issues)
        err << rules::oneLine(issue.path) << ": " << rules::oneLine(issue.message) << '\n';
      return 1;
    }
    types = std::make_shared<const PhotoTypes>(std::move(*validation.dataset));
  }
  const PhotoType* type = types->find(id);
  if (!type) {
    err << "unknown photo type " << rules::oneLine(id) << "\n";
    return 1;
  }
  out << dumpJson(photoLayoutJson(*type)) << "\n";
  return 0;
}

}  // namespace korvane::documents
