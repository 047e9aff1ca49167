// The vault through the composition root, as a transport calls it: on the core thread, with
// real key derivation on a worker, events out, and the store's settings and wipe wired in.
#include "documents/vault_rpc.h"

#include <gtest/gtest.h>

#include <future>

#include "api/register.h"
#include "base/base64.h"
#include "tests/temp_dir.h"

namespace korvane::documents {
namespace {

class VaultRpc : public ::testing::Test {
 protected:
  VaultRpc() : services(host::fixedDataLocation(dir.path()), events) {
    services.registerAll(dispatcher);
    events.subscribe([this](const Json& e) {
      std::lock_guard lock(mutex);
      if (e["event"] == "vault") vault_events.push_back(e["state"]);
    });
  }

  // One call as the transports make it: posted to the core thread, answered whenever it is done.
  Json rpc(const std::string& method, Json params = Json::object()) {
    auto answer = std::make_shared<std::promise<Json>>();
    auto ready = answer->get_future();
    Json request{{"id", 1}, {"method", method}, {"params", std::move(params)}};
    services.coreThread().post([this, request, answer] {
      dispatcher.handleJsonAsync(request, [answer](Json a) { answer->set_value(std::move(a)); });
    });
    return ready.get();
  }
  std::vector<Json> vaultEvents() {
    std::lock_guard lock(mutex);
    return vault_events;
  }

  korvane::testing::TempDir dir;
  api::EventHub events;
  std::mutex mutex;
  std::vector<Json> vault_events;
  api::Dispatcher dispatcher;
  api::CoreServices services;
};

// The create call returns to the core thread at once; a second call is answered before the
// derivation is done, and the create's answer follows.
TEST_F(VaultRpc, KeyDerivationDoesNotHoldUpOtherCalls) {
  auto created = std::make_shared<std::promise<Json>>();
  std::future<Json> answer = created->get_future();
  auto pending = services.coreThread().call([&] {
    Json request{{"id", 1}, {"method", "init"}, {"params", {{"passphrase", "Đà Lạt 2026"}}}};
    dispatcher.handleJsonAsync(request, [created](Json a) { created->set_value(std::move(a)); });
    bool answered = answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    return std::make_pair(answered,
                          dispatcher.handleJson(Json{{"id", 2}, {"method", "refreshState"}}));
  });
  EXPECT_FALSE(pending.first);
  EXPECT_EQ(pending.second["result"], "uninitialized");
  EXPECT_EQ(answer.get()["result"], "unlocked");
  EXPECT_EQ(rpc("refreshState")["result"], "unlocked");
  EXPECT_EQ(rpc("lock")["result"], "locked");
  EXPECT_EQ(vaultEvents(), (std::vector<Json>{"uninitialized", "unlocked", "unlocked", "locked"}));
  EXPECT_EQ(rpc("unlock", {{"passphrase", "sai mật khẩu"}})["error"]["message"],
            "Mã PIN/mật khẩu không đúng");
}

TEST_F(VaultRpc, DocumentsAndSecretsRoundTripAsBase64) {
  ASSERT_EQ(rpc("init", {{"passphrase", "một hai ba bốn"}})["result"], "unlocked");
  std::string bytes("\x00\xff\x10pdf", 6);
  Json meta{
      {"trip_id", "t1"}, {"member_id", nullptr}, {"kind", "insurance"}, {"label", "Bảo hiểm"}};
  Json added = rpc("addDoc", {{"bytes_b64", encodeBase64(bytes)}, {"meta", meta}});
  ASSERT_TRUE(added.contains("result")) << added.dump();
  std::string id = added["result"]["id"];
  EXPECT_EQ(rpc("docs", {{"member_id", nullptr}})["result"].size(), 1u);
  EXPECT_EQ(rpc("docs", {{"trip_id", "t2"}})["result"].size(), 0u);
  EXPECT_EQ(rpc("readDoc", {{"id", id}})["result"]["bytes_b64"], encodeBase64(bytes));
  EXPECT_EQ(rpc("setSecret", {{"name", "anthropic_api_key"}, {"value", "sk-1"}})["result"],
            nullptr);
  EXPECT_EQ(rpc("hasSecret", {{"name", "anthropic_api_key"}})["result"], true);
  EXPECT_EQ(rpc("hasSecret", {{"name", "other_key"}})["result"], false);
  // The stored value itself never travels back to the interface.
  EXPECT_EQ(rpc("getSecret", {{"name", "anthropic_api_key"}})["error"]["message"],
            "unknown method: getSecret");
  for (const Json& answer : {rpc("hasSecret", {{"name", "anthropic_api_key"}}),
                             rpc("setSecret", {{"name", "anthropic_api_key"}, {"value", "sk-2"}})})
    EXPECT_EQ(answer.dump().find("sk-"), std::string::npos) << answer.dump();
  EXPECT_EQ(rpc("checkSecret", {{"text", "123456"}})["result"],
            "Mã quá dễ đoán (lặp lại hoặc liên tiếp).");
  EXPECT_EQ(rpc("checkSecret", {{"text", "1234567890"}})["result"], nullptr);
  EXPECT_EQ(rpc("removeTripDocs", {{"trip_id", "t1"}})["result"], nullptr);
  EXPECT_EQ(rpc("readDoc", {{"id", id}})["error"]["message"], "Không tìm thấy tệp trong kho.");
}

TEST_F(VaultRpc, BadParametersAreRefusedByName) {
  const std::tuple<const char*, Json, const char*> cases[] = {
      {"init", Json::object(), "passphrase"},
      {"unlock", {{"passphrase", 5}}, "passphrase"},
      {"changeSecret", {{"old_passphrase", "a"}}, "new_passphrase"},
      {"addDoc", {{"bytes_b64", "@@"}, {"meta", Json::object()}}, "bytes_b64"},
      {"addDoc", {{"bytes_b64", ""}, {"meta", "x"}}, "meta"},
      {"addDoc", {{"bytes_b64", ""}, {"meta", {{"trip_id", 1}}}}, "meta.trip_id"},
      {"docs", {{"member_id", 3}}, "member_id"},
      {"readDoc", Json::object(), "id"},
      {"setSecret", {{"name", "k"}, {"value", 1}}, "value"},
      {"setSecret", {{"name", ""}, {"value", "v"}}, "name"},
      {"hasSecret", {{"name", 7}}, "name"},
      {"setAutoLockMinutes", {{"minutes", "5"}}, "minutes"},
  };
  for (const auto& [method, params, named] : cases) {
    Json answer = rpc(method, params);
    ASSERT_TRUE(answer.contains("error")) << method << " " << params.dump();
    EXPECT_NE(answer["error"]["message"].get<std::string>().find(named), std::string::npos)
        << method << ": " << answer.dump();
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "vault" / "header.json"));
}

TEST_F(VaultRpc, SettingsAndTheWipeOfAllDataReachTheVault) {
  ASSERT_TRUE(rpc("saveSettings", {{"settings", {{"autolock_minutes", 15}}}}).contains("result"));
  EXPECT_EQ(services.vault().autoLock().minutes(), 15);
  ASSERT_EQ(rpc("init", {{"passphrase", "một hai ba bốn"}})["result"], "unlocked");
  ASSERT_TRUE(rpc("wipeAllData").contains("result"));
  EXPECT_EQ(rpc("refreshState")["result"], "uninitialized");
  // The settings are back to their defaults, and so is the running vault's period.
  EXPECT_EQ(rpc("getSettings")["result"]["autolock_minutes"], 5);
  EXPECT_EQ(services.vault().autoLock().minutes(), 5);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "vault"));
}

}  // namespace
}  // namespace korvane::documents
