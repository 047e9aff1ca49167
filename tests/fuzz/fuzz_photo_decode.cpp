// libFuzzer entry: any bytes as a picked portrait. Besides crashes and sanitizer findings it stops
// on a broken promise: a refusal always carries one of the two Vietnamese codes, and an accepted
// photo is upright 32-bit pixels within the size limit with a preview no longer than its side.
#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "documents/photo_image.h"

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  int orientation = documents::jpegExifOrientation(bytes);
  if (orientation < 1 || orientation > 8) std::abort();

  // A few bytes may claim up to the 100-megapixel limit, and libjpeg then fills the missing rows
  // (seconds and a gigabyte under the sanitizers) before the photo is refused; such inputs only
  // repeat what smaller ones cover, so they are left out. Claims past the limit still run: they
  // are refused before anything is allocated.
  l_int32 format = 0, w = 0, h = 0, bps = 0, spp = 0, cmap = 0;
  if (pixReadHeaderMem(data, size, &format, &w, &h, &bps, &spp, &cmap) == 0) {
    std::int64_t claimed = std::int64_t(w) * h;
    if (claimed > (1 << 22) && claimed <= documents::kPhotoMaxPixels) return 0;
  }

  auto image = documents::PhotoImage::decode(bytes);
  if (!image) {
    const std::string& code = image.error().code;
    if (code != "photo_unreadable" && code != "photo_too_large") std::abort();
    if (image.error().message.empty()) std::abort();
    return 0;
  }
  std::int64_t pixels = std::int64_t(image->width()) * image->height();
  if (image->width() <= 0 || image->height() <= 0 || pixels > documents::kPhotoMaxPixels)
    std::abort();
  const Pix* full = image->pixels();
  const Pix* preview = image->preview();
  if (!full || !preview || pixGetDepth(full) != 32 || pixGetDepth(preview) != 32) std::abort();
  if (int(pixGetWidth(full)) != image->width() || int(pixGetHeight(full)) != image->height())
    std::abort();
  if (std::max(pixGetWidth(preview), pixGetHeight(preview)) >
      std::max(documents::kPhotoPreviewSide, std::max(image->width(), image->height())))
    std::abort();
  return 0;
}
