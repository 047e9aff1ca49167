#include "documents/photo_image.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>

namespace korvane::documents {
namespace {

const PhotoType& type(std::string_view id) {
  const auto& types = photoTypes();
  EXPECT_TRUE(types.ok());
  const PhotoType* found = (*types)->find(id);
  EXPECT_NE(found, nullptr) << id;
  return *found;
}

l_uint32 rgb(int r, int g, int b) {
  l_uint32 word = 0;
  composeRGBPixel(r, g, b, &word);
  return word;
}

void fillRect(Pix* pix, int x0, int y0, int x1, int y1, l_uint32 colour) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) pixSetPixel(pix, x, y, colour);
  }
}

PixPtr filled(int w, int h, l_uint32 colour) {
  PixPtr pix(pixCreate(w, h, 32));
  pixSetAllArbitrary(pix.get(), colour);
  return pix;
}

// A 300 × 400 light portrait with 8 × 8 dots centred on pixel corners that 4:2:0 chroma blocks
// keep whole: red crown at (150, 80), blue chin at (150, 280), green off-centre at (60, 200).
PixPtr portrait() {
  PixPtr pix = filled(300, 400, rgb(235, 235, 235));
  fillRect(pix.get(), 146, 76, 154, 84, rgb(255, 0, 0));
  fillRect(pix.get(), 146, 276, 154, 284, rgb(0, 0, 255));
  fillRect(pix.get(), 56, 196, 64, 204, rgb(0, 255, 0));
  return pix;
}

struct Centroid {
  double x = 0, y = 0;
  int count = 0;
};

Centroid centroid(const Pix* pix, const std::function<bool(int, int, int)>& colour) {
  Centroid c;
  for (int y = 0; y < int(pixGetHeight(pix)); ++y) {
    for (int x = 0; x < int(pixGetWidth(pix)); ++x) {
      l_int32 r, g, b;
      l_uint32 word;
      pixGetPixel(const_cast<Pix*>(pix), x, y, &word);
      extractRGBValues(word, &r, &g, &b);
      if (!colour(r, g, b)) continue;
      c.x += x + 0.5;
      c.y += y + 0.5;
      ++c.count;
    }
  }
  if (c.count) c.x /= c.count, c.y /= c.count;
  return c;
}

bool red(int r, int g, int b) { return r > 170 && g < 110 && b < 110; }
bool blue(int r, int g, int b) { return b > 170 && r < 110 && g < 110; }
bool green(int r, int g, int b) { return g > 170 && r < 110 && b < 110; }

std::vector<std::uint8_t> jpegOf(const Pix* pix) {
  auto jpeg = encodePhotoJpeg(pix, 0);
  EXPECT_TRUE(jpeg.ok());
  return jpeg.ok() ? jpeg->bytes : std::vector<std::uint8_t>{};
}

// An APP1 Exif segment with only the orientation tag, put right after SOI.
std::vector<std::uint8_t> withOrientation(std::vector<std::uint8_t> jpeg, int orientation,
                                          bool little) {
  auto u16 = [little](std::vector<std::uint8_t>& out, unsigned v) {
    if (little) {
      out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    } else {
      out.insert(out.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
    }
  };
  auto u32 = [&](std::vector<std::uint8_t>& out, unsigned v) {
    if (little) {
      u16(out, v & 0xffff), u16(out, v >> 16);
    } else {
      u16(out, v >> 16), u16(out, v & 0xffff);
    }
  };
  std::vector<std::uint8_t> tiff = {std::uint8_t(little ? 'I' : 'M'),
                                    std::uint8_t(little ? 'I' : 'M')};
  u16(tiff, 42), u32(tiff, 8), u16(tiff, 1);
  u16(tiff, 0x0112), u16(tiff, 3), u32(tiff, 1), u16(tiff, unsigned(orientation)), u16(tiff, 0);
  u32(tiff, 0);
  std::vector<std::uint8_t> segment = {0xFF, 0xE1};
  u16(segment, 0), segment[2] = std::uint8_t((tiff.size() + 8) >> 8),
                   segment[3] = std::uint8_t(tiff.size() + 8);
  segment.insert(segment.end(), {'E', 'x', 'i', 'f', 0, 0});
  segment.insert(segment.end(), tiff.begin(), tiff.end());
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

PhotoMarks portraitMarks() { return {{150, 80}, {150, 280}}; }

// The crown and chin dots land on the centre line, at crown_y_mm and head_mm below, and a photo
// stored turned with orientation 6 renders the same.
TEST(PhotoImage, RendersMarksWhereThePlacementPutsThem) {
  const PhotoType& schengen = type("schengen_icao_35x45");
  PixPtr upright = portrait();
  PixPtr stored(pixRotate90(upright.get(), -1));  // shown after a quarter turn clockwise
  auto plain = PhotoImage::decode(jpegOf(upright.get()));
  auto turned = PhotoImage::decode(withOrientation(jpegOf(stored.get()), 6, true));
  ASSERT_TRUE(plain.ok()) << plain.error().message;
  ASSERT_TRUE(turned.ok()) << turned.error().message;
  EXPECT_EQ(turned->width(), 300);
  EXPECT_EQ(turned->height(), 400);

  PhotoTarget target = photoTarget(schengen);
  PhotoPlacement placement = autoPlacement(portraitMarks(), schengen);
  double k = 600 / 25.4;
  for (const PhotoImage* image : {&*plain, &*turned}) {
    auto file = singlePhotoFile(*image, placement, schengen);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file->file_name, "anh-the-35x45mm.jpg");
    EXPECT_EQ(file->width, pixelsAt(35, 600));
    EXPECT_EQ(file->height, pixelsAt(45, 600));
    // JFIF density: dots per inch, 600 × 600.
    ASSERT_GT(file->bytes.size(), 18u);
    EXPECT_EQ(file->bytes[13], 1);
    EXPECT_EQ((file->bytes[14] << 8) | file->bytes[15], 600);

    PixPtr rendered = renderPhoto(*image, placement, schengen, k);
    Centroid crown = centroid(rendered.get(), red);
    Centroid chin = centroid(rendered.get(), blue);
    ASSERT_GT(crown.count, 0);
    ASSERT_GT(chin.count, 0);
    EXPECT_NEAR(crown.x, 17.5 * k, 1);
    EXPECT_NEAR(crown.y, target.crown_y_mm * k, 1);
    EXPECT_NEAR(chin.x, 17.5 * k, 1);
    EXPECT_NEAR(chin.y, (target.crown_y_mm + target.head_mm) * k, 1);
    // The green dot sits left of the centre line: a mirrored photo would put it right.
    EXPECT_LT(centroid(rendered.get(), green).x, 17.5 * k);
  }
}

// A head filling a small part of a large photo: drawing averages down only the part under the
// frame, from the full pixels at 600 dpi and from the preview copy at 10 px/mm, and the dots
// still land where the placement puts them.
TEST(PhotoImage, ShrinksOnlyThePartUnderTheFrame) {
  PixPtr big = filled(3000, 4000, rgb(235, 235, 235));
  fillRect(big.get(), 1488, 988, 1512, 1012, rgb(255, 0, 0));
  fillRect(big.get(), 1488, 2588, 1512, 2612, rgb(0, 0, 255));
  PhotoImage image = PhotoImage::fromPix(std::move(big));
  const PhotoType& schengen = type("schengen_icao_35x45");
  PhotoTarget target = photoTarget(schengen);
  PhotoPlacement placement = autoPlacement({{1500, 1000}, {1500, 2600}}, schengen);
  placement = rotatePlacement(placement, 0.1, {{1500, 1000}, {1500, 2600}});
  PhotoPoint crown_mm = toPhoto(placement, {1500, 1000});
  PhotoPoint chin_mm = toPhoto(placement, {1500, 2600});
  for (double k : {600 / 25.4, kPhotoPreviewPxPerMm}) {
    SCOPED_TRACE(k);
    PixPtr rendered = renderPhoto(image, placement, schengen, k);
    Centroid crown = centroid(rendered.get(), red);
    Centroid chin = centroid(rendered.get(), blue);
    ASSERT_GT(crown.count, 0);
    ASSERT_GT(chin.count, 0);
    EXPECT_NEAR(crown.x, crown_mm.x * k, 1);
    EXPECT_NEAR(crown.y, crown_mm.y * k, 1);
    EXPECT_NEAR(chin.x, chin_mm.x * k, 1);
    EXPECT_NEAR(chin.y, chin_mm.y * k, 1);
  }
  EXPECT_NEAR(crown_mm.y, target.crown_y_mm, 0.5);  // the rotation is about the marks' midpoint
}

// Every orientation value shows the stored pixels upright; both TIFF byte orders are read.
TEST(PhotoImage, AppliesEveryExifOrientation) {
  PixPtr upright = portrait();
  Pix* u = upright.get();
  // What the camera stored for each tag: the inverse of the turn the viewer applies.
  std::vector<std::function<Pix*()>> stored = {
      [&] { return pixCopy(nullptr, u); },
      [&] { return pixFlipLR(nullptr, u); },
      [&] { return pixRotate180(nullptr, u); },
      [&] { return pixFlipTB(nullptr, u); },
      [&] {
        PixPtr t(pixRotate90(u, 1));
        return pixFlipLR(nullptr, t.get());
      },
      [&] { return pixRotate90(u, -1); },
      [&] {
        PixPtr t(pixRotate90(u, -1));
        return pixFlipLR(nullptr, t.get());
      },
      [&] { return pixRotate90(u, 1); },
  };
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    PixPtr pix(stored[orientation - 1]());
    auto bytes = withOrientation(jpegOf(pix.get()), orientation, orientation % 2 == 0);
    EXPECT_EQ(jpegExifOrientation(bytes), orientation);
    auto image = PhotoImage::decode(bytes);
    ASSERT_TRUE(image.ok());
    ASSERT_EQ(image->width(), 300);
    ASSERT_EQ(image->height(), 400);
    Centroid r = centroid(image->pixels(), red), g = centroid(image->pixels(), green);
    EXPECT_NEAR(r.x, 150, 1);
    EXPECT_NEAR(r.y, 80, 1);
    EXPECT_NEAR(g.x, 60, 1);
    EXPECT_NEAR(g.y, 200, 1);
  }
  // Damaged metadata counts as upright instead of failing the photo.
  auto bytes = withOrientation(jpegOf(u), 6, true);
  bytes[4 + 2 + 6 + 2] = 41;  // TIFF magic
  EXPECT_EQ(jpegExifOrientation(bytes), 1);
  bytes = withOrientation(jpegOf(u), 9, false);
  EXPECT_EQ(jpegExifOrientation(bytes), 1);
  bytes = withOrientation(jpegOf(u), 6, false);
  bytes[5] = 0xFF;  // segment length past the end
  bytes[4] = 0xFF;
  EXPECT_EQ(jpegExifOrientation(bytes), 1);
}

// A one-pixel checkerboard shrunk four times is mid-grey wherever it is sampled (nearest
// sampling gives black or white, plain bilinear a speckle); enlarging blends between pixels.
TEST(PhotoImage, ResamplesSmoothly) {
  PixPtr board(pixCreate(400, 400, 32));
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 400; ++x) {
      pixSetPixel(board.get(), x, y, (x + y) % 2 ? rgb(255, 255, 255) : rgb(0, 0, 0));
    }
  }
  PhotoImage image = PhotoImage::fromPix(std::move(board));
  PhotoType frame;
  frame.width_mm = 10;
  frame.height_mm = 10;
  for (double rotation : {0.0, 0.3}) {
    SCOPED_TRACE(rotation);
    PhotoPlacement placement{0.025, rotation, {200, 200}, {5, 5}};  // 0.25 canvas px per pixel
    PixPtr out = renderPhoto(image, placement, frame, 10);
    ASSERT_EQ(pixGetWidth(out.get()), 100);
    for (int y = 20; y < 80; ++y) {
      for (int x = 20; x < 80; ++x) {
        l_int32 r, g, b;
        l_uint32 word;
        pixGetPixel(out.get(), x, y, &word);
        extractRGBValues(word, &r, &g, &b);
        ASSERT_NEAR(r, 127.5, 12) << x << "," << y;
      }
    }
  }

  PixPtr pair = filled(2, 1, rgb(0, 0, 0));
  pixSetPixel(pair.get(), 1, 0, rgb(255, 255, 255));
  PhotoImage two = PhotoImage::fromPix(std::move(pair));
  PhotoType strip;
  strip.width_mm = 2;
  strip.height_mm = 1;
  PixPtr wide = renderPhoto(two, {1, 0, {0, 0}, {0, 0}}, strip, 8);  // 8 px per image pixel
  std::vector<int> row;
  for (int x = 0; x < 16; ++x) {
    l_int32 r, g, b;
    l_uint32 word;
    pixGetPixel(wide.get(), x, 4, &word);
    extractRGBValues(word, &r, &g, &b);
    row.push_back(r);
  }
  EXPECT_EQ(row.front(), 0);
  EXPECT_EQ(row.back(), 255);
  for (int x = 5; x < 11; ++x) {
    EXPECT_GT(row[x], row[x - 1]) << x;  // a ramp, not a step
  }
}

// Quality 95 first, then 88, 81 … 39 while the file is too large; the last is kept anyway.
TEST(PhotoImage, LowersQualityUntilTheFileFits) {
  std::mt19937 random(7);
  PixPtr noise(pixCreate(400, 514, 32));
  for (int y = 0; y < 514; ++y) {
    for (int x = 0; x < 400; ++x) {
      pixSetPixel(noise.get(), x, y, rgb(random() % 256, random() % 256, random() % 256));
    }
  }
  auto best = encodePhotoJpeg(noise.get(), 0);
  ASSERT_TRUE(best.ok());
  EXPECT_EQ(best->quality, 95);
  auto last = encodePhotoJpeg(noise.get(), 0, 1);
  ASSERT_TRUE(last.ok());
  EXPECT_EQ(last->quality, 39);
  EXPECT_GT(last->bytes.size(), 1024u);  // still too large, kept
  EXPECT_LT(last->bytes.size(), best->bytes.size());

  // Sizes fall with every step; a limit just above the size at 67 stops there.
  std::map<int, std::size_t> sizes;
  for (int quality = 95; quality >= 39; quality -= 7) {
    auto bytes = encodeJpegAt(noise.get(), quality, 0);
    ASSERT_TRUE(bytes.ok());
    sizes[quality] = bytes->size();
    if (quality < 95) {
      EXPECT_LT(sizes[quality], sizes[quality + 7]) << quality;
    }
  }
  EXPECT_EQ(last->bytes.size(), sizes[39]);
  int limit_kb = int((sizes[67] + 1023) / 1024);
  ASSERT_GT(sizes[74], std::size_t(limit_kb) * 1024);
  auto middle = encodePhotoJpeg(noise.get(), 0, limit_kb);
  ASSERT_TRUE(middle.ok());
  EXPECT_EQ(middle->quality, 67);
  EXPECT_EQ(middle->bytes.size(), sizes[67]);

  auto smooth = encodePhotoJpeg(whiteCanvas(400, 514).get(), 0, 60);
  ASSERT_TRUE(smooth.ok());
  EXPECT_EQ(smooth->quality, 95);

  auto failed = encodePhotoJpeg(nullptr, 600);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "toBlob failed");
}

std::vector<std::uint8_t> pngHeader(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  std::vector<std::uint8_t> chunk = {'I', 'H', 'D', 'R'};
  for (std::uint32_t v : {w, h}) {
    chunk.insert(chunk.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                               std::uint8_t(v)});
  }
  chunk.insert(chunk.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  uLong crc = crc32(0, chunk.data(), uInt(chunk.size()));
  png.insert(png.end(), chunk.begin(), chunk.end());
  png.insert(png.end(), {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8),
                         std::uint8_t(crc)});
  return png;
}

TEST(PhotoImage, RefusesBadFilesInVietnamese) {
  std::vector<std::uint8_t> jpeg = jpegOf(portrait().get());
  std::vector<std::uint8_t> truncated(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2));
  std::string text = "Đây không phải là ảnh, chỉ là một tệp văn bản.\n";
  // A whole PNG whose end is cut inside a trailing text chunk that claims two gigabytes: the
  // pixels are all there, but the file is not.
  l_uint8* png_data = nullptr;
  std::size_t png_size = 0;
  ASSERT_EQ(pixWriteMemPng(&png_data, &png_size, portrait().get(), 0), 0);
  std::vector<std::uint8_t> cut_png(png_data, png_data + png_size - 12);  // without IEND
  std::free(png_data);
  cut_png.insert(cut_png.end(), {0x7F, 0xFF, 0xFF, 0xF0, 't', 'E', 'X', 't', 'a', 0, 'b'});
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* code;
  };
  for (const Case& c : std::vector<Case>{
           {"truncated jpeg", truncated, "photo_unreadable"},
           {"png 60000 x 60000", pngHeader(60000, 60000), "photo_too_large"},
           {"png sides past 32 bits signed", pngHeader(0xFFFFFFFF, 0xFFFFFFFF), "photo_too_large"},
           {"png header only", pngHeader(64, 64), "photo_unreadable"},
           {"png cut inside a huge chunk", cut_png, "photo_unreadable"},
           {"text", {text.begin(), text.end()}, "photo_unreadable"},
           {"empty", {}, "photo_unreadable"},
       }) {
    SCOPED_TRACE(c.name);
    auto image = PhotoImage::decode(c.bytes);
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error().code, c.code);
    EXPECT_NE(image.error().message.find("ảnh"), std::string::npos);
  }

  // A refused file leaves the loaded photo in place.
  LoadedPhoto loaded;
  ASSERT_TRUE(loaded.load(jpeg).ok());
  EXPECT_FALSE(loaded.load(truncated).ok());
  ASSERT_NE(loaded.image(), nullptr);
  EXPECT_EQ(loaded.image()->width(), 300);
}

// PNG and WebP decode like JPEG; a large photo keeps a reduced copy that renders the same.
TEST(PhotoImage, DecodesPngAndWebpAndKeepsAPreview) {
  PixPtr pix = portrait();
  l_uint8* data = nullptr;
  size_t size = 0;
  ASSERT_EQ(pixWriteMemPng(&data, &size, pix.get(), 0), 0);
  std::vector<std::uint8_t> png(data, data + size);
  lept_free(data);
  ASSERT_EQ(pixWriteMemWebP(&data, &size, pix.get(), 100, 1), 0);
  std::vector<std::uint8_t> webp(data, data + size);
  lept_free(data);
  for (const auto& bytes : {png, webp}) {
    auto image = PhotoImage::decode(bytes);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->width(), 300);
    EXPECT_NEAR(centroid(image->pixels(), blue).y, 280, 1);
  }

  PixPtr big(pixScale(pix.get(), 8, 8));  // 2400 × 3200
  PhotoImage image = PhotoImage::fromPix(std::move(big));
  ASSERT_NE(image.preview(), image.pixels());
  EXPECT_EQ(std::max(pixGetWidth(image.preview()), pixGetHeight(image.preview())),
            kPhotoPreviewSide);
  const PhotoType& schengen = type("schengen_icao_35x45");
  PhotoPlacement placement = autoPlacement({{1200, 640}, {1200, 2240}}, schengen);
  PixPtr preview = renderPhoto(image, placement, schengen, kPhotoPreviewPxPerMm);
  EXPECT_EQ(pixGetWidth(preview.get()), 350);
  EXPECT_EQ(pixGetHeight(preview.get()), 450);
  PhotoTarget target = photoTarget(schengen);
  EXPECT_NEAR(centroid(preview.get(), red).y, target.crown_y_mm * 10, 1);
  EXPECT_NEAR(centroid(preview.get(), blue).y, (target.crown_y_mm + target.head_mm) * 10, 1);
}

// The print sheet: six 35 × 45 mm copies, each framed in grey just outside its own pixels; the
// Singapore digital photo at its size and under its 60 KB limit.
TEST(PhotoImage, SavesSheetAndDigitalPhoto) {
  auto image = PhotoImage::decode(jpegOf(portrait().get()));
  ASSERT_TRUE(image.ok());
  const PhotoType& schengen = type("schengen_icao_35x45");
  PhotoPlacement placement = autoPlacement(portraitMarks(), schengen);
  auto sheet = sheetPhotoFile(*image, placement, schengen);
  ASSERT_TRUE(sheet.ok());
  EXPECT_EQ(sheet->file_name, "to-in-10x15-6-anh.jpg");
  EXPECT_EQ(sheet->width, 1200);
  EXPECT_EQ(sheet->height, 1800);
  EXPECT_EQ((sheet->bytes[14] << 8) | sheet->bytes[15], 300);

  auto decoded = PhotoImage::decode(sheet->bytes);
  ASSERT_TRUE(decoded.ok());
  double k = 300 / 25.4;
  for (const PhotoPoint& at : photoSheetLayout(schengen).positions) {
    int first = int(std::ceil(at.x * k - 0.5));
    int mid_y = int((at.y + 20) * k);
    l_uint32 word;
    l_int32 r, g, b;
    pixGetPixel(const_cast<Pix*>(decoded->pixels()), first - 1, mid_y, &word);
    extractRGBValues(word, &r, &g, &b);
    EXPECT_NEAR(r, 0x9c, 14);
    EXPECT_NEAR(b, 0xaf, 14);
    EXPECT_LT(r, b);
    pixGetPixel(const_cast<Pix*>(decoded->pixels()), first - 4, mid_y, &word);
    extractRGBValues(word, &r, &g, &b);
    EXPECT_GT(r, 240);  // the gap stays white
  }
  EXPECT_EQ(centroid(decoded->pixels(), red).count > 0, true);

  const PhotoType& singapore = type("sgp_visa_digital");
  auto digital = digitalPhotoFile(*image, autoPlacement(portraitMarks(), singapore), singapore);
  ASSERT_TRUE(digital.ok());
  EXPECT_EQ(digital->file_name, "anh-so-400x514.jpg");
  EXPECT_EQ(digital->width, 400);
  EXPECT_EQ(digital->height, 514);
  EXPECT_LE(digital->bytes.size(), 60u * 1024);

  auto none = digitalPhotoFile(*image, placement, schengen);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().code, "photo_no_digital");
}

// Statistics from the top and upper side bands only, and the verdict's thresholds.
TEST(PhotoImage, JudgesTheBackground) {
  PixPtr preview = filled(350, 450, rgb(250, 250, 250));
  // The face region below the bands and between the side bands is never sampled.
  fillRect(preview.get(), 36, 37, 314, 450, rgb(0, 0, 0));
  fillRect(preview.get(), 0, 203, 350, 450, rgb(0, 0, 0));
  BackgroundStats white = backgroundStats(preview.get());
  EXPECT_NEAR(white.luminance, 250, 0.01);
  EXPECT_NEAR(white.unevenness, 0, 0.01);
  EXPECT_EQ(backgroundVerdict(white, PhotoBackground::kWhite).message_vi, "Nền sáng và đều.");

  fillRect(preview.get(), 0, 0, 175, 36, rgb(150, 150, 150));  // half the top band
  BackgroundStats uneven = backgroundStats(preview.get());
  EXPECT_GT(uneven.unevenness, 18);

  struct Case {
    BackgroundStats stats;
    PhotoBackground background;
    PhotoCheckLevel level;
    const char* message;
  };
  BackgroundStats light_blue{150, 0.4, 2};
  for (const Case& c : std::vector<Case>{
           {light_blue, PhotoBackground::kLightBlue, PhotoCheckLevel::kOk, "Nền sáng và đều."},
           {light_blue, PhotoBackground::kWhite, PhotoCheckLevel::kFail,
            "Nền: nền quá tối, nền có màu."},
           {{210, 0.02, 2}, PhotoBackground::kWhite, PhotoCheckLevel::kWarn,
            "Nền: nền hơi tối hoặc xám."},
           {{210, 0.02, 2}, PhotoBackground::kWhiteOrLight, PhotoCheckLevel::kOk,
            "Nền sáng và đều."},
           {{240, 0.02, 25}, PhotoBackground::kLightGrey, PhotoCheckLevel::kWarn,
            "Nền: nền không đều (bóng đổ, hoa văn hoặc đồ vật)."},
       }) {
    PhotoCheck check = backgroundVerdict(c.stats, c.background);
    EXPECT_EQ(check.key, "background");
    EXPECT_EQ(check.level, c.level) << c.message;
    EXPECT_EQ(check.message_vi, c.message);
  }
}

}  // namespace
}  // namespace korvane::documents
