#include "store/rpc.h"

#include <gtest/gtest.h>

#include "api/register.h"
#include "tests/temp_dir.h"

namespace korvane::store {
namespace {

class StoreRpc : public ::testing::Test {
 protected:
  StoreRpc() : services(host::fixedDataLocation(dir.path()), events) {
    services.registerAll(dispatcher);
    // Other subsystems publish their own events (the vault's state, ...); only "changes" count.
    events.subscribe([this](const Json& event) {
      if (event.value("event", "") == "changes") seen.push_back(event);
    });
  }

  Json rpc(const std::string& method, Json params = Json::object()) {
    return dispatcher.handleJson(
        Json{{"id", 1}, {"method", method}, {"params", std::move(params)}});
  }
  static std::string errorOf(const Json& answer) {
    return answer.contains("error") ? answer["error"]["message"].get<std::string>() : "";
  }
  // Runs a call that must succeed; returns its result and how many "changes" it published.
  std::pair<Json, std::size_t> ok(const std::string& method, Json params = Json::object()) {
    std::size_t before = seen.size();
    Json answer = rpc(method, std::move(params));
    EXPECT_EQ(errorOf(answer), "") << method;
    return {answer.value("result", Json()), seen.size() - before};
  }

  testing::TempDir dir;
  api::EventHub events;
  api::Dispatcher dispatcher;
  api::CoreServices services;
  std::vector<Json> seen;
};

TEST_F(StoreRpc, BadParametersAreRefusedClearlyAndNothingIsStored) {
  const std::pair<std::string, Json> calls[] = {
      {"putRecord", {{"table", "nope"}, {"record", {{"id", "x"}}}}},
      {"putRecord", {{"table", "schema_meta"}, {"record", {{"id", "x"}}}}},
      {"putRecord", {{"table", 3}, {"record", {{"id", "x"}}}}},
      {"putRecord", {{"table", "trips"}, {"record", Json::array({1})}}},
      {"putRecord", {{"table", "trips"}, {"record", "x"}}},
      {"putRecord", {{"table", "trips"}, {"record", {{"id", 5}}}}},
      {"putRecord", {{"table", "trips"}}},
      {"removeRecord", {{"table", "trips; DROP TABLE trips"}, {"id", "x"}}},
      {"removeRecord", {{"table", "trips"}, {"id", 5}}},
      {"saveSettings", {{"settings", "local"}}},
      {"saveSettings", {{"settings", {{"autolock_minutes", "never"}}}}},
      {"setMark", {{"trip_id", "t"}, {"member_id", "m"}, {"key", "k"}}},
      {"addAlertIfNew", {{"alert", {{"trip_id", "t"}}}}},
      {"listMembers", {{"trip_id", 5}}},
  };
  const std::string expected[] = {
      "unknown table: nope",
      "unknown table: schema_meta",
      "invalid params: \"table\" must be a string",
      "invalid params: \"record\" must be a JSON object",
      "invalid params: \"record\" must be a JSON object",
      "record id must be a non-empty string",
      "invalid params: \"record\" must be a JSON object",
      "unknown table: trips; DROP TABLE trips",
      "invalid params: \"id\" must be a string",
      "invalid params: \"settings\" must be a JSON object",
      "invalid settings: \"autolock_minutes\" must be a number",
      "invalid params: \"done\" must be a boolean",
      "alert key must be a non-empty string",
      "invalid params: \"trip_id\" must be a string",
  };
  for (std::size_t i = 0; i < std::size(calls); ++i) {
    EXPECT_EQ(errorOf(rpc(calls[i].first, calls[i].second)), expected[i]) << calls[i].second.dump();
  }
  EXPECT_TRUE(seen.empty());
  auto all = services.recordStore().exportAll();
  ASSERT_TRUE(all.ok());
  for (const auto& [table, records] : all->items()) EXPECT_TRUE(records.empty()) << table;
  EXPECT_TRUE(services.recordStore().list(Table::kSettings)->empty());
}

TEST_F(StoreRpc, EveryWritePublishesOneChangesEventAndReadsNone) {
  EXPECT_EQ(ok("getSettings").second, 0u);
  auto [settings, saved_events] = ok("saveSettings", {{"settings", {{"ai_mode", "local"}}}});
  EXPECT_EQ(settings["ai_mode"], "local");
  EXPECT_EQ(saved_events, 1u);
  EXPECT_EQ(seen.back(), Json({{"event", "changes"}}));

  Json member{{"id", "m1"}, {"trip_id", "t1"}, {"display_name", "Lan"}, {"relation", "self"}};
  EXPECT_EQ(ok("putRecord", {{"table", "members"}, {"record", member}}).second, 1u);
  auto [members, list_events] = ok("listMembers", {{"trip_id", "t1"}});
  EXPECT_EQ(members, Json::array({member}));
  EXPECT_EQ(list_events, 0u);
  EXPECT_EQ(
      ok("setMark", {{"trip_id", "t1"}, {"member_id", "m1"}, {"key", "k"}, {"done", true}}).second,
      1u);
  EXPECT_EQ(ok("listMarks", {{"trip_id", "t1"}}).first.size(), 1u);

  Json alert{{"alert", {{"trip_id", "t1"}, {"key", "t1:k"}}}};
  auto first = ok("addAlertIfNew", alert);
  auto second = ok("addAlertIfNew", alert);
  EXPECT_EQ(first, std::make_pair(Json(true), std::size_t{1}));
  EXPECT_EQ(second, std::make_pair(Json(false), std::size_t{0}));
  EXPECT_EQ(ok("listAlerts").first.size(), 1u);

  auto [exported, export_events] = ok("exportAllData");
  EXPECT_EQ(export_events, 0u);
  Json file = Json::parse(exported["text"].get<std::string>());
  EXPECT_EQ(file["tables"]["members"], Json::array({member}));
  EXPECT_EQ(file["data_version"], services.rules().info().data_version);  // the active rule data
  EXPECT_NE(file["data_version"], "");
  EXPECT_EQ(exported["file_name"].get<std::string>().rfind("korvane-export-", 0), 0u);

  EXPECT_EQ(ok("removeRecord", {{"table", "members"}, {"id", "m1"}}).second, 1u);
  EXPECT_EQ(ok("notifyChanges").second, 1u);
  EXPECT_EQ(ok("wipeAllData").second, 1u);
  EXPECT_EQ(ok("getSettings").first["ai_mode"], "off");
  EXPECT_EQ(ok("listAlerts").first, Json::array());
}

}  // namespace
}  // namespace korvane::store
