// Test helpers of text recognition: the passport page fixtures and one worker shared by the test
// cases (creating an engine takes a noticeable part of a second).
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "documents/ocr_engine.h"
#include "tests/source_path.h"

namespace korvane::documents::testing {

inline std::vector<std::uint8_t> ocrFixture(const std::string& name) {
  auto path = korvane::testing::sourceFile(__FILE__).parent_path() / "testdata" / "ocr" / name;
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline OcrWorker& sharedOcrWorker() {
  static OcrWorker worker;
  return worker;
}

// A Recognizer that runs its jobs on the shared worker, for code that takes a Recognizer.
class SharedRecognizer final : public Recognizer {
 public:
  Result<std::string> recognize(const Pix* image, OcrMode mode,
                                const OcrProgress& progress) override {
    return sharedOcrWorker().recognize(image, mode, progress);
  }
};

}  // namespace korvane::documents::testing
