// Text of a picked document: plain text decoded, images recognised on the machine, with a second,
// narrower pass over the bottom strip when the page's text holds no valid machine-readable zone.
//
// PDFs are read (text layer, or page 1 rendered) by the interface, which sends the page image to
// recognition itself; here a PDF, like any other type, yields empty text. Extraction never fails:
// every failure (undecodable or oversized image, engine failure, cancellation) is empty text.
//
// Threads: extractDocumentText runs wherever its Recognizer may be used (the OCR worker's job);
// it keeps no state. Progress is reported on the calling thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "documents/image_prep.h"
#include "documents/ocr_engine.h"

namespace korvane::documents {

inline constexpr const char* kStepRecogniseVi = "Đang nhận dạng chữ (OCR) trên máy…";
inline constexpr const char* kStepMrzVi = "Đang tìm vùng MRZ…";

struct PickedFile {
  std::string_view name;  // without folders
  std::string_view mime;  // media type, possibly empty
  std::span<const std::uint8_t> bytes;
};

// A step's Vietnamese text and the percent done within it; must not block.
using IntakeProgress = std::function<void(std::string_view step_vi, int percent)>;

struct ExtractedText {
  std::string text;
  // Set for images that decoded: their upright size and the size recognition saw.
  std::optional<OcrSize> image;
  std::optional<OcrSize> fitted;
  bool mrz_retry = false;  // the strip pass ran
  // The zone at the start of the text came from the repair pass (the review says so).
  bool mrz_repaired = false;
  double general_ms = 0;  // wall time of each recognition pass
  double mrz_ms = 0;
};

enum class PickedKind { pdf, plain_text, image, other };
// ".pdf" in any case or application/pdf first; then text/… or a name ending in ".txt" (exact
// case); then image/…; else other.
PickedKind pickedKind(std::string_view name, std::string_view mime);

// `current_year` decides MRZ birth-date centuries, which do not change whether a zone is valid.
ExtractedText extractDocumentText(const PickedFile& file, Recognizer& recognizer,
                                  const IntakeProgress& progress, int current_year);

// The engine's text for a decoded image in one mode, at the image's own size. Empty text on any
// failure.
std::string recognizeImage(const Pix* image, OcrMode mode, Recognizer& recognizer,
                           const OcrProgress& progress = {});

}  // namespace korvane::documents
