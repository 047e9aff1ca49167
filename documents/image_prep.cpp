#include "documents/image_prep.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>

namespace korvane::documents {

Result<PixPtr> decodeOcrImage(std::span<const std::uint8_t> bytes) {
  auto photo = PhotoImage::decode(bytes);
  if (!photo) return photo.error();
  Pix* pixels = const_cast<Pix*>(photo->pixels());
  // A scan stored as grey goes back to one channel: Tesseract thresholds three identical
  // channels at about a third more processor time for the same text.
  l_int32 format = 0, w = 0, h = 0, bps = 0, spp = 0, colormap = 0;
  if (pixReadHeaderMem(bytes.data(), bytes.size(), &format, &w, &h, &bps, &spp, &colormap) == 0 &&
      spp == 1 && !colormap) {
    if (PixPtr grey{pixConvertRGBToLuminance(pixels)}) return grey;
  }
  // A second reference keeps the full pixels alive once the photo (and its preview) is freed.
  return PixPtr(pixClone(pixels));
}

OcrSize fittedSize(OcrSize size) {
  int longer = std::max(size.width, size.height);
  if (longer <= kOcrMaxSide) return size;
  double factor = double(kOcrMaxSide) / longer;
  auto side = [factor](int value) {
    return std::max(1, static_cast<int>(std::lround(value * factor)));
  };
  return {side(size.width), side(size.height)};
}

PixPtr fitForOcr(const Pix* image) {
  Pix* pix = const_cast<Pix*>(image);
  OcrSize size{static_cast<int>(pixGetWidth(pix)), static_cast<int>(pixGetHeight(pix))};
  OcrSize fitted = fittedSize(size);
  if (fitted == size) return PixPtr(pixClone(pix));
  return PixPtr(pixScaleToSize(pix, fitted.width, fitted.height));
}

namespace {

// 0–255 luminance through the contrast stretch, rounded and clamped as a canvas stores it.
l_uint32 stripValue(l_uint32 word) {
  double r = (word >> L_RED_SHIFT) & 0xff;
  double g = (word >> L_GREEN_SHIFT) & 0xff;
  double b = (word >> L_BLUE_SHIFT) & 0xff;
  double grey = (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255.0;
  double stretched = std::clamp((grey - 0.5) * 1.6 + 0.5, 0.0, 1.0);
  return static_cast<l_uint32>(std::lround(stretched * 255.0));
}

}  // namespace

PixPtr mrzStrip(const Pix* image) {
  Pix* pix = const_cast<Pix*>(image);
  int width = static_cast<int>(pixGetWidth(pix));
  int height = static_cast<int>(pixGetHeight(pix));
  int rows = static_cast<int>(std::lround(kMrzStripShare * height));
  if (rows < 1 || width < 1) return nullptr;
  PixPtr rgb(pixGetDepth(pix) == 32 ? pixClone(pix) : pixConvertTo32(pix));
  if (!rgb) return nullptr;
  PixPtr strip(pixCreate(width, rows, 8));
  if (!strip) return nullptr;
  int top = height - rows;
  const l_uint32* src = pixGetData(rgb.get());
  l_uint32* dst = pixGetData(strip.get());
  int src_wpl = pixGetWpl(rgb.get());
  int dst_wpl = pixGetWpl(strip.get());
  for (int y = 0; y < rows; ++y) {
    const l_uint32* in = src + std::size_t(top + y) * src_wpl;
    l_uint32* out = dst + std::size_t(y) * dst_wpl;
    for (int x = 0; x < width; ++x) SET_DATA_BYTE(out, x, stripValue(in[x]));
  }
  return strip;
}

}  // namespace korvane::documents
