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

}  // namespace
}  // namespace korvane::engine
