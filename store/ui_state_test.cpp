#include "store/ui_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "api/dispatcher.h"
#include "tests/temp_dir.h"

namespace korvane::store {
namespace {

class UiStateTest : public ::testing::Test {
 protected:
  UiStateTest() : commands(host::fixedDataLocation(dir.path())), files(commands) {
    registerUiStateMethods(dispatcher, files);
  }
  Json call(const std::string& method, Json params) {
    return dispatcher.handleJson(Json{{"id", 1}, {"method", method}, {"params", params}});
  }
  std::filesystem::path file(std::string_view rel = kUiStateFile) const {
    return dir.path() / std::string(rel);
  }
  std::string contents(std::string_view rel = kUiStateFile) const {
    std::ifstream in(file(rel), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  testing::TempDir dir;
  host::HostCommands commands;
  host::FileStore files;
  api::Dispatcher dispatcher;
};

TEST_F(UiStateTest, ValuesSurviveARestartAndNullRemoves) {
  const Json seen = {{"residence_country",
                      {{"key", "residence_country"},
                       {"field", "residence_country"},
                       {"prompt_vi", "Bạn đang cư trú ở nước nào?"}}}};
  EXPECT_EQ(call("uiStateGet", {{"key", "kr-followup-seen-v1"}}),
            (Json{{"id", 1}, {"result", {{"value", nullptr}}}}));
  ASSERT_TRUE(
      call("uiStateSet", {{"key", "kr-followup-seen-v1"}, {"value", seen}}).contains("result"));
  ASSERT_TRUE(call("uiStateSet", {{"key", "other-1"}, {"value", 3}}).contains("result"));

  // A new process: fresh objects over the same data folder.
  host::HostCommands again(host::fixedDataLocation(dir.path()));
  host::FileStore again_files(again);
  UiState state(again_files);
  auto value = state.get("kr-followup-seen-v1");
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, seen);
  EXPECT_EQ(parseJson(contents()).value()["other-1"], 3);

  ASSERT_TRUE(state.set("other-1", nullptr));
  EXPECT_EQ(state.get("other-1").value(), Json());
  EXPECT_EQ(state.get("kr-followup-seen-v1").value(), seen);
}

TEST_F(UiStateTest, BadInputIsRefusedAndNothingIsWritten) {
  ASSERT_TRUE(call("uiStateSet", {{"key", "kept"}, {"value", "x"}}).contains("result"));
  const std::string before = contents();
  const Json cases[] = {
      Json::object(),
      {{"key", ""}, {"value", 1}},
      {{"key", "Upper"}, {"value", 1}},
      {{"key", "../x"}, {"value", 1}},
      {{"key", "a/b"}, {"value", 1}},
      {{"key", std::string(65, 'a')}, {"value", 1}},
      {{"key", 5}, {"value", 1}},
      {{"key", "kept"}},
      {{"key", "big"}, {"value", std::string(kMaxUiValueBytes, 'x')}},
  };
  for (const auto& params : cases) {
    Json answer = call("uiStateSet", params);
    ASSERT_TRUE(answer.contains("error")) << params.dump().substr(0, 80);
    EXPECT_FALSE(answer["error"]["message"].get<std::string>().empty());
  }
  EXPECT_TRUE(call("uiStateGet", {{"key", "No"}}).contains("error"));
  EXPECT_EQ(contents(), before);
  EXPECT_TRUE(call("uiStateSet", {{"key", std::string(64, 'a')}, {"value", 1}}).contains("result"));
}

TEST_F(UiStateTest, TheWholeStateIsCapped) {
  UiState state(files);
  const Json chunk = std::string(kMaxUiValueBytes - 100, 'x');
  Status stored;
  int n = 0;
  while ((stored = state.set("k" + std::to_string(n), chunk)).ok()) ++n;
  EXPECT_EQ(n, static_cast<int>(kMaxUiStateBytes / kMaxUiValueBytes));
  EXPECT_EQ(stored.error().code, "bad_params");
  EXPECT_EQ(state.get("k0").value(), chunk);
  EXPECT_EQ(state.get("k" + std::to_string(n)).value(), Json());
}

TEST_F(UiStateTest, AnUnreadableFileReadsAsEmptyAndIsKeptAside) {
  std::filesystem::create_directories(file().parent_path());
  for (const char* bad : {"{not json", "[1,2]", "\xff\xfe"}) {
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << bad;
    UiState state(files);
    auto value = state.get("kr-followup-seen-v1");
    ASSERT_TRUE(value) << bad;
    EXPECT_EQ(*value, Json());
    ASSERT_TRUE(state.set("kr-followup-seen-v1", Json::object()));
    EXPECT_EQ(state.get("kr-followup-seen-v1").value(), Json::object());
    EXPECT_FALSE(contents(kUiStateUnreadableFile).empty()) << bad;
    if (std::string(bad) != "\xff\xfe") {
      EXPECT_EQ(contents(kUiStateUnreadableFile), bad);
    }
  }
}

}  // namespace
}  // namespace korvane::store
