// The last attempt at a passport's machine-readable zone, made only when the page pass and the
// plain strip pass read no valid zone: the strip prepared for the model (mrz_strip.h),
// recognised in MRZ mode, and the two lines repaired (mrz_repair.h). A zone comes back only when
// every check digit of the repaired lines holds.
//
// Ownership: borrows the strip and the recognizer for the call. Threads: runs wherever its
// Recognizer may be used (the OCR worker's job); keeps no state.
#pragma once

#include <optional>

#include "documents/mrz_repair.h"
#include "documents/ocr_engine.h"

struct Pix;

namespace korvane::documents {

// The repaired zone, or nothing (nothing readable, recognition failed or was cancelled, or no
// repair makes the check digits hold).
std::optional<RepairedMrz> mrzRepairPass(const Pix* strip, Recognizer& recognizer,
                                         const OcrProgress& progress = {});

}  // namespace korvane::documents
