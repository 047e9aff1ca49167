#include "host/update_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/base64.h"
#include "base/json.h"
#include "host/minisign.h"
#include "tests/temp_dir.h"

namespace korvane::host {
namespace {

namespace fs = std::filesystem;

TEST(UpdateCommandTest, AKeyFromKeygenSignsPackagesTheUpdaterAccepts) {
  testing::TempDir dir;
  const std::string key = (dir.path() / "release.key").string();
  std::ostringstream out, err;
  std::vector<std::string> keygen = {"--out", key};
  ASSERT_EQ(runUpdateKeygenCommand(keygen, out, err), 0) << err.str();
  EXPECT_EQ(fs::status(key).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  Json made = parseJson(out.str()).value();
  EXPECT_EQ(made["public_key_b64"].get<std::string>().size(), 152u);
  auto public_key = parseMinisignPublicKey(made["public_key_b64"].get<std::string>());
  ASSERT_TRUE(public_key.ok());

  std::ostringstream again;
  EXPECT_EQ(runUpdateKeygenCommand(keygen, again, err), 1);  // never overwrites a key

  const fs::path package = dir.path() / "korvane";
  std::ofstream(package, std::ios::binary) << "release bytes";
  std::ostringstream signed_out;
  std::vector<std::string> sign = {"--key", key, "--file", package.string()};
  ASSERT_EQ(runUpdateSignCommand(sign, signed_out, err), 0) << err.str();
  std::string signature = parseJson(signed_out.str()).value()["signature"];
  EXPECT_TRUE(verifyMinisign(*public_key, signature, "release bytes").ok());
  EXPECT_FALSE(verifyMinisign(*public_key, signature, "other bytes").ok());

  std::ostringstream ignored;
  std::vector<std::string> missing = {"--key", key};
  EXPECT_EQ(runUpdateSignCommand(missing, ignored, err), 2);
  std::vector<std::string> not_a_key = {"--key", package.string(), "--file", package.string()};
  EXPECT_EQ(runUpdateSignCommand(not_a_key, ignored, err), 1);
}

}  // namespace
}  // namespace korvane::host
