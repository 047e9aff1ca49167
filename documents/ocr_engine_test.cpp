/*
 * Tests the embedded-model engine and the worker on fixture page images, checking for strings
 * known to appear in those fixtures. Two tests share testing::sharedOcrWorker, so their calls
 * queue on one engine. The cancellation test builds its own OcrWorker because it stops it.
 */
#include "documents/ocr_engine.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <thread>

#include "documents/image_prep.h"
#include "documents/ocr_testing.h"

namespace korvane::documents {
namespace {

PixPtr page(const std::string& fixture) {
  auto pix = decodeOcrImage(testing::ocrFixture(fixture));
  // A decode failure is recorded without aborting, and the null Pix that follows makes
  // OcrEngine::recognize return empty text, so the test then fails on content.
  EXPECT_TRUE(pix) << fixture;
  return pix ? std::move(*pix) : nullptr;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(OcrEngine, LoadsTheEmbeddedModelQuietlyWithoutADataFolder) {
  // A data folder from the environment must neither be needed nor consulted.
  ::setenv("TESSDATA_PREFIX", "/nonexistent/tessdata", 1);
  ::testing::internal::CaptureStderr();
  auto engine = OcrEngine::create();
  PixPtr pix = page("passport-td3.png");
  // An engine error is folded into text so that the stderr capture and the environment are
  // restored before any ASSERT can leave the test early.
  Result<std::string> text = engine ? (*engine)->recognize(pix.get(), OcrMode::general, {}, {})
                                    : Result<std::string>(engine.error());
  std::string chatter = ::testing::internal::GetCapturedStderr();
  ::unsetenv("TESSDATA_PREFIX");
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_TRUE(contains(*text, "ERIKSSON")) << *text;
  // Empty because create points Tesseract's debug_file at /dev/null.
  EXPECT_EQ(chatter, "");
}

TEST(OcrEngine, MrzModeKeepsToTheZoneAlphabetAndReportsProgress) {
  PixPtr strip = mrzStrip(page("passport-td3.png").get());
  std::vector<int> percents;
  auto text = testing::sharedOcrWorker().recognize(strip.get(), OcrMode::mrz,
                                                   [&](int p) { percents.push_back(p); });
  ASSERT_TRUE(text);
  EXPECT_TRUE(contains(*text, "L898902C36UT")) << *text;
  // Newlines and spaces are allowed besides the whitelist because Tesseract adds them as layout.
  for (char c : *text) {
    EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '<' || c == '\n' ||
                c == ' ')
        << "'" << c << "' in " << *text;
  }
  ASSERT_FALSE(percents.empty());
  // Non-decreasing and ending at 100: onProgress reports only changes, and recognize sends 100
  // itself when the monitor stopped short.
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_EQ(percents.back(), 100);

  // The general pass after an MRZ pass must not inherit its whitelist.
  auto general =
      testing::sharedOcrWorker().recognize(page("passport-td3.png").get(), OcrMode::general);
  ASSERT_TRUE(general);
  // "Given names" has lowercase letters and a space, which a leftover MRZ whitelist would strip.
  EXPECT_TRUE(contains(*general, "Given names")) << *general;
}

TEST(OcrWorker, CallsFromTwoThreadsQueueOnTheOneEngine) {
  PixPtr td3 = page("passport-td3.png");
  PixPtr td2 = page("passport-td2.png");
  auto a = std::async(std::launch::async, [&] {
    return testing::sharedOcrWorker().recognize(td3.get(), OcrMode::general);
  });
  auto b = std::async(std::launch::async, [&] {
    return testing::sharedOcrWorker().recognize(td2.get(), OcrMode::general);
  });
  // The two calls may run in either order; each answer must still match its own image.
  auto text_a = a.get(), text_b = b.get();
  ASSERT_TRUE(text_a && text_b);
  EXPECT_TRUE(contains(*text_a, "L898902C3")) << *text_a;
  EXPECT_TRUE(contains(*text_b, "D23145890")) << *text_b;
}

TEST(OcrWorker, CancelStopsTheRunningJobOnlyAndStopAnswersLaterCalls) {
  OcrWorker worker;
  PixPtr pix = page("passport-td3.png");
  // Cancelled from the progress report, i.e. while words are being recognised.
  auto cancelled = worker.recognize(pix.get(), OcrMode::general, [&](int percent) {
    // The callback runs on the worker thread; cancelRecognition only takes the mutex and bumps the
    // epoch, so it does not deadlock, and the next cancel poll sees the epoch mismatch.
    if (percent > 0) worker.cancelRecognition();
  });
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().code, "ocr_cancelled");

  // Posted after the cancel, this job carries the new epoch and runs normally.
  auto after = worker.recognize(pix.get(), OcrMode::general);
  ASSERT_TRUE(after);
  EXPECT_TRUE(contains(*after, "ERIKSSON"));

  worker.stop();
  // After stop, post runs the job on this thread with epoch 0, and stopping_ makes every
  // recognition answer cancelled.
  auto stopped = worker.recognize(pix.get(), OcrMode::general);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().code, "ocr_cancelled");
}

}  // namespace
}  // namespace korvane::documents
