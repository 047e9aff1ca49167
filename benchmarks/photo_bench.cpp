// Photo checker: decoding a 24-megapixel JPEG (goal at most 300 ms), one adjustment's preview
// with its background statistics and encoding (at most 15 ms), the 600 dpi photo with its
// encoding (at most 150 ms), the 10 × 15 cm sheet (at most 300 ms) and the Singapore digital
// photo when every quality step is needed (at most 80 ms). The portrait is made at run time: a
// camera-like 6000 × 4000 frame of soft gradients with sensor noise.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "documents/photo_image.h"
#include "documents/photo_rpc.h"

namespace {

using namespace korvane;
using namespace korvane::documents;

PixPtr cameraFrame(int width, int height, int noise) {
  PixPtr pix(pixCreate(width, height, 32));
  std::mt19937 random(11);
  std::uniform_int_distribution<int> grain(-noise, noise);
  l_uint32* data = pixGetData(pix.get());
  int wpl = pixGetWpl(pix.get());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int base = 150 + 80 * x / width - 40 * y / height;
      l_uint32 word = 0;
      composeRGBPixel(std::clamp(base + grain(random), 0, 255),
                      std::clamp(base - 10 + grain(random), 0, 255),
                      std::clamp(base - 25 + grain(random), 0, 255), &word);
      data[std::size_t(y) * wpl + x] = word;
    }
  }
  return pix;
}

const std::vector<std::uint8_t>& jpeg24mp() {
  static const std::vector<std::uint8_t> bytes = [] {
    PixPtr frame = cameraFrame(6000, 4000, 6);
    auto jpeg = encodeJpegAt(frame.get(), 92, 0);
    return jpeg ? *jpeg : std::vector<std::uint8_t>{};
  }();
  return bytes;
}

const PhotoImage& image24mp() {
  static const PhotoImage image = [] {
    auto decoded = PhotoImage::decode(jpeg24mp());
    return decoded ? std::move(*decoded) : PhotoImage::fromPix(cameraFrame(4, 4, 0));
  }();
  return image;
}

const PhotoType& photoType(std::string_view id) {
  static const PhotoType none;
  const auto& types = photoTypes();
  const PhotoType* type = types ? (*types)->find(id) : nullptr;
  return type ? *type : none;
}

// A head 1500 pixels tall in the middle of the frame: a portrait taken at arm's length.
const PhotoMarks kMarks{{3000, 1000}, {3000, 2500}};

void BM_PhotoDecode24MP(benchmark::State& state) {
  const auto& bytes = jpeg24mp();
  for (auto _ : state) {
    auto image = PhotoImage::decode(bytes);
    if (!image) state.SkipWithError("the 24 MP JPEG did not decode");
    benchmark::DoNotOptimize(image);
  }
  state.counters["jpeg_MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_PhotoDecode24MP)->Unit(benchmark::kMillisecond);

void BM_PhotoPreviewPerAdjustment(benchmark::State& state) {
  const PhotoImage& image = image24mp();
  const PhotoType& type = photoType("schengen_icao_35x45");
  PhotoPlacement placement = autoPlacement(kMarks, type);
  for (auto _ : state) {
    placement = movePlacement(placement, 0.25, 0);  // as a button press would
    auto evaluation = photoEvaluation(image, type, kMarks, placement);
    if (!evaluation) state.SkipWithError("the evaluation failed");
    benchmark::DoNotOptimize(evaluation);
    placement = movePlacement(placement, -0.25, 0);
  }
}
BENCHMARK(BM_PhotoPreviewPerAdjustment)->Unit(benchmark::kMillisecond);

void BM_PhotoSingle600Dpi(benchmark::State& state) {
  const PhotoImage& image = image24mp();
  const PhotoType& type = photoType("usa_visa_2x2");
  PhotoPlacement placement = autoPlacement(kMarks, type);
  for (auto _ : state) {
    auto file = singlePhotoFile(image, placement, type);
    if (!file) state.SkipWithError("the single photo failed");
    benchmark::DoNotOptimize(file);
  }
}
BENCHMARK(BM_PhotoSingle600Dpi)->Unit(benchmark::kMillisecond);

void BM_PhotoSheet(benchmark::State& state) {
  const PhotoImage& image = image24mp();
  const PhotoType& type = photoType("schengen_icao_35x45");
  PhotoPlacement placement = autoPlacement(kMarks, type);
  for (auto _ : state) {
    auto file = sheetPhotoFile(image, placement, type);
    if (!file) state.SkipWithError("the sheet failed");
    benchmark::DoNotOptimize(file);
  }
}
BENCHMARK(BM_PhotoSheet)->Unit(benchmark::kMillisecond);

// Pure noise never fits 60 KB at 400 × 514, so all nine qualities (95 … 39) are encoded.
void BM_PhotoSingaporeWorstSizeLoop(benchmark::State& state) {
  PhotoImage noise = PhotoImage::fromPix(cameraFrame(400, 514, 127));
  const PhotoType& type = photoType("sgp_visa_digital");
  PhotoPlacement placement{type.width_mm / 400, 0, {0, 0}, {0, 0}};
  int quality = 0;
  for (auto _ : state) {
    auto file = digitalPhotoFile(noise, placement, type);
    if (!file) state.SkipWithError("the digital photo failed");
    quality = file ? file->quality : 0;
    benchmark::DoNotOptimize(file);
  }
  if (quality != 39) state.SkipWithError("the quality loop stopped early");
}
BENCHMARK(BM_PhotoSingaporeWorstSizeLoop)->Unit(benchmark::kMillisecond);

}  // namespace
