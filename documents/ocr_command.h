// `korvane-tool ocr [--now ISO] FILE…`: each file through the same extraction, classification and
// field reading as the documents tab, one JSON line per file on `out`:
//   {file, mime, text, kind, reason_vi, fields,
//    image: {width, height, fitted_width, fitted_height} | null, mrz_retry, ms: {general, mrz}}
//
// One engine serves every file. Content that does not decode is empty text (exit 0), as in the
// program. Returns the exit code: 0 every file was read, 1 a file could not be read, a PDF was
// given (the interface reads PDFs) or --now was bad, 2 usage. Errors go to `err`.
// Thread-compatible.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace korvane::documents {

int runOcrCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace korvane::documents
