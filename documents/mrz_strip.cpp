#include "documents/mrz_strip.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace korvane::documents {
namespace {

// Beyond this a photo is not of a page held in front of the camera; the search is not trusted.
constexpr double kMaxSkewDegrees = 5;
// Marks smaller than this are noise, and no strip is worth more than this enlargement.
constexpr int kMinMarkHeight = 6;
constexpr double kMaxScale = 3;
constexpr int kBorder = 20;

struct BoxaDeleter {
  void operator()(Boxa* boxa) const { boxaDestroy(&boxa); }
};

PixPtr greyOf(const Pix* image) {
  Pix* pix = const_cast<Pix*>(image);
  return PixPtr(pixGetDepth(pix) == 8 && !pixGetColormap(pix) ? pixClone(pix)
                                                              : pixConvertTo8(pix, 0));
}

// Black on white by Otsu's threshold over the whole strip (one tile).
PixPtr threshold(Pix* grey) {
  Pix* binary = nullptr;
  const int w = pixGetWidth(grey), h = pixGetHeight(grey);
  if (pixOtsuAdaptiveThreshold(grey, std::max(16, w), std::max(16, h), 0, 0, 0.0, nullptr,
                               &binary) != 0)
    return nullptr;
  return PixPtr(binary);
}

double skewDegrees(Pix* grey) {
  PixPtr binary = threshold(grey);
  float angle = 0, confidence = 0;
  if (!binary || pixFindSkew(binary.get(), &angle, &confidence) != 0) return 0;
  return std::abs(angle) <= kMaxSkewDegrees ? angle : 0;
}

// The median height of marks shaped like characters (not taller than a quarter of the strip,
// not more than twice as wide as high).
int characterHeight(Pix* grey) {
  PixPtr binary = threshold(grey);
  if (!binary) return 0;
  std::unique_ptr<Boxa, BoxaDeleter> boxes(pixConnCompBB(binary.get(), 8));
  if (!boxes) return 0;
  const int max_height = pixGetHeight(grey) / 4;
  std::vector<int> heights;
  for (int i = 0; i < boxaGetCount(boxes.get()); ++i) {
    l_int32 x = 0, y = 0, w = 0, h = 0;
    if (boxaGetBoxGeometry(boxes.get(), i, &x, &y, &w, &h) != 0) continue;
    if (h >= kMinMarkHeight && h <= max_height && w >= 2 && w <= 2 * h) heights.push_back(h);
  }
  if (heights.empty()) return 0;
  std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
  return heights[heights.size() / 2];
}

}  // namespace

PreparedMrzStrip prepareMrzStrip(const Pix* strip, MrzReadingSize size) {
  PreparedMrzStrip out;
  if (!strip || pixGetWidth(const_cast<Pix*>(strip)) < 16 ||
      pixGetHeight(const_cast<Pix*>(strip)) < 16)
    return out;
  PixPtr grey = greyOf(strip);
  if (!grey) return out;

  out.skew_degrees = skewDegrees(grey.get());
  PixPtr upright(out.skew_degrees == 0
                     ? pixClone(grey.get())
                     : pixRotate(grey.get(), float(out.skew_degrees * std::numbers::pi / 180),
                                 L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
  if (!upright) return out;

  out.character_height = characterHeight(upright.get());
  if (out.character_height == 0) return out;
  const double scale = std::min(kMaxScale, size.character_height / out.character_height);
  PixPtr scaled(pixScale(upright.get(), float(scale * size.width_stretch), float(scale)));
  if (!scaled) return out;
  out.image.reset(pixAddBorder(scaled.get(), kBorder, 255));
  return out;
}

}  // namespace korvane::documents
