/*
 * Runs the command-line text-recognition pass. It takes an optional --now stamp, then sends each
 * remaining path through readDocument, which reads the file, extracts its text, classifies it and
 * reads its fields. Each file gives one JSON line on out. A single LocalRecognizer serves every
 * file, and one year taken from the chosen instant feeds both extraction and field reading. A file
 * that fails is reported on err and sets the exit code to 1, but the files after it are still
 * processed.
 */
#include "documents/ocr_command.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "base/dates.h"
#include "base/json.h"
#include "base/now_param.h"
#include "base/media_type.h"
#include "documents/classify.h"
#include "documents/fields.h"
#include "documents/intake.h"
#include "documents/mrz.h"

namespace korvane::documents {
namespace {

std::optional<std::vector<std::uint8_t>> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Gives nullopt only when the file cannot be opened or a read sets badbit; an empty file gives
  // an empty vector, not nullopt.
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

Json imageJson(const ExtractedText& extracted) {
  // A half-filled size pair gives null rather than an object with missing keys.
  if (!extracted.image || !extracted.fitted) return nullptr;
  return Json{{"width", extracted.image->width},
              {"height", extracted.image->height},
              {"fitted_width", extracted.fitted->width},
              {"fitted_height", extracted.fitted->height}};
}

// One file's line; an error text when the file cannot be given to extraction.
Result<Json> readDocument(const std::string& path, Recognizer& recognizer, int year) {
  std::string name = std::filesystem::path(path).filename().string();
  // The media type comes from the file name alone, so the PDF refusal happens before any byte is
  // read.
  std::string mime = mediaTypeOf(name);
  if (pickedKind(name, mime) == PickedKind::pdf)
    return makeError("pdf", path + ": PDF is read by the interface; give a page image");
  if (std::filesystem::is_directory(path)) return makeError("io", path + ": is a folder");
  auto bytes = readFile(path);
  if (!bytes) return makeError("io", path + ": cannot read the file");
  // No progress callback is passed; the command reports nothing until a file's line is complete.
  auto extracted = extractDocumentText({name, mime, *bytes}, recognizer, {}, year);
  Classification classified = classifyDocument(name, extracted.text);
  Json fields = extractFields(classified.kind, extracted.text, year);
  // The flag goes into the mrz object only when field reading produced one; the top-level
  // mrz_repaired key is written either way.
  if (extracted.mrz_repaired && fields.contains("mrz")) fields["mrz"]["mrz_repaired"] = true;
  return Json{{"file", path},
              {"mime", mime},
              {"text", extracted.text},
              {"kind", classified.kind},
              {"reason_vi", classified.reason_vi},
              {"fields", std::move(fields)},
              {"image", imageJson(extracted)},
              {"mrz_retry", extracted.mrz_retry},
              {"mrz_repaired", extracted.mrz_repaired},
              {"ms", Json{{"general", extracted.general_ms}, {"mrz", extracted.mrz_ms}}}};
}

}  // namespace

int runOcrCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  Instant now = nowInstant();
  std::size_t first = 0;
  // --now is recognised only as the very first argument. For example, {"--now", X, "a.png"} sets
  // first to 2 and processes one file. {"--now", X} reaches the usage check and exits 2. {"--now"}
  // alone exits 1.
  if (!args.empty() && args[0] == "--now") {
    if (args.size() < 2) {
      err << "--now must be a UTC time stamp or a date YYYY-MM-DD\n";
      return 1;
    }
    auto parsed = nowArgument(args[1]);
    if (!parsed) {
      err << parsed.error().message << "\n";
      return 1;
    }
    now = *parsed;
    first = 2;
  }
  if (first >= args.size()) {
    err << "usage: korvane-tool ocr [--now ISO] FILE...\n";
    return 2;
  }
  LocalRecognizer recognizer;
  // The year is computed once, so every file in one run uses the same year.
  int year = utcYear(now);
  int code = 0;
  for (std::size_t i = first; i < args.size(); ++i) {
    auto line = readDocument(args[i], recognizer, year);
    if (!line) {
      err << line.error().message << "\n";
      code = 1;
      continue;
    }
    // std::endl flushes each line, so a reader sees each file's result as soon as it is written.
    out << dumpJson(*line) << std::endl;
  }
  return code;
}

}  // namespace korvane::documents
