// The pixels of the photo checker: a portrait decoded from the bytes the user picked (JPEG, PNG or
// WebP, upright as its EXIF orientation says), the framed photo drawn through a placement, the
// background judged from the preview's pixels, and the three saved JPEG files (single photo,
// 10 × 15 cm print sheet, digital photo).
//
// Ownership: PhotoImage owns its full-size pixels and a reduced copy for previews (Leptonica
// images, freed with it); it is move-only. LoadedPhoto keeps the one photo the tool works on and
// replaces it only when a new one decodes. Rendered canvases come back as PixPtr, owned by the
// caller. Encoded files are plain bytes.
//
// Threads: the free functions only read their arguments and may run concurrently on different
// or the same (const) PhotoImage. LoadedPhoto is not synchronised: one thread (or one lock held
// by its owner) at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "documents/photo_geometry.h"
#include "documents/photo_types.h"

struct Pix;

namespace korvane::documents {

struct PixDeleter {
  void operator()(Pix* pix) const;
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

// Above this many pixels a picked file is refused before its pixels are allocated.
inline constexpr std::int64_t kPhotoMaxPixels = 100'000'000;
// The preview copy's longer side.
inline constexpr int kPhotoPreviewSide = 1600;

// The EXIF orientation (1…8) of a JPEG's APP1 Exif segment; 1 when absent or unreadable.
int jpegExifOrientation(std::span<const std::uint8_t> bytes);

class PhotoImage {
 public:
  // Refuses (code "photo_unreadable" or "photo_too_large", Vietnamese message) anything that is
  // not a complete JPEG, PNG or WebP, or whose header claims more than kPhotoMaxPixels.
  static Result<PhotoImage> decode(std::span<const std::uint8_t> bytes);
  // Takes ownership of a 32 bpp RGB image (tests and callers that already hold pixels).
  static PhotoImage fromPix(PixPtr pixels);

  int width() const { return width_; }  // upright, in the pixels the marks use
  int height() const { return height_; }
  PhotoImageSize size() const { return {double(width_), double(height_)}; }
  const Pix* pixels() const { return full_.get(); }
  const Pix* preview() const { return preview_ ? preview_.get() : full_.get(); }

 private:
  PhotoImage() = default;
  PixPtr full_;
  PixPtr preview_;  // null when the photo is already small
  int width_ = 0;
  int height_ = 0;
};

// The one photo the tool works on.
class LoadedPhoto {
 public:
  // The old photo stays when the new bytes are refused.
  Status load(std::span<const std::uint8_t> bytes);
  void clear() { image_.reset(); }
  const PhotoImage* image() const { return image_ ? &*image_ : nullptr; }

 private:
  std::optional<PhotoImage> image_;
};

// A white canvas (32 bpp) of the given size.
PixPtr whiteCanvas(int width, int height);

// Draws the frame of `type` at `px_per_mm` with its top-left corner at (`left`, `top`) canvas
// pixels: white where the image does not reach, else the image through the placement, averaged
// over the area each canvas pixel covers when shrinking and bilinear when enlarging.
void drawPhoto(Pix* canvas, const PhotoImage& image, const PhotoPlacement& placement,
               const PhotoType& type, double px_per_mm, double left = 0, double top = 0);

// The frame alone on its own canvas (nearest-integer size of the frame at `px_per_mm`).
PixPtr renderPhoto(const PhotoImage& image, const PhotoPlacement& placement,
                   const PhotoType& type, double px_per_mm);

inline constexpr double kPhotoPreviewPxPerMm = 10;

struct BackgroundStats {
  double luminance = 0;   // mean, 0–255
  double saturation = 0;  // mean colourfulness, 0–1
  double unevenness = 0;  // population standard deviation of the luminance
};

// Sampled from the top band and the upper side bands of a preview rendering.
BackgroundStats backgroundStats(const Pix* preview);
PhotoCheck backgroundVerdict(const BackgroundStats& stats, PhotoBackground background);

struct PhotoJpeg {
  std::vector<std::uint8_t> bytes;
  int quality = 0;  // 0–100, the one the bytes were made with
};

// One encoding at `quality` (0–100); `dpi` 0 writes no density.
Result<std::vector<std::uint8_t>> encodeJpegAt(const Pix* pix, int quality, int dpi);

// Quality 95; with `max_kb`, 7 lower while the file exceeds max_kb × 1024 bytes and the quality
// is above 40; the last encoding is kept even if still too large. `dpi` 0 writes no density.
// A failed encoding is the error "toBlob failed".
Result<PhotoJpeg> encodePhotoJpeg(const Pix* pix, int dpi, std::optional<int> max_kb = {});

struct PhotoFile {
  std::string file_name;
  std::string media_type = "image/jpeg";
  std::vector<std::uint8_t> bytes;
  int width = 0;
  int height = 0;
  int quality = 0;
};

// The frame at 600 dpi.
Result<PhotoFile> singlePhotoFile(const PhotoImage& image, const PhotoPlacement& placement,
                                  const PhotoType& type);
// The 1200 × 1800 sheet at 300 dpi with every copy of photoSheetLayout and a grey frame around
// each.
Result<PhotoFile> sheetPhotoFile(const PhotoImage& image, const PhotoPlacement& placement,
                                 const PhotoType& type);
// The digital photo, within the type's size limit; the error "photo_no_digital" when the type
// has none.
Result<PhotoFile> digitalPhotoFile(const PhotoImage& image, const PhotoPlacement& placement,
                                   const PhotoType& type);

}  // namespace korvane::documents
