// The update methods as every transport sees them: registered by the composition root, answering
// malformed calls with errors, and never updating the program where no desktop host switched the
// updater on (the preview).
#include <gtest/gtest.h>

#include <future>

#include "api/register.h"
#include "tests/temp_dir.h"

namespace korvane::api {
namespace {

class UpdateMethodsTest : public ::testing::Test {
 protected:
  UpdateMethodsTest() { services.registerAll(dispatcher); }

  Json call(const char* method, Json params = Json::object()) {
    std::promise<Json> answer;
    services.coreThread().post([&] {
      dispatcher.handleJsonAsync(Json{{"id", 1}, {"method", method}, {"params", params}},
                                 [&](Json a) { answer.set_value(std::move(a)); });
    });
    return answer.get_future().get();
  }

  korvane::testing::TempDir dir;
  EventHub events;
  Dispatcher dispatcher;
  CoreServices services{host::fixedDataLocation(dir.path()), events};
};

TEST_F(UpdateMethodsTest, ThePreviewAnswersWithoutTouchingTheProgram) {
  EXPECT_EQ(call("checkAppUpdate")["result"],
            (Json{{"available", false},
                  {"error_vi", "Chỉ kiểm tra cập nhật ứng dụng trong bản Windows."}}));
  EXPECT_EQ(call("installAppUpdate", {{"update", {{"version", "9.9.9"}}}})["error"]["message"],
            "Chỉ kiểm tra cập nhật ứng dụng trong bản Windows.");
}

TEST_F(UpdateMethodsTest, MalformedCallsAreRefused) {
  for (const Json& params : {Json::object(), Json{{"manifest", "latest.json"}}}) {
    EXPECT_TRUE(call("downloadPack", params).contains("error")) << params;
  }
  EXPECT_TRUE(call("downloadPack", {{"manifest", {{"data_version", "2027.1"}}}}).contains("error"));
  EXPECT_TRUE(call("installAppUpdate", {{"update", 5}}).contains("error"));
  EXPECT_TRUE(call("installAppUpdate").contains("error"));
  EXPECT_EQ(services.rules().info().source, "bundled");
}

}  // namespace
}  // namespace korvane::api
