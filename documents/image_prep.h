// Pictures made ready for text recognition: decoding a picked image upright, reducing it to the
// size recognition works on, and cutting the high-contrast grey strip where a passport's
// machine-readable zone sits.
//
// Ownership: every function returns a new image owned by the caller (PixPtr) and only reads its
// arguments. Threads: pure functions, safe to call concurrently.
#pragma once

#include <cstdint>
#include <span>

#include "base/result.h"
#include "documents/photo_image.h"

namespace korvane::documents {

// The longer side, in pixels, that recognition works on; larger pictures are reduced.
inline constexpr int kOcrMaxSide = 2400;
// The share of the picture's height, from the bottom, searched again for a machine-readable zone.
inline constexpr double kMrzStripShare = 0.32;

struct OcrSize {
  int width = 0;
  int height = 0;
  bool operator==(const OcrSize&) const = default;
};

// JPEG, PNG or WebP bytes as an upright image (EXIF orientation applied, transparency over
// white): 8 bpp grey when the file stores grey without a palette, else 32 bpp RGB. Refused, before
// any pixels are allocated, when the header claims more than kPhotoMaxPixels; refused when the data
// is damaged or of another format.
Result<PixPtr> decodeOcrImage(std::span<const std::uint8_t> bytes);

// The size recognition sees: each side times min(1, kOcrMaxSide ÷ longer side), to the nearest
// integer (never enlarged, never below 1).
OcrSize fittedSize(OcrSize size);
// The image at fittedSize; a new reference to the same pixels when nothing changes.
PixPtr fitForOcr(const Pix* image);

// The bottom round(kMrzStripShare × height) rows at full width, as 8 bpp grey: grey =
// 0.2126 R + 0.7152 G + 0.0722 B, then contrast 1.6 about mid-grey, clamped. Null when the strip
// would hold no row.
PixPtr mrzStrip(const Pix* image);

}  // namespace korvane::documents
