#include "engine/assess_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/ed25519.h"
#include "rules/packs.h"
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

// A signed pack is assessed only with its key trusted and its content intact.
TEST(AssessCommand, ReadsASignedPack) {
  auto keys = ed25519Generate();
  ASSERT_TRUE(keys) << keys.error().message;
  auto pack = rules::signPack(Json::array({rules::testing::fixture("basic")}), "2026.11.0",
                              "2026-11-01T00:00:00.000Z", keys->private_key);
  ASSERT_TRUE(pack) << pack.error().message;
  auto dir = std::filesystem::temp_directory_path() / "korvane_assess_command_pack_test";
  std::filesystem::create_directories(dir);
  auto write = [&dir](const char* name, const Json& json) {
    std::ofstream(dir / name) << dumpJson(json);
    return (dir / name).string();
  };
  const std::string good = write("good.json", *pack);
  Json altered = *pack;
  altered["adapters"][0]["country"]["name_vi"] = "Korvania mới";
  const std::string bad = write("altered.json", altered);
  const std::string pubkey = toHex(keys->public_key);

  auto r = run({"--now", "2026-11-02", "--pack", good, "--pubkey", pubkey}, kProfile);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ((*parseJson(r.out))["destinations"][0]["headline_vi"],
            "Miễn visa vào Korvania — tối đa 30 ngày");
  EXPECT_NE(run({"--pack", good}, kProfile).err.find("không được tin cậy"), std::string::npos);
  EXPECT_NE(run({"--pack", bad, "--pubkey", pubkey}, kProfile).err.find("sai mã băm"),
            std::string::npos);
  EXPECT_EQ(run({"--pack", (dir / "missing.json").string()}, kProfile).code, 1);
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
      {{"--adapters", kDir, "--pack", "p.json"}, kProfile, 2, "usage"},
      {{"--pubkey", "00"}, kProfile, 2, "usage"},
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
