#include "engine/rpc.h"

#include <gtest/gtest.h>

#include "engine/test_adapters.h"

namespace korvane::engine {
namespace {

using namespace testing;

class EngineRpcTest : public ::testing::Test {
 protected:
  EngineRpcTest() : set(buildStore(), rules::RuleInfo{"bundled", "test", {}, {}, 1}) {
    registerEngineMethods(dispatcher, set);
  }
  static std::shared_ptr<const rules::RuleStore> buildStore() {
    Sections s;
    s.entry_rules = {visaJson(
        "visa", {{"visa_required", false}, {"visa_type", "visa_free"}, {"max_stay_days", 30}})};
    auto store = storeOf({adapterWith(s)});
    return store ? *store : nullptr;
  }
  Json call(Json params) {
    return dispatcher.handleJson(Json{{"id", 1}, {"method", "assessTrip"}, {"params", params}});
  }
  api::Dispatcher dispatcher;
  rules::ActiveSet set;
};

TEST_F(EngineRpcTest, AssessesWithTheActiveSet) {
  Json answer = call({{"profile", {{"passport_country", "VNM"}, {"destination_country", "XKV"}}},
                      {"now", "2026-10-08T01:02:03.004Z"}});
  ASSERT_TRUE(answer.contains("result")) << answer.dump();
  EXPECT_EQ(answer["result"]["evaluated_at"], "2026-10-08T01:02:03.004Z");
  EXPECT_EQ(answer["result"]["date_basis"], "today");
  EXPECT_EQ(answer["result"]["destinations"][0]["headline_vi"],
            "Miễn visa vào Korvania — tối đa 30 ngày");
}

TEST_F(EngineRpcTest, BadInputIsAClearError) {
  const Json cases[] = {
      Json(),
      Json::array(),
      Json::object(),
      {{"profile", nullptr}},
      {{"profile", "VNM"}},
      {{"profile", {{"passport_country", "VNM"}}}},
      {{"profile", {{"passport_country", "VNM"}, {"destination_country", "XKV"}, {"age", 1e300}}}},
      {{"profile", {{"passport_country", "VNM"}, {"destination_country", "XKV"}}}, {"now", 5}},
      {{"profile", {{"passport_country", "VNM"}, {"destination_country", "XKV"}}},
       {"now", "yesterday"}},
  };
  for (const auto& params : cases) {
    Json answer = call(params);
    ASSERT_TRUE(answer.contains("error")) << params.dump();
    EXPECT_FALSE(answer["error"]["message"].get<std::string>().empty());
  }
}

TEST_F(EngineRpcTest, ReferencePagesAnswerFromTheActiveSet) {
  auto call_method = [&](const char* method, Json params) {
    return dispatcher.handleJson(Json{{"id", 1}, {"method", method}, {"params", params}});
  };
  Json cards = call_method("countryCards", Json::object());
  ASSERT_EQ(cards["result"].size(), 1u) << cards.dump();
  EXPECT_EQ(cards["result"][0]["iso3"], "XKV");
  EXPECT_EQ(cards["result"][0]["overall"]["verdict"], "visa_free");
  Json history = call_method("ruleHistory", {{"rule_id", "XKV.visa"}});
  EXPECT_EQ(history["result"]["versions"].size(), 1u) << history.dump();
  EXPECT_EQ(call_method("ruleHistory", {{"rule_id", "XKV.none"}})["result"], nullptr);
  for (const Json& bad : {Json::object(), Json{{"rule_id", 5}}})
    EXPECT_TRUE(call_method("ruleHistory", bad).contains("error")) << bad.dump();
}

}  // namespace
}  // namespace korvane::engine
