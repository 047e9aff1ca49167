// The pack RPC methods: the wire shape, malformed parameters, the "rules" event the sidebar's data
// line follows, and the start-up load acting once per process.
#include "rules/packs_rpc.h"

#include <gtest/gtest.h>

#include "api/events.h"
#include "base/base64.h"
#include "base/ed25519.h"
#include "host/data_folder.h"
#include "rules/built_in.h"
#include "rules/rpc.h"
#include "rules/test_fixtures.h"
#include "tests/temp_dir.h"

namespace korvane::rules {
namespace {

class PackRpcTest : public ::testing::Test {
 protected:
  PackRpcTest() {
    EXPECT_TRUE(trustPackKey(context.keys, toHex(key.public_key)).ok());
    registerRuleMethods(dispatcher, set);
    registerPackMethods(dispatcher, context);
    events.subscribe([this](const Json& event) { published.push_back(event); });
    publishRuleEvents(set, events);
  }

  Json call(const std::string& method, Json params = Json::object()) {
    return dispatcher.handleJson(Json{{"id", 1}, {"method", method}, {"params", params}});
  }

  std::string packFile(const std::string& version) {
    auto pack = signPack(Json::array({testing::fixture("basic")}), version,
                         "2026-11-01T00:00:00.000Z", key.private_key);
    EXPECT_TRUE(pack.ok());
    return pack.ok() ? dumpJson(*pack) : "";
  }

  korvane::testing::TempDir dir;
  host::HostCommands commands{host::fixedDataLocation(dir.path() / "data")};
  host::FileStore files{commands};
  ActiveSet set;
  PackContext context{set, files, TrustedKeys{}, nullptr};
  Ed25519KeyPair key = *ed25519Generate();
  api::Dispatcher dispatcher;
  api::EventHub events;
  std::vector<Json> published;
};

TEST_F(PackRpcTest, InstallAndResetAnswerAndAnnounceEveryChange) {
  Json installed =
      call("installPackFile", {{"bytes_b64", encodeBase64(packFile("2026.11.1"))}})["result"];
  EXPECT_EQ(installed,
            Json::parse(R"({"ok":true,"message_vi":"Đã cài dữ liệu 2026.11.1 (1 quốc gia)."})"));
  EXPECT_EQ(call("ruleInfo")["result"]["source"], "pack");
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0]["event"], "rules");
  EXPECT_EQ(published[0]["info"]["data_version"], "2026.11.1");

  Json refused = call("installPackFile", {{"bytes_b64", encodeBase64("{}")}})["result"];
  EXPECT_EQ(refused, Json::parse(R"({"ok":false,"message_vi":"Định dạng gói không hợp lệ."})"));
  EXPECT_EQ(published.size(), 1u);

  EXPECT_EQ(call("resetToBuiltIn")["result"], Json::object());
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[1]["info"]["source"], "bundled");
  EXPECT_EQ(published[1]["info"]["data_version"], "2026.10.1");
}

TEST_F(PackRpcTest, MalformedParametersAreErrors) {
  for (const Json& params :
       {Json::object(), Json{{"bytes_b64", 12}}, Json{{"bytes_b64", "not base64!"}}}) {
    Json answer = call("installPackFile", params);
    EXPECT_TRUE(answer.contains("error")) << dumpJson(params);
  }
  EXPECT_EQ(set.info().source, "bundled");
  EXPECT_TRUE(published.empty());
}

TEST_F(PackRpcTest, StartUpLoadActsOnTheFirstCallOnly) {
  ASSERT_TRUE(installPackFile(packFile("2026.11.1"), context)->ok);
  ASSERT_TRUE(set.replaceActiveSet(*builtInStore(), builtInInfo(**builtInStore())).ok());
  published.clear();
  EXPECT_EQ(call("loadSavedPack")["result"], Json::object());
  EXPECT_EQ(set.info().data_version, "2026.11.1");
  ASSERT_TRUE(resetToBuiltIn(context).ok());
  ASSERT_TRUE(files.writeText(kSavedPackPath, "{\"pack\":" + packFile("2026.12.1") + "}").ok());
  EXPECT_EQ(call("loadSavedPack")["result"], Json::object());  // a reloaded interface
  EXPECT_EQ(set.info().source, "bundled");
  EXPECT_EQ(published.size(), 2u);
}

}  // namespace
}  // namespace korvane::rules
