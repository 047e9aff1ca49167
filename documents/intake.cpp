#include "documents/intake.h"

#include <leptonica/allheaders.h>

#include <chrono>

#include "base/utf8.h"
#include "documents/mrz.h"
#include "documents/mrz_extra_pass.h"

namespace korvane::documents {
namespace {

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool endsWithNoCase(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  text = text.substr(text.size() - tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

std::string decodePlainText(std::span<const std::uint8_t> bytes) {
  std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // A decoder drops the byte-order mark rather than showing it as a character.
  if (raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
  return repairUtf8(raw);
}

// Runs one pass, timing it; empty text and the error when it fails.
Result<std::string> timedPass(const Pix* image, OcrMode mode, Recognizer& recognizer,
                              const OcrProgress& progress, double& ms) {
  auto start = std::chrono::steady_clock::now();
  auto text = recognizer.recognize(image, mode, progress);
  ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return text;
}

void recogniseImage(const PickedFile& file, Recognizer& recognizer, const IntakeProgress& progress,
                    int current_year, ExtractedText& out) {
  auto report = [&progress](const char* step) {
    return OcrProgress([&progress, step](int percent) {
      if (progress) progress(step, percent);
    });
  };
  if (progress) progress(kStepRecogniseVi, 0);
  auto decoded = decodeOcrImage(file.bytes);
  if (!decoded) return;
  const Pix* upright = decoded->get();
  out.image = OcrSize{int(pixGetWidth(upright)), int(pixGetHeight(upright))};
  PixPtr fitted = fitForOcr(upright);
  decoded->reset();  // the full-size pixels are not needed any more
  if (!fitted) return;
  out.fitted = OcrSize{int(pixGetWidth(fitted.get())), int(pixGetHeight(fitted.get()))};

  auto general = timedPass(fitted.get(), OcrMode::general, recognizer, report(kStepRecogniseVi),
                           out.general_ms);
  if (!general) return;
  out.text = std::move(*general);
  auto mrz = findMrz(out.text, current_year);
  if (mrz && mrz->valid) return;

  if (progress) progress(kStepMrzVi, 0);
  PixPtr strip = mrzStrip(fitted.get());
  fitted.reset();
  if (!strip) return;
  out.mrz_retry = true;
  auto strip_text =
      timedPass(strip.get(), OcrMode::mrz, recognizer, report(kStepMrzVi), out.mrz_ms);
  if (!strip_text) {
    // A cancelled job's caller has gone; otherwise the page's own text is still worth keeping.
    if (strip_text.error().code == "ocr_cancelled") out.text.clear();
    return;
  }
  auto strip_mrz = findMrz(*strip_text, current_year);
  if (strip_mrz) out.text += "\n" + *strip_text;
  // The page's zone comes first in the text, so a valid strip zone after an invalid page zone
  // is already what the review offers to correct from; no repair goes in front of them.
  if (strip_mrz && strip_mrz->valid) return;

  // Neither pass read a valid zone: one more over the strip, prepared for the zone's font and
  // repaired with what its layout guarantees. Its lines go first, so they are the ones read.
  if (auto zone = mrzRepairPass(strip.get(), recognizer, report(kStepMrzVi))) {
    out.text = zone->line1 + "\n" + zone->line2 + "\n" + out.text;
    out.mrz_repaired = true;
  }
}

}  // namespace

PickedKind pickedKind(std::string_view name, std::string_view mime) {
  if (mime == "application/pdf" || endsWithNoCase(name, ".pdf")) return PickedKind::pdf;
  if (mime.starts_with("text/") || endsWith(name, ".txt")) return PickedKind::plain_text;
  if (mime.starts_with("image/")) return PickedKind::image;
  return PickedKind::other;
}

ExtractedText extractDocumentText(const PickedFile& file, Recognizer& recognizer,
                                  const IntakeProgress& progress, int current_year) {
  ExtractedText out;
  switch (pickedKind(file.name, file.mime)) {
    case PickedKind::plain_text:
      out.text = decodePlainText(file.bytes);
      break;
    case PickedKind::image:
      recogniseImage(file, recognizer, progress, current_year, out);
      break;
    case PickedKind::pdf:
    case PickedKind::other:
      break;
  }
  return out;
}

std::string recognizeImage(const Pix* image, OcrMode mode, Recognizer& recognizer,
                           const OcrProgress& progress) {
  if (!image) return {};
  auto text = recognizer.recognize(image, mode, progress);
  return text ? std::move(*text) : std::string();
}

}  // namespace korvane::documents
