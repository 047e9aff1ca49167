/*
 * Turns uploaded JPEG, PNG or WebP bytes into opaque 32-bit RGB pixels through Leptonica, refusing
 * images above the pixel cap, PNGs whose chunks overrun the bytes and files that decode with
 * warnings or to other sizes, then turning JPEGs by their EXIF orientation and keeping a smaller
 * preview beside large images. drawPhoto maps each canvas pixel inside a frame back through a
 * placement's rotation and scale to the image and samples it bilinearly, from the full pixels, the
 * preview or an area-averaged part of either. The single photo at 600 dpi, the 4 × 6 in print
 * sheet at 300 dpi with grey outlines, and the digital file sized by the type are all drawn this
 * way and encoded through libjpeg, stepping the quality down to fit a size limit. A separate pair
 * of functions measures the preview's border for a background verdict.
 */
#include "documents/photo_image.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <mutex>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace korvane::documents {
namespace {

constexpr const char* kUnreadableVi =
    "Không đọc được ảnh — hãy chọn một tệp ảnh JPEG, PNG hoặc WebP còn nguyên vẹn.";

Error unreadable() { return makeError("photo_unreadable", kUnreadableVi); }

// Takes 64-bit sides, so sizes read from a PNG header print as stored even beyond the int range.
Error tooLarge(std::int64_t w, std::int64_t h) {
  return makeError("photo_too_large", "Ảnh quá lớn (" + std::to_string(w) + "×" +
                                          std::to_string(h) +
                                          " điểm ảnh, quá 100 megapixel) — hãy chọn ảnh nhỏ hơn.");
}

// Leptonica reports every refused file on stderr; refusals here are answered in Vietnamese.
void quietLeptonica() {
  static std::once_flag once;
  // call_once sets Leptonica's process-wide message level once, even when several threads decode
  // at the same time.
  std::call_once(once, [] { setMsgSeverity(L_SEVERITY_NONE); });
}

// Leptonica's functions take a non-const Pix even where they only read it; this cast lets const
// pointers reach them.
Pix* mut(const Pix* pix) { return const_cast<Pix*>(pix); }

// Doubles, so bilinear mixing keeps fractions until pack rounds them.
struct Rgb {
  double r, g, b;
};

// Splits Leptonica's 32-bit pixel word into its colour channels by the library's shift constants;
// the fourth byte is ignored.
inline Rgb unpack(l_uint32 word) {
  return {double((word >> L_RED_SHIFT) & 0xff), double((word >> L_GREEN_SHIFT) & 0xff),
          double((word >> L_BLUE_SHIFT) & 0xff)};
}

// Rounds each channel and clamps it to 0–255, leaving the fourth byte zero.
inline l_uint32 pack(const Rgb& c) {
  auto channel = [](double v) {
    return static_cast<l_uint32>(std::clamp(std::lround(v), 0L, 255L));
  };
  return (channel(c.r) << L_RED_SHIFT) | (channel(c.g) << L_GREEN_SHIFT) |
         (channel(c.b) << L_BLUE_SHIFT);
}

std::uint32_t read16(const std::uint8_t* p, bool little) {
  return little ? p[0] | (p[1] << 8) : (p[0] << 8) | p[1];
}

// The top byte is widened to 32 bits first, so shifting it by 24 never overflows a signed int.
std::uint32_t read32(const std::uint8_t* p, bool little) {
  return little ? p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24)
                : (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// IFD0's orientation tag of a TIFF block, or 1.
int tiffOrientation(const std::uint8_t* tiff, std::size_t size) {
  // A TIFF header is 8 bytes: the byte-order mark, the number 42 and the offset of the first IFD.
  if (size < 8) return 1;
  bool little;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    little = true;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    little = false;
  } else {
    return 1;
  }
  if (read16(tiff + 2, little) != 42) return 1;
  std::size_t ifd = read32(tiff + 4, little);
  // Offsets are checked by subtraction, so a huge stated offset cannot wrap the sum; the IFD needs
  // 2 bytes for its entry count.
  if (ifd > size || size - ifd < 2) return 1;
  std::size_t count = read16(tiff + ifd, little);
  for (std::size_t i = 0; i < count; ++i) {
    // Each IFD entry is 12 bytes: tag, type, count and a 4-byte value field.
    std::size_t entry = ifd + 2 + 12 * i;
    if (entry > size || size - entry < 12) return 1;
    if (read16(tiff + entry, little) != 0x0112) continue;
    // Tag 0x0112 is the orientation; any type other than SHORT is treated as no orientation.
    if (read16(tiff + entry + 2, little) != 3) return 1;  // SHORT
    // A SHORT sits in the first two bytes of the value field; values outside 1–8 fall back to 1.
    int value = static_cast<int>(read16(tiff + entry + 8, little));
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

// Turns the stored pixels the way the orientation tag says they are shown.
PixPtr orient(PixPtr pix, int orientation) {
  // Takes ownership: each case returns a new Pix and the old one is destroyed with `pix`, while 1
  // and any unknown value return the input untouched. A failed Leptonica call yields null, which
  // decode treats as unreadable.
  Pix* p = pix.get();
  switch (orientation) {
    case 2: return PixPtr(pixFlipLR(nullptr, p));
    case 3: return PixPtr(pixRotate180(nullptr, p));
    case 4: return PixPtr(pixFlipTB(nullptr, p));
    case 5: {  // transpose
      PixPtr turned(pixRotate90(p, 1));
      return turned ? PixPtr(pixFlipLR(nullptr, turned.get())) : nullptr;
    }
    case 6: return PixPtr(pixRotate90(p, 1));
    case 7: {  // transverse
      PixPtr turned(pixRotate90(p, -1));
      return turned ? PixPtr(pixFlipLR(nullptr, turned.get())) : nullptr;
    }
    case 8: return PixPtr(pixRotate90(p, -1));
    default: return pix;
  }
}

// Reduces by area averaging; Leptonica itself interpolates linearly for factors near 1.
PixPtr shrink(const Pix* pix, double factor) {
  return PixPtr(pixScaleAreaMap(mut(pix), static_cast<l_float32>(factor),
                                static_cast<l_float32>(factor)));
}

// libjpeg reports errors by calling error_exit, which must not return.
struct JpegError {
  // `mgr` must stay the first member: jpegErrorExit casts libjpeg's error pointer back to the
  // whole JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo) {
  // Jumps back to the setjmp in encodeRows, which cleans up and reports failure.
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Drops libjpeg's warnings and trace messages instead of printing them.
void jpegSilent(j_common_ptr, int) {}

// Only trivially destructible locals live between setjmp and a possible longjmp.
bool encodeRows(const Pix* pix, int quality, int dpi, unsigned char** out, unsigned long* size) {
  int width = static_cast<int>(pixGetWidth(pix));
  int height = static_cast<int>(pixGetHeight(pix));
  int wpl = pixGetWpl(pix);
  const l_uint32* data = pixGetData(mut(pix));
  // One scanline of 3 bytes per pixel, refilled for each row.
  unsigned char* row = static_cast<unsigned char*>(std::malloc(std::size_t(width) * 3));
  if (!row) return false;
  jpeg_compress_struct cinfo;
  JpegError error;
  cinfo.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = jpegErrorExit;
  error.mgr.emit_message = jpegSilent;
  // On error, frees the compressor, the row and whatever libjpeg had allocated into *out, which
  // the caller must pass in as null so the memory destination allocates it.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(row);
    std::free(*out);
    *out = nullptr;
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // TRUE keeps the quantisation tables within baseline JPEG limits at low qualities.
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.write_JFIF_header = TRUE;
  // With dpi 0 the JFIF header keeps the density defaults from jpeg_set_defaults, giving only an
  // aspect ratio.
  if (dpi > 0) {
    cinfo.density_unit = 1;  // dots per inch
    cinfo.X_density = static_cast<UINT16>(dpi);
    cinfo.Y_density = static_cast<UINT16>(dpi);
  }
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // Leptonica rows are `wpl` 32-bit words apart, which can exceed the width.
    const l_uint32* line = data + std::size_t(cinfo.next_scanline) * wpl;
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<unsigned char>((line[x] >> L_RED_SHIFT) & 0xff);
      row[3 * x + 1] = static_cast<unsigned char>((line[x] >> L_GREEN_SHIFT) & 0xff);
      row[3 * x + 2] = static_cast<unsigned char>((line[x] >> L_BLUE_SHIFT) & 0xff);
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::free(row);
  return true;
}

Error encodeFailed() { return makeError("photo_encode_failed", "toBlob failed"); }

// Encodes the canvas under the optional size cap and returns the bytes with the quality used and
// the canvas size.
Result<PhotoFile> fileFrom(const Pix* canvas, int dpi, std::optional<int> max_kb,
                           std::string file_name) {
  auto jpeg = encodePhotoJpeg(canvas, dpi, max_kb);
  if (!jpeg) return jpeg.error();
  PhotoFile file;
  file.file_name = std::move(file_name);
  file.bytes = std::move(jpeg->bytes);
  file.quality = jpeg->quality;
  file.width = static_cast<int>(pixGetWidth(canvas));
  file.height = static_cast<int>(pixGetHeight(canvas));
  return file;
}

// Whether every chunk after the PNG signature lies within the bytes, up to IEND. libpng trusts a
// chunk's stated length and allocates and clears that much before finding the data missing: a
// few hundred bytes cost a gigabyte and seconds.
bool pngChunksWithin(std::span<const std::uint8_t> bytes) {
  // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, 12 bytes plus its
  // length; the walk starts after the 8-byte signature.
  std::size_t pos = 8;
  while (bytes.size() - pos >= 12) {
    std::uint32_t length = read32(bytes.data() + pos, false);
    // Lengths above 2³¹ − 1 are invalid PNG, and a chunk must fit in the bytes left, so `pos`
    // never passes the end.
    if (length > 0x7FFFFFFFu || length > bytes.size() - pos - 12) return false;
    if (std::equal(bytes.data() + pos + 4, bytes.data() + pos + 8, "IEND")) return true;
    pos += 12 + std::size_t(length);
  }
  // The bytes ran out before an IEND chunk.
  return false;
}

}  // namespace

// pixDestroy frees the Pix and clears only this local copy of the pointer.
void PixDeleter::operator()(Pix* pix) const { pixDestroy(&pix); }

// Walks the JPEG marker segments from the start-of-image marker until it finds an APP1 segment
// whose body begins with "Exif" and two zero bytes, then reads the orientation from the TIFF block
// that follows; anything malformed gives 1.
int jpegExifOrientation(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* d = bytes.data();
  std::size_t n = bytes.size();
  if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return 1;
  std::size_t pos = 2;
  // Each step needs a marker and the two length bytes after it.
  while (pos + 4 <= n) {
    if (d[pos] != 0xFF) return 1;
    std::uint8_t marker = d[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return 1;  // the pixels begin: no more metadata
    // TEM and the restart markers carry no length field.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    std::size_t length = read16(d + pos + 2, false);
    // The big-endian length counts its own two bytes and must fit in what remains.
    if (length < 2 || length > n - pos - 2) return 1;
    const std::uint8_t* body = d + pos + 4;
    std::size_t body_size = length - 2;
    static constexpr std::uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (marker == 0xE1 && body_size >= 6 && std::equal(kExif, kExif + 6, body)) {
      return tiffOrientation(body + 6, body_size - 6);
    }
    // Skips the two marker bytes and the segment.
    pos += 2 + length;
  }
  return 1;
}

Result<PhotoImage> PhotoImage::decode(std::span<const std::uint8_t> bytes) {
  quietLeptonica();
  // Fewer than 8 bytes cannot hold a PNG signature or a usable header.
  if (bytes.size() < 8) return unreadable();
  // Leptonica refuses a PNG cut short after its header, so the size it claims is read here.
  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // In a PNG the IHDR width and height sit at bytes 16–23, after the signature and the first
  // chunk's length and type.
  if (bytes.size() >= 24 && std::equal(kPng, kPng + 8, bytes.data())) {
    // Unsigned: two 32-bit sides multiply past the signed 64-bit range.
    std::uint64_t pw = read32(bytes.data() + 16, false), ph = read32(bytes.data() + 20, false);
    // Checked before any chunk is read, so an oversized PNG is refused without decoding.
    if (pw * ph > std::uint64_t(kPhotoMaxPixels)) return tooLarge(pw, ph);
    if (!pngChunksWithin(bytes)) return unreadable();
  }
  l_int32 format = 0, w = 0, h = 0, bps = 0, spp = 0, cmap = 0;
  // pixReadHeaderMem returns 0 on success.
  if (pixReadHeaderMem(bytes.data(), bytes.size(), &format, &w, &h, &bps, &spp, &cmap) != 0) {
    return unreadable();
  }
  // Only these three formats pass, even where Leptonica reads others.
  if (format != IFF_JFIF_JPEG && format != IFF_PNG && format != IFF_WEBP) return unreadable();
  if (w <= 0 || h <= 0) return unreadable();
  // Widened to 64 bits so large sides cannot overflow the product.
  if (std::int64_t(w) * h > kPhotoMaxPixels) return tooLarge(w, h);

  PixPtr pix;
  if (format == IFF_JFIF_JPEG) {
    l_int32 warnings = 0;
    // Hint 0 refuses damaged data instead of filling the missing rows with grey.
    pix.reset(pixReadMemJpeg(bytes.data(), bytes.size(), 0, 1, &warnings, 0));
    // Any decoder warning, as truncated data gives, discards the image.
    if (warnings > 0) pix.reset();
  } else if (format == IFF_PNG) {
    pix.reset(pixReadMemPng(bytes.data(), bytes.size()));
  } else {
    pix.reset(pixReadMemWebP(bytes.data(), bytes.size()));
  }
  // A decoded size that differs from the header is treated as a damaged file.
  if (!pix || pixGetWidth(pix.get()) != w || pixGetHeight(pix.get()) != h) return unreadable();

  // Transparent parts show the white of the frame, as in the browser's drawing.
  if (pixGetDepth(pix.get()) == 32 && pixGetSpp(pix.get()) == 4) {
    pix.reset(pixAlphaBlendUniform(pix.get(), 0xffffff00));
  } else if (pixGetDepth(pix.get()) != 32 || pixGetColormap(pix.get())) {
    pix.reset(pixConvertTo32(pix.get()));
  }
  if (!pix) return unreadable();
  // Marks the fourth byte as unused, so the pixels count as plain RGB from here on.
  pixSetSpp(pix.get(), 3);
  if (format == IFF_JFIF_JPEG) {
    // Orientation comes after the size checks, so width and height may swap here; only JPEGs are
    // read for EXIF.
    pix = orient(std::move(pix), jpegExifOrientation(bytes));
    if (!pix) return unreadable();
  }
  return fromPix(std::move(pix));
}

// Keeps the full pixels and, only when the longer side exceeds kPhotoPreviewSide, an area-averaged
// copy scaled so that side equals kPhotoPreviewSide.
PhotoImage PhotoImage::fromPix(PixPtr pixels) {
  quietLeptonica();
  PhotoImage image;
  image.width_ = static_cast<int>(pixGetWidth(pixels.get()));
  image.height_ = static_cast<int>(pixGetHeight(pixels.get()));
  int longer = std::max(image.width_, image.height_);
  if (longer > kPhotoPreviewSide) {
    image.preview_ = shrink(pixels.get(), double(kPhotoPreviewSide) / longer);
  }
  image.full_ = std::move(pixels);
  return image;
}

// On failure the previously loaded image, if any, is kept.
Status LoadedPhoto::load(std::span<const std::uint8_t> bytes) {
  auto decoded = PhotoImage::decode(bytes);
  if (!decoded) return decoded.error();
  image_.emplace(std::move(*decoded));
  return {};
}

// At least 1 × 1, so a zero or negative size still yields a canvas.
PixPtr whiteCanvas(int width, int height) {
  PixPtr pix(pixCreate(std::max(1, width), std::max(1, height), 32));
  if (pix) pixSetAllArbitrary(pix.get(), 0xffffff00);
  return pix;
}

namespace {

// What drawing reads: the full pixels, the preview copy, or a part of either averaged down. An
// image point p lies at ((p.x − origin.x) × rx, (p.y − origin.y) × ry) in `pix`.
struct DrawSource {
  // Owns the averaged copy when one is made; `pix` then points into it.
  PixPtr reduced;
  // Null means nothing of the photo is drawn and the frame stays white.
  const Pix* pix = nullptr;
  PhotoPoint origin;
  double rx = 1, ry = 1;
};

// The image pixels under the frame, with room for the filters' footprint, clipped to the image;
// empty when the frame shows none of it.
struct ImageBox {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
};

ImageBox frameBox(const PhotoImage& image, const PhotoPlacement& placement, const PhotoType& type,
                  double density) {
  // Starts inverted, so the first corner sets every side.
  ImageBox box{1e300, 1e300, -1e300, -1e300};
  for (PhotoPoint corner :
       {PhotoPoint{0, 0}, PhotoPoint{type.width_mm, 0}, PhotoPoint{0, type.height_mm},
        PhotoPoint{type.width_mm, type.height_mm}}) {
    // The four frame corners mapped into the image; under rotation their bounding box covers the
    // whole frame.
    PhotoPoint at = toImage(placement, corner);
    box.left = std::min(box.left, at.x), box.right = std::max(box.right, at.x);
    box.top = std::min(box.top, at.y), box.bottom = std::max(box.bottom, at.y);
  }
  // Two image pixels for bilinear neighbours plus two canvas pixels' worth for averaging: at
  // density 0.25 that is 2 + 8 = 10 image pixels.
  double margin = 2 + 2 / density;
  box.left = std::max(0.0, box.left - margin), box.top = std::max(0.0, box.top - margin);
  box.right = std::min(double(image.width()), box.right + margin);
  box.bottom = std::min(double(image.height()), box.bottom + margin);
  return box;
}

// Canvas pixels per image pixel (`density`); below 1 the part of the source under the frame is
// first averaged down to that density, from the preview copy when it holds enough detail. Only
// that part: a head filling a fifth of a 24-megapixel photo would otherwise cost the whole.
DrawSource drawSource(const PhotoImage& image, const PhotoPlacement& placement,
                      const PhotoType& type, double density) {
  DrawSource source{nullptr, image.pixels(), {0, 0}, 1, 1};
  // For a 4000 px wide image with a 1600 px preview this is 0.4 source pixels per image pixel.
  double preview_ratio = double(pixGetWidth(image.preview())) / image.width();
  // The preview serves only when it holds at least as many pixels per image pixel as the canvas
  // needs.
  if (image.preview() != image.pixels() && density <= preview_ratio) source.pix = image.preview();
  double source_ratio = double(pixGetWidth(source.pix)) / image.width();
  source.rx = source_ratio;
  source.ry = double(pixGetHeight(source.pix)) / image.height();
  // At or above the source's density, bilinear sampling reads it directly with nothing averaged
  // first.
  if (density >= source_ratio) return source;

  ImageBox box = frameBox(image, placement, type, density);
  // A NaN or infinite placement gives non-finite corners, handled as no overlap.
  if (box.empty() || !std::isfinite(box.left + box.right + box.top + box.bottom)) {
    source.pix = nullptr;  // nothing of the photo shows: the frame stays white
    return source;
  }
  int sw = int(pixGetWidth(source.pix)), sh = int(pixGetHeight(source.pix));
  // The box in source pixels, clamped so the part is at least one pixel each way and inside the
  // source.
  int x0 = std::clamp(int(std::floor(box.left * source.rx)), 0, sw - 1);
  int y0 = std::clamp(int(std::floor(box.top * source.ry)), 0, sh - 1);
  int x1 = std::clamp(int(std::ceil(box.right * source.rx)), x0 + 1, sw);
  int y1 = std::clamp(int(std::ceil(box.bottom * source.ry)), y0 + 1, sh);
  PixPtr part;
  // Clips only when the box is smaller than the whole source.
  if (x0 > 0 || y0 > 0 || x1 < sw || y1 < sh) {
    BOX* rect = boxCreate(x0, y0, x1 - x0, y1 - y0);
    part.reset(pixClipRectangle(mut(source.pix), rect, nullptr));
    boxDestroy(&rect);
  }
  const Pix* from = part ? part.get() : source.pix;
  // Shrinks by the remaining factor: density 0.1 read from a preview at 0.4 is shrunk by 0.25.
  source.reduced = shrink(from, density / source_ratio);
  source.pix = source.reduced.get();
  if (!source.pix) return source;
  // Recomputes the mapping from the part's corner and the sizes area averaging actually produced,
  // which can differ from the factor by rounding.
  source.origin = {x0 / source.rx, y0 / source.ry};
  source.rx *= double(pixGetWidth(source.pix)) / (x1 - x0);
  source.ry *= double(pixGetHeight(source.pix)) / (y1 - y0);
  return source;
}

void drawFrom(Pix* canvas, const PhotoImage& image, const DrawSource& source,
              const PhotoPlacement& placement, const PhotoType& type, double px_per_mm,
              double left, double top) {
  int cw = static_cast<int>(pixGetWidth(canvas));
  int ch = static_cast<int>(pixGetHeight(canvas));
  // Canvas pixels whose centres lie inside the frame.
  int x_begin = std::max(0, static_cast<int>(std::ceil(left - 0.5)));
  int y_begin = std::max(0, static_cast<int>(std::ceil(top - 0.5)));
  int x_end = std::min(cw, static_cast<int>(std::ceil(left + type.width_mm * px_per_mm - 0.5)));
  int y_end = std::min(ch, static_cast<int>(std::ceil(top + type.height_mm * px_per_mm - 0.5)));
  if (x_begin >= x_end || y_begin >= y_end) return;

  l_uint32* out = pixGetData(canvas);
  int out_wpl = pixGetWpl(canvas);
  // Whitens the whole frame first, so pixels that map outside the image stay white.
  for (int y = y_begin; y < y_end; ++y) {
    std::fill(out + std::size_t(y) * out_wpl + x_begin, out + std::size_t(y) * out_wpl + x_end,
              0xffffff00u);
  }
  if (!source.pix) return;

  int sw = static_cast<int>(pixGetWidth(source.pix));
  int sh = static_cast<int>(pixGetHeight(source.pix));
  const l_uint32* in = pixGetData(mut(source.pix));
  int in_wpl = pixGetWpl(source.pix);

  // For each canvas pixel centre: millimetres within the frame, offset from the placement's
  // target, turned back by the rotation, divided by the scale and added to the pivot gives its
  // image position.
  double c = std::cos(placement.rotation), s = std::sin(placement.rotation);
  double inv = 1 / placement.scale;
  for (int y = y_begin; y < y_end; ++y) {
    l_uint32* line = out + std::size_t(y) * out_wpl;
    double py = (y + 0.5 - top) / px_per_mm - placement.target.y;
    for (int x = x_begin; x < x_end; ++x) {
      double px = (x + 0.5 - left) / px_per_mm - placement.target.x;
      // R(−rotation) of the offset, back to image pixels.
      double ix = placement.pivot.x + (c * px + s * py) * inv;
      double iy = placement.pivot.y + (-s * px + c * py) * inv;
      // Written as a negation so NaN positions also skip the pixel.
      if (!(ix >= 0 && iy >= 0 && ix < image.width() && iy < image.height())) continue;
      // Subtracting 0.5 aligns with source pixel centres; clamping holds edge pixels to the border
      // values.
      double u = std::clamp((ix - source.origin.x) * source.rx - 0.5, 0.0, double(sw - 1));
      double v = std::clamp((iy - source.origin.y) * source.ry - 0.5, 0.0, double(sh - 1));
      int x0 = static_cast<int>(u), y0 = static_cast<int>(v);
      // On the last row or column the neighbour is the pixel itself.
      int x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
      double fx = u - x0, fy = v - y0;
      const l_uint32* r0 = in + std::size_t(y0) * in_wpl;
      const l_uint32* r1 = in + std::size_t(y1) * in_wpl;
      Rgb a = unpack(r0[x0]), b = unpack(r0[x1]), d = unpack(r1[x0]), e = unpack(r1[x1]);
      auto mix = [&](double p, double q, double r, double t) {
        return (p * (1 - fx) + q * fx) * (1 - fy) + (r * (1 - fx) + t * fx) * fy;
      };
      line[x] = pack({mix(a.r, b.r, d.r, e.r), mix(a.g, b.g, d.g, e.g), mix(a.b, b.b, d.b, e.b)});
    }
  }
}

// Rejects a null canvas and any zero, negative or non-finite scale or resolution before any
// drawing.
bool drawable(const Pix* canvas, const PhotoPlacement& placement, double px_per_mm) {
  return canvas && px_per_mm > 0 && std::isfinite(px_per_mm) && placement.scale > 0 &&
         std::isfinite(placement.scale);
}

}  // namespace

void drawPhoto(Pix* canvas, const PhotoImage& image, const PhotoPlacement& placement,
               const PhotoType& type, double px_per_mm, double left, double top) {
  if (!drawable(canvas, placement, px_per_mm)) return;
  // Scale is millimetres per image pixel, so scale × px_per_mm is canvas pixels per image pixel.
  DrawSource source = drawSource(image, placement, type, placement.scale * px_per_mm);
  drawFrom(canvas, image, source, placement, type, px_per_mm, left, top);
}

PixPtr renderPhoto(const PhotoImage& image, const PhotoPlacement& placement, const PhotoType& type,
                   double px_per_mm) {
  // The canvas sides are rounded to whole pixels: 35 mm at 600 dpi gives 827.
  PixPtr canvas = whiteCanvas(static_cast<int>(std::lround(type.width_mm * px_per_mm)),
                              static_cast<int>(std::lround(type.height_mm * px_per_mm)));
  if (canvas) drawPhoto(canvas.get(), image, placement, type, px_per_mm);
  return canvas;
}

// Samples the preview on a grid about one 120th of its shorter side: a top band of 8% of the
// height across the whole width, then left and right strips 10% wide down to 45% of the height. A
// 1200 × 1600 preview gives a step of 10, a 128 px band and 120 px strips. Unset statistics come
// back for a missing, non-32-bit or unsampled image.
BackgroundStats backgroundStats(const Pix* preview) {
  BackgroundStats stats;
  if (!preview || pixGetDepth(preview) != 32) return stats;
  int width = static_cast<int>(pixGetWidth(preview));
  int height = static_cast<int>(pixGetHeight(preview));
  const l_uint32* data = pixGetData(mut(preview));
  int wpl = pixGetWpl(preview);
  int step = std::max(1, std::min(width, height) / 120);
  int band = std::max(1, static_cast<int>(std::floor(height * 0.08)));
  int side = std::max(1, static_cast<int>(std::floor(width * 0.1)));

  double sum = 0, sum_sq = 0, colour = 0;
  long count = 0;
  auto sample = [&](int x, int y) {
    Rgb p = unpack(data[std::size_t(y) * wpl + x]);
    // Luminance uses the Rec. 709 weights; colour is the mean spread between the largest and
    // smallest channel, scaled to 0–1.
    double lum = 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b;
    sum += lum;
    sum_sq += lum * lum;
    colour += (std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b})) / 255;
    ++count;
  };
  for (int y = 0; y < std::min(band, height); y += step) {
    for (int x = 0; x < width; x += step) sample(x, y);
  }
  for (int y = band; y < height * 0.45; y += step) {
    for (int x = 0; x < std::min(side, width); x += step) sample(x, y);
    for (int x = std::max(0, width - side); x < width; x += step) sample(x, y);
  }
  if (count == 0) return stats;
  stats.luminance = sum / count;
  stats.saturation = colour / count;
  // Unevenness is the standard deviation of luminance; the max guards against a slightly negative
  // variance from rounding.
  stats.unevenness = std::sqrt(std::max(0.0, sum_sq / count - stats.luminance * stats.luminance));
  return stats;
}

PhotoCheck backgroundVerdict(const BackgroundStats& stats, PhotoBackground background) {
  // White needs a mean luminance of 225, light blue 140 and any other background 195; more than 30
  // below fails, anything below warns.
  double threshold = background == PhotoBackground::kWhite       ? 225
                     : background == PhotoBackground::kLightBlue ? 140
                                                                 : 195;
  PhotoCheckLevel level = PhotoCheckLevel::kOk;
  std::vector<std::string> reasons;
  // Raises the level only, by the enum's numeric order, so the worst finding decides.
  auto atLeast = [&level](PhotoCheckLevel l) {
    if (static_cast<int>(l) > static_cast<int>(level)) level = l;
  };
  if (stats.luminance < threshold - 30) {
    atLeast(PhotoCheckLevel::kFail);
    reasons.push_back("nền quá tối");
  } else if (stats.luminance < threshold) {
    atLeast(PhotoCheckLevel::kWarn);
    reasons.push_back("nền hơi tối hoặc xám");
  }
  // Colour is expected on a light-blue background, so only others are checked for it.
  if (background != PhotoBackground::kLightBlue && stats.saturation > 0.12) {
    atLeast(PhotoCheckLevel::kWarn);
    reasons.push_back("nền có màu");
  }
  if (stats.unevenness > 18) {
    atLeast(PhotoCheckLevel::kWarn);
    reasons.push_back("nền không đều (bóng đổ, hoa văn hoặc đồ vật)");
  }
  std::string message;
  if (reasons.empty()) {
    message = "Nền sáng và đều.";
  } else {
    message = "Nền: ";
    // Joins the reasons with commas after the "Nền: " prefix.
    for (std::size_t i = 0; i < reasons.size(); ++i) message += (i ? ", " : "") + reasons[i];
    message += ".";
  }
  return {"background", level, message};
}

Result<std::vector<std::uint8_t>> encodeJpegAt(const Pix* pix, int quality, int dpi) {
  // Refuses what libjpeg or the JFIF header cannot hold: non-32-bit pixels, sides beyond
  // JPEG_MAX_DIMENSION, a dpi beyond 16 bits and quality outside 0–100.
  if (!pix || pixGetDepth(pix) != 32 || pixGetWidth(pix) <= 0 || pixGetHeight(pix) <= 0 ||
      pixGetWidth(pix) > JPEG_MAX_DIMENSION || pixGetHeight(pix) > JPEG_MAX_DIMENSION || dpi < 0 ||
      dpi > 65535 || quality < 0 || quality > 100) {
    return encodeFailed();
  }
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (!encodeRows(pix, quality, dpi, &buffer, &size)) return encodeFailed();
  // Copies out of libjpeg's malloc buffer, which is then freed.
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

Result<PhotoJpeg> encodePhotoJpeg(const Pix* pix, int dpi, std::optional<int> max_kb) {
  PhotoJpeg jpeg;
  // Whole quality points, so 95 − 8 × 7 lands on 39 exactly.
  for (int quality = 95;; quality -= 7) {
    auto bytes = encodeJpegAt(pix, quality, dpi);
    if (!bytes) return bytes.error();
    jpeg.bytes = std::move(*bytes);
    jpeg.quality = quality;
    // Without a limit a single encode at 95 is returned; with one, the quality steps down until
    // the file fits, and the 39 attempt is returned even if it is still too large.
    if (!max_kb || jpeg.bytes.size() <= std::size_t(*max_kb) * 1024 || quality <= 40) break;
  }
  return jpeg;
}

Result<PhotoFile> singlePhotoFile(const PhotoImage& image, const PhotoPlacement& placement,
                                  const PhotoType& type) {
  constexpr double kDpi = 600;
  // Canvas sides use pixelsAt at 600 dpi, and drawing uses the same 600 / 25.4 px per mm.
  PixPtr canvas = whiteCanvas(pixelsAt(type.width_mm, kDpi), pixelsAt(type.height_mm, kDpi));
  if (!canvas) return encodeFailed();
  drawPhoto(canvas.get(), image, placement, type, kDpi / 25.4);
  return fileFrom(canvas.get(), 600, std::nullopt, singlePhotoFileName(type));
}

Result<PhotoFile> sheetPhotoFile(const PhotoImage& image, const PhotoPlacement& placement,
                                 const PhotoType& type) {
  // 300 dpi is 300 / 25.4 ≈ 11.81 px per mm; the 1200 × 1800 sheet is 4 × 6 in at that density.
  constexpr double k = 300 / 25.4;
  PhotoSheetLayout layout = photoSheetLayout(type);
  PixPtr sheet = whiteCanvas(1200, 1800);
  if (!sheet) return encodeFailed();
  constexpr l_uint32 kFrameGrey =
      (0x9cu << L_RED_SHIFT) | (0xa3u << L_GREEN_SHIFT) | (0xafu << L_BLUE_SHIFT);
  l_uint32* data = pixGetData(sheet.get());
  int wpl = pixGetWpl(sheet.get());
  // Drops any outline pixel that falls off the sheet.
  auto put = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < 1200 && y < 1800) data[std::size_t(y) * wpl + x] = kFrameGrey;
  };
  DrawSource source;
  // One source serves every copy, since they share placement and density; when the placement
  // cannot be drawn, the default source has no pixels and each frame is only whitened.
  if (drawable(sheet.get(), placement, k))
    source = drawSource(image, placement, type, placement.scale * k);
  for (const PhotoPoint& at : layout.positions) {
    double left = at.x * k, top = at.y * k;
    drawFrom(sheet.get(), image, source, placement, type, k, left, top);
    // The line runs through the pixels just outside the copy's own, never over the photo.
    int x0 = static_cast<int>(std::ceil(left - 0.5)) - 1;
    int y0 = static_cast<int>(std::ceil(top - 0.5)) - 1;
    int x1 = static_cast<int>(std::ceil(left + type.width_mm * k - 0.5));
    int y1 = static_cast<int>(std::ceil(top + type.height_mm * k - 0.5));
    for (int x = x0; x <= x1; ++x) {
      put(x, y0);
      put(x, y1);
    }
    for (int y = y0; y <= y1; ++y) {
      put(x0, y);
      put(x1, y);
    }
  }
  int copies = layout.cols * layout.rows;
  return fileFrom(sheet.get(), 300, std::nullopt, sheetFileName(copies));
}

Result<PhotoFile> digitalPhotoFile(const PhotoImage& image, const PhotoPlacement& placement,
                                   const PhotoType& type) {
  // Both the computed size and the type's digital spec are needed, the latter for its size limit.
  std::optional<PixelSize> size = photoDigitalSize(type);
  if (!size || !type.digital) {
    return makeError("photo_no_digital", "Loại ảnh này không có quy cách ảnh số để nộp online.");
  }
  PixPtr canvas = whiteCanvas(size->width, size->height);
  if (!canvas) return encodeFailed();
  // Pixels per millimetre follow the width, so the frame's width fills the canvas exactly; dpi 0
  // leaves the density unset, and max_kb drives the quality steps.
  drawPhoto(canvas.get(), image, placement, type, size->width / type.width_mm);
  return fileFrom(canvas.get(), 0, type.digital->max_kb, digitalFileName(*size));
}

}  // namespace korvane::documents
