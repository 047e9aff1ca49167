#include "documents/mrz_extra_pass.h"

#include "documents/mrz_strip.h"

namespace korvane::documents {

std::optional<RepairedMrz> mrzRepairPass(const Pix* strip, Recognizer& recognizer,
                                         const OcrProgress& progress) {
  // The size that reads best first; the model's misreadings change with the size, so another
  // size often reads what the first did not. Each further try costs one small recognition.
  for (MrzReadingSize size :
       {MrzReadingSize{18, 1.4}, MrzReadingSize{15, 1.5}, MrzReadingSize{22, 1.3}}) {
    PreparedMrzStrip prepared = prepareMrzStrip(strip, size);
    if (!prepared.image) return std::nullopt;
    auto text = recognizer.recognize(prepared.image.get(), OcrMode::mrz, progress);
    if (!text) return std::nullopt;
    if (auto zone = repairMrzLines(*text)) return zone;
  }
  return std::nullopt;
}

}  // namespace korvane::documents
