// Text recognition on the machine: creating the engine (model inflated and loaded from memory),
// the general pass on a 1500 × 1050 scanned page and on a 2400 × 1800 photo (the largest size a
// photo is recognised at), the MRZ strip pass, and a whole 4000 × 3000 JPEG through intake.
// Times are wall and process CPU: Debian's Tesseract would spread work over OpenMP threads, which
// the engine turns off (documents/ocr_engine.cpp says why), so the CPU column shows what one
// recognition really costs on a loaded machine.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "documents/image_prep.h"
#include "documents/intake.h"
#include "documents/ocr_engine.h"
#include "tests/source_path.h"

namespace {

using namespace korvane;
using namespace korvane::documents;

std::vector<std::uint8_t> fixture(const char* name) {
  auto path = testing::sourceFile(__FILE__).parent_path().parent_path() / "documents" / "testdata" /
              "ocr" / name;
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The passport page fixture drawn at another size.
PixPtr pageAt(int width, int height) {
  auto page = decodeOcrImage(fixture("passport-td3.png"));
  if (!page) return nullptr;
  return PixPtr(pixScaleToSize(page->get(), width, height));
}

LocalRecognizer& engine() {
  static LocalRecognizer recognizer;
  return recognizer;
}

void recognise(benchmark::State& state, const Pix* pix, OcrMode mode) {
  if (!pix || !engine().warmUp()) return state.SkipWithError("no page or no engine");
  for (auto _ : state) {
    auto text = engine().recognize(pix, mode, {});
    if (!text || text->empty()) return state.SkipWithError("recognition failed");
    benchmark::DoNotOptimize(text);
  }
}

void BM_OcrEngineCreate(benchmark::State& state) {
  for (auto _ : state) {
    auto created = OcrEngine::create();
    if (!created) return state.SkipWithError(created.error().message.c_str());
    benchmark::DoNotOptimize(created);
  }
}
BENCHMARK(BM_OcrEngineCreate)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_OcrGeneralPage1500x1050(benchmark::State& state) {
  PixPtr page = pageAt(1500, 1050);
  recognise(state, page.get(), OcrMode::general);
}
BENCHMARK(BM_OcrGeneralPage1500x1050)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_OcrGeneralPhoto2400x1800(benchmark::State& state) {
  PixPtr photo = pageAt(2400, 1800);
  recognise(state, photo.get(), OcrMode::general);
}
BENCHMARK(BM_OcrGeneralPhoto2400x1800)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_OcrMrzStrip1500x1050(benchmark::State& state) {
  PixPtr page = pageAt(1500, 1050);
  PixPtr strip = page ? mrzStrip(page.get()) : nullptr;
  recognise(state, strip.get(), OcrMode::mrz);
}
BENCHMARK(BM_OcrMrzStrip1500x1050)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Decoding, fitting to 2400 × 1800 and the passes, as the documents tab's intake runs them.
void BM_OcrIntakeJpeg4000x3000(benchmark::State& state) {
  PixPtr photo = pageAt(4000, 3000);
  std::vector<std::uint8_t> jpeg;
  if (photo) {
    l_uint8* data = nullptr;
    size_t size = 0;
    if (pixWriteMemJpeg(&data, &size, photo.get(), 85, 0) == 0) jpeg.assign(data, data + size);
    lept_free(data);
  }
  if (jpeg.empty() || !engine().warmUp()) return state.SkipWithError("no photo or no engine");
  for (auto _ : state) {
    auto out = extractDocumentText({"photo.jpg", "image/jpeg", jpeg}, engine(), {}, 2026);
    if (out.text.empty()) return state.SkipWithError("nothing recognised");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_OcrIntakeJpeg4000x3000)
    ->Iterations(2)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
