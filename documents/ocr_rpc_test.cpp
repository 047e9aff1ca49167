/*
 * Tests the OCR RPC methods through a real Dispatcher: each fixture registers the three methods on
 * the process-wide shared worker and keeps every published event in a vector. The vector is
 * guarded by a mutex because events are published on the worker thread while the test body reads
 * them. The rpc helper sends one request with id 1 and blocks until the dispatcher's answer
 * arrives, so calls in a test never overlap. The shutdown test builds the full CoreServices
 * instead and destroys them while a page is being recognised.
 */
#include "documents/ocr_rpc.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "api/dispatcher.h"
#include "api/register.h"
#include "base/base64.h"
#include "documents/intake.h"
#include "documents/ocr_testing.h"
#include "tests/temp_dir.h"

namespace korvane::documents {
namespace {

class OcrRpc : public ::testing::Test {
 protected:
  OcrRpc() {
    // The worker is a function-local static shared by every test, while the publish callback
    // belongs to this fixture.
    registerOcrMethods(dispatcher, testing::sharedOcrWorker(), [this](const Json& event) {
      std::lock_guard lock(mutex);
      events.push_back(event);
    });
  }

  // Blocks on a local promise until the answer callback runs; a second call of that callback would
  // throw from set_value. The value returned is the whole response, holding either result or
  // error.
  Json rpc(const std::string& method, Json params) {
    std::promise<Json> answer;
    dispatcher.handleJsonAsync(Json{{"id", 1}, {"method", method}, {"params", std::move(params)}},
                               [&answer](Json a) { answer.set_value(std::move(a)); });
    return answer.get_future().get();
  }

  // The bytes are base64-encoded because both methods take file and image contents in that form.
  static std::string fixtureBase64(const std::string& name) {
    auto bytes = testing::ocrFixture(name);
    return encodeBase64(std::string(bytes.begin(), bytes.end()));
  }

  api::Dispatcher dispatcher;
  std::mutex mutex;
  std::vector<Json> events;
};

// The first event must match exactly, step text included, at 0 percent; only the percent of the
// last one is checked.
TEST_F(OcrRpc, ExtractsAPassportPageWithProgressEvents) {
  Json answer = rpc("extractDocumentText", {{"name", "passport-td3.png"},
                                            {"mime", "image/png"},
                                            {"bytes_b64", fixtureBase64("passport-td3.png")}});
  ASSERT_TRUE(answer.contains("result")) << answer.dump();
  EXPECT_NE(answer["result"]["text"].get<std::string>().find("L898902C3"), std::string::npos)
      << answer.dump();

  // Taken because the worker thread appends to events through the publish callback.
  std::lock_guard lock(mutex);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(
      events.front(),
      (Json{
          {"event", "progress"}, {"task", "ocr"}, {"step_vi", kStepRecogniseVi}, {"percent", 0}}));
  EXPECT_EQ(events.back()["percent"], 100);
}

// mrz_repaired is present and true only for a page whose zone needed repair; for a clean page the
// key must be absent rather than false.
TEST_F(OcrRpc, AZoneReadOnlyAfterRepairIsSaidSo) {
  Json repaired = rpc("extractDocumentText",
                      {{"name", "page-001.jpg"},
                       {"mime", "image/jpeg"},
                       {"bytes_b64", fixtureBase64("../mrz_pages/page-001.jpg")}});
  ASSERT_TRUE(repaired.contains("result")) << repaired.dump();
  EXPECT_EQ(repaired["result"].value("mrz_repaired", false), true) << repaired.dump();

  Json plain = rpc("extractDocumentText", {{"name", "passport-td3.png"},
                                           {"mime", "image/png"},
                                           {"bytes_b64", fixtureBase64("passport-td3.png")}});
  EXPECT_FALSE(plain["result"].contains("mrz_repaired")) << plain.dump();
}

TEST_F(OcrRpc, RecognizesAnImageInTheRequestedModeAndUnreadableImagesAsEmpty) {
  Json mrz =
      rpc("recognizeText", {{"image_b64", fixtureBase64("passport-td3.png")}, {"mode", "mrz"}});
  ASSERT_TRUE(mrz.contains("result")) << mrz.dump();
  const std::string text = mrz["result"]["text"];
  EXPECT_NE(text.find("L898902C36UT"), std::string::npos) << text;
  // A ':' in the output would show that characters outside the zone's alphabet were read.
  EXPECT_EQ(text.find(':'), std::string::npos) << "MRZ mode reads only the zone's alphabet";

  Json junk =
      rpc("recognizeText", {{"image_b64", encodeBase64("not an image")}, {"mode", "general"}});
  EXPECT_EQ(junk["result"], (Json{{"text", ""}})) << junk.dump();

  // Called with nothing in progress, it still answers with a null result.
  EXPECT_EQ(rpc("cancelRecognition", Json::object())["result"], nullptr);
}

TEST_F(OcrRpc, MalformedParamsAreRefusedNamingTheParam) {
  const std::string png = fixtureBase64("passport-td3.png");
  // Each case breaks one parameter (missing, wrong type, undecodable base64 or an unknown mode) or
  // sends an array instead of an object. The answer must be an error whose message contains the
  // name in `names`.
  struct Case {
    const char* method;
    Json params;
    const char* names;
  };
  for (const Case& c : {
           Case{"extractDocumentText", {{"mime", "image/png"}, {"bytes_b64", png}}, "name"},
           Case{"extractDocumentText", {{"name", "a.png"}, {"bytes_b64", png}}, "mime"},
           Case{"extractDocumentText",
                {{"name", 7}, {"mime", "image/png"}, {"bytes_b64", png}},
                "name"},
           Case{"extractDocumentText",
                {{"name", "a.png"}, {"mime", "image/png"}, {"bytes_b64", "@@not base64@@"}},
                "bytes_b64"},
           Case{"recognizeText", {{"mode", "general"}}, "image_b64"},
           Case{"recognizeText", {{"image_b64", png}}, "mode"},
           Case{"recognizeText", {{"image_b64", png}, {"mode", "fast"}}, "mode"},
           Case{"recognizeText", Json::array(), "object"},
       }) {
    Json answer = rpc(c.method, c.params);
    ASSERT_TRUE(answer.contains("error")) << c.method << " " << c.params.dump();
    EXPECT_NE(answer["error"]["message"].get<std::string>().find(c.names), std::string::npos)
        << answer.dump();
  }
}

// Through the composition root: closing the program while a page is being recognised cancels
// it, so the shutdown does not wait for the page and the pending call is still answered.
TEST(OcrShutdown, ClosingMidRecognitionAnswersTheCallWithEmptyText) {
  korvane::testing::TempDir dir;
  api::EventHub events;
  api::Dispatcher dispatcher;
  // Held by unique_ptr so that the services can be destroyed mid-recognition while the dispatcher
  // and event hub declared before them still live.
  auto services = std::make_unique<api::CoreServices>(host::fixedDataLocation(dir.path()), events);
  services->registerAll(dispatcher);
  std::promise<void> recognising;
  std::once_flag once;
  // Only a percent above zero shows that the page is being recognised rather than queued.
  // call_once keeps the promise from being set twice when later events arrive.
  events.subscribe([&](const Json& event) {
    if (event.value("task", "") == "ocr" && event.value("percent", 0) > 0)
      std::call_once(once, [&] { recognising.set_value(); });
  });
  auto bytes = testing::ocrFixture("passport-td3.png");
  Json request{{"id", 1},
               {"method", "extractDocumentText"},
               {"params",
                {{"name", "p.png"},
                 {"mime", "image/png"},
                 {"bytes_b64", encodeBase64(std::string(bytes.begin(), bytes.end()))}}}};
  // Shared because the answer callback is copied onto other threads and may run after this scope
  // would otherwise end.
  auto answer = std::make_shared<std::promise<Json>>();
  auto answered = answer->get_future();
  services->coreThread().post([&dispatcher, request, answer] {
    dispatcher.handleJsonAsync(request, [answer](Json a) { answer->set_value(std::move(a)); });
  });
  recognising.get_future().wait();
  // Destroying the services must cancel the page. The zero wait then requires the answer to have
  // been delivered already, not merely at some later point.
  services.reset();
  ASSERT_EQ(answered.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(answered.get()["result"], (Json{{"text", ""}}));
}

}  // namespace
}  // namespace korvane::documents
