#include "engine/assess_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "rules/test_fixtures.h"

namespace korvane::engine {
namespace {

struct Run {
  int code;
  std::string out, err;
};

Run run(std::vector<std::string> args, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out, err;
  int code = runAssessCommand(args, in, out, err);
  return {code, out.str(), err.str()};
}

const std::string kDir = rules::testing::testdataDir().string();
const std::string kProfile = R"({"passport_country": "VNM", "destination_country": "XKV"})";

TEST(AssessCommand, PrintsTheAssessment) {
  // The test data folder also holds broken documents: use a folder with the basic one only.
  auto dir = std::filesystem::temp_directory_path() / "korvane_assess_command_test";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(kDir + "/basic.json", dir / "basic.json",
                             std::filesystem::copy_options::overwrite_existing);
  auto r = run({"--now", "2026-10-08", "--adapters", dir.string()}, kProfile);
  ASSERT_EQ(r.code, 0) << r.err;
  auto json = parseJson(r.out);
  ASSERT_TRUE(json);
  EXPECT_EQ((*json)["evaluated_at"], "2026-10-08T00:00:00.000Z");
  EXPECT_EQ((*json)["destinations"][0]["headline_vi"], "Miễn visa vào Korvania — tối đa 30 ngày");
  std::filesystem::remove_all(dir);
}

TEST(AssessCommand, ExitCodes) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int code;
    const char* err;
  };
  const Case cases[] = {
      {{"--now"}, kProfile, 2, "usage"},
      {{"--frobnicate", "x"}, kProfile, 2, "usage"},
      {{"--now", "a", "--now", "b"}, kProfile, 2, "usage"},
      {{"--now", "tomorrow"}, kProfile, 1, "--now"},
      {{"--adapters", "/nonexistent/korvane"}, kProfile, 1, "not a folder"},
      {{"--adapters", kDir}, kProfile, 1, "broken_not_json.json"},
      {{}, "{not json", 1, "invalid profile"},
      {{}, R"({"passport_country": "VNM", "destination_country": "XKV", "age": 131})", 1, "age"},
  };
  for (const auto& c : cases) {
    auto r = run(c.args, c.input);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

}  // namespace
}  // namespace korvane::engine
