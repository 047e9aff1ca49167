/*
 * Drives the advisor RPC methods through the dispatcher's JSON entry point against a one-rule
 * store. The fixture registers the methods on a store holding a single XKV visa rule: visa
 * required, e-visa type, 30-day stay. One test chains buildFacts into checkGrounding and checks
 * the other two methods. The other feeds malformed params and checks each error message.
 */
#include "advisor/facts_rpc.h"

#include <gtest/gtest.h>

#include "engine/test_adapters.h"

namespace korvane::advisor {
namespace {

using namespace engine::testing;

class AdvisorFactsRpcTest : public ::testing::Test {
 protected:
  // Both members are built before the body runs, so the active set exists when the methods capture
  // it.
  AdvisorFactsRpcTest() : set(buildStore(), rules::RuleInfo{"bundled", "test", {}, {}, 1}) {
    registerAdvisorFactMethods(dispatcher, set);
  }
  static std::shared_ptr<const rules::RuleStore> buildStore() {
    Sections s;
    s.entry_rules = {
        visaJson("visa", {{"visa_required", true}, {"visa_type", "evisa"}, {"max_stay_days", 30}})};
    auto store = storeOf({adapterWith(s)});
    // A failed build yields a null store instead of stopping the fixture.
    return store ? *store : nullptr;
  }
  Json call(const std::string& method, Json params) {
    return dispatcher.handleJson(Json{{"id", 1}, {"method", method}, {"params", params}});
  }
  api::Dispatcher dispatcher;
  rules::ActiveSet set;
};

const Json kProfile = {
    {"passport_country", "VNM"}, {"destination_country", "XKV"}, {"travel_date", "2026-11-01"}};

TEST_F(AdvisorFactsRpcTest, FactsExplanationAndCheck) {
  // A fixed now keeps the assessment independent of today's date.
  Json facts = call("buildFacts", {{"profile", kProfile}, {"now", "2026-10-01T00:00:00Z"}});
  ASSERT_TRUE(facts.contains("result")) << facts.dump();
  EXPECT_EQ(facts["result"]["facts"][0]["id"], "XKV.visa");
  EXPECT_EQ(facts["result"]["overall"][0]["status"], "visa_required");

  Json text = call("deterministicAnswer", {{"profile", kProfile}});
  ASSERT_TRUE(text["result"].is_string()) << text.dump();
  EXPECT_NE(text["result"].get<std::string>().find("[XKV.visa]"), std::string::npos);

  // 30 is allowed through max_stay_days while 45 appears in no fact, so exactly one violation is
  // expected.
  Json check = call("checkGrounding", {{"text", "Lưu trú 30 ngày [XKV.visa], không phải 45 ngày."},
                                       {"facts", facts["result"]}});
  ASSERT_TRUE(check.contains("result")) << check.dump();
  EXPECT_EQ(check["result"]["ok"], false);
  EXPECT_EQ(check["result"]["violations"].size(), 1u);

  // A passport-number-like code is expected to be flagged as sensitive.
  EXPECT_EQ(call("looksSensitive", {{"text", "C1234567"}})["result"], true);
}

TEST_F(AdvisorFactsRpcTest, MalformedParamsAreClearErrors) {
  struct Case {
    const char* method;
    Json params;
    const char* says;
  };
  // Each case expects an error whose message contains says; an empty says only requires that some
  // error occurs.
  for (const Case& c : std::vector<Case>{
           {"buildFacts", Json::object(), "missing profile"},
           {"buildFacts", {{"profile", kProfile}, {"now", "yesterday"}}, "now"},
           {"deterministicAnswer", Json::array(), "params must be an object"},
           {"deterministicAnswer", {{"profile", {{"passport_country", 7}}}}, ""},
           {"checkGrounding", {{"facts", Json::object()}}, "text must be text"},
           {"checkGrounding", {{"text", "x"}}, "missing facts"},
           {"checkGrounding", {{"text", "x"}, {"facts", {{"facts", 3}}}}, "facts"},
           {"looksSensitive", {{"text", 42}}, "text must be text"},
       }) {
    Json answer = call(c.method, c.params);
    ASSERT_TRUE(answer.contains("error")) << c.method << " " << answer.dump();
    EXPECT_NE(answer["error"]["message"].get<std::string>().find(c.says), std::string::npos)
        << c.method << " " << answer.dump();
  }
}

}  // namespace
}  // namespace korvane::advisor
