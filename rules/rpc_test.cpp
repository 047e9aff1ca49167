#include "rules/rpc.h"

#include <gtest/gtest.h>

#include "rules/test_fixtures.h"

namespace korvane::rules {
namespace {

using testing::fixture;
using testing::withCountry;

class RuleRpcTest : public ::testing::Test {
 protected:
  RuleRpcTest() : set(buildStore(), RuleInfo{"bundled", "2026.10.1", {}, {}, 2}) {
    registerRuleMethods(dispatcher, set);
    events.subscribe([this](const Json& event) { published.push_back(event); });
    publishRuleEvents(set, events);
  }

  static std::shared_ptr<const RuleStore> buildStore() {
    auto store = buildRuleStore(std::vector<Json>{fixture("basic"), fixture("full")}, "2026.10.1");
    return store.ok() ? *store : nullptr;
  }

  Json call(const std::string& method, Json params = Json::object()) {
    return dispatcher.handleJson(Json{{"id", 1}, {"method", method}, {"params", params}});
  }

  api::Dispatcher dispatcher;
  api::EventHub events;
  ActiveSet set;
  std::vector<Json> published;
};

TEST_F(RuleRpcTest, ServesTheActiveSet) {
  EXPECT_EQ(call("ruleInfo")["result"],
            Json::parse(R"({"source":"bundled","data_version":"2026.10.1","installed_at":null,)"
                        R"("pack_created_at":null,"adapter_count":2})"));
  Json list = call("listAdapters")["result"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["iso3"], "XKV");  // "Korvania" before "Korvania Lớn"
  EXPECT_EQ(list[1]["slug"], "korvania-full");
  EXPECT_EQ(list[1]["coverage_level"], "full");
  EXPECT_EQ(list[1]["rule_count"], 38);
  EXPECT_FALSE(list[1].contains("entry_rules"));
  Json adapter = call("getAdapter", {{"iso3", "XKF"}})["result"];
  EXPECT_EQ(adapter["country"]["name_vi"], "Korvania Lớn");
  EXPECT_EQ(adapter["fees"].size(), 4u);
  EXPECT_EQ(call("getAdapterBySlug", {{"slug", "korvania"}})["result"]["country"]["iso3"], "XKV");
  EXPECT_EQ(
      call("getRule", {{"rule_id", "XKF.arrival.card"}})["result"]["arrival_form"]["mandatory"],
      true);
  EXPECT_EQ(call("getSource", {{"source_id", "XKF.vac"}})["result"]["tier"], "B");
  for (auto [method, param] : {std::pair{"getAdapter", "iso3"},
                               {"getAdapterBySlug", "slug"},
                               {"getRule", "rule_id"},
                               {"getSource", "source_id"}}) {
    EXPECT_EQ(call(method, {{param, "VNM"}})["result"], nullptr) << method;
    Json bad = call(method, {{param, 3}});
    EXPECT_TRUE(bad.contains("error")) << method;
    EXPECT_TRUE(call(method, Json::array()).contains("error")) << method;
  }
}

TEST_F(RuleRpcTest, VocabularyCarriesLabelsAndAttributes) {
  Json v = call("vocabulary")["result"];
  ASSERT_EQ(v["customs_items"].size(), 24u);
  std::vector<std::string> medicines;
  for (const Json& item : v["customs_items"])
    if (item["medicine"] == true) medicines.push_back(item["value"]);
  EXPECT_EQ(medicines, (std::vector<std::string>{
                           "prescription_medicine", "pseudoephedrine", "codeine", "adhd_stimulant",
                           "sleeping_pills_benzodiazepine", "strong_painkiller_opioid",
                           "cbd_cannabis", "injectable_medicine"}));
  EXPECT_EQ(v["customs_items"][4]["label_vi"], "Thuốc lá nung nóng (IQOS…)");
  EXPECT_EQ(v["customs_statuses"][0],
            Json::parse(R"({"value":"prohibited","label_vi":"Cấm","tone":"danger","order":0})"));
  EXPECT_EQ(v["review_statuses"][4]["rank"], 0);
  EXPECT_EQ(v["review_statuses"][3]["label_vi"], "Chưa xác minh");
  EXPECT_EQ(v["held_documents"].size(), 21u);
  EXPECT_EQ(v["held_documents"][20]["value"], "APEC_CARD");
  EXPECT_EQ(v["tiers"][1]["label_vi"], "Đơn vị được ủy quyền (VAC/nhà cung cấp chính thức)");
  EXPECT_EQ(
      v["rule_types"][0],
      Json::parse(R"({"value":"entry_restriction","default_priority":"P0","high_impact":true})"));
  int light = 0;
  for (const Json& kind : v["visa_kinds"]) light += kind["light_entry"] == true;
  EXPECT_EQ(light, 4);
  EXPECT_EQ(v["regions"][7]["label_vi"], "Trung Á & Kavkaz");
}

TEST_F(RuleRpcTest, EveryReplacementPublishesTheRulesEvent) {
  auto pack = buildRuleStore(
      std::vector<Json>{withCountry(fixture("basic"), "JPN", "japan", "Nhật Bản")}, "2026.11.0");
  ASSERT_TRUE(pack.ok());
  RuleInfo info{"pack", "2026.11.0", "2026-11-02T08:00:00.000Z", "2026-11-01T00:00:00Z", 1};
  ASSERT_TRUE(set.replaceActiveSet(*pack, info).ok());
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0], (Json{{"event", "rules"}, {"info", info.toJson()}}));
  EXPECT_EQ(call("ruleInfo")["result"]["source"], "pack");
  EXPECT_EQ(call("getAdapter", {{"iso3", "XKF"}})["result"], nullptr);
  EXPECT_EQ(call("listAdapters")["result"][0]["iso3"], "JPN");
}

}  // namespace
}  // namespace korvane::rules
