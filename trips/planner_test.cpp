/*
 * Tests the planner's pure functions, its cache and its RPC methods against small in-memory rule
 * stores built from fixture adapters. The helpers build budget JSON, two entry setups (visa-free
 * for 30 days, or a sticker visa through a "vac" route with an 80 USD fee and at least 5 working
 * days) and adapters with an optional budget and interests. The fixed instant kOctober anchors
 * evaluation dates and the worked costs. The RPC fixture registers the methods over an ActiveSet
 * that wraps a two-adapter store and calls them through the dispatcher's JSON entry point.
 */
#include "trips/planner.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "engine/test_adapters.h"
#include "trips/planner_rpc.h"

namespace korvane::trips {
namespace {

namespace et = engine::testing;

// A day before the 15th: months from 10 on stay in this year, and earlier months move to the next
// year.
const Instant kOctober = *parseTimestamp("2026-10-08T09:30:00.000Z");

Json budget(double accommodation, double food, double flight_low, double flight_high,
            double connectivity_week) {
  // One level is shared by all four styles, so only the flight differs between them; local
  // transport 20 and attractions 25 are fixed.
  Json level = {{"accommodation", accommodation},
                {"food", food},
                {"local_transport", 20},
                {"attractions", 25}};
  return {{"as_of", "2026-09-01"},
          {"currency", "USD"},
          {"saving", level},
          {"balanced", level},
          {"comfort", level},
          {"premium", level},
          {"flight_roundtrip_from_vn", {{"low", flight_low}, {"high", flight_high}}},
          {"connectivity_week", connectivity_week}};
}

// The worked example of the budget estimator: balanced 100 + 45 + 20 + 25 a day, flights
// 300–800, 12 USD of connectivity a week.
Json exampleBudget() {
  // Worked balanced week: a flight of 550 (the middle of 300 and 800) + 6 nights × 100 + 7 days ×
  // (45 + 20 + 25) = 630 + one eSIM week of 12 = 1792.
  return budget(100, 45, 300, 800, 12);
}

et::Sections visaFree() {
  et::Sections s;
  // The empty route_keys give no application route, so the comparison's processing cell falls
  // through to "Không cần".
  s.entry_rules = {et::visaJson("visa.free", {{"visa_required", false},
                                              {"visa_type", "visa_free"},
                                              {"max_stay_days", 30},
                                              {"route_keys", Json::array()}})};
  return s;
}

et::Sections stickerVisa() {
  et::Sections s;
  s.entry_rules = {et::visaJson("visa.sticker", {{"visa_required", true},
                                                 {"visa_type", "sticker_visa"},
                                                 {"max_stay_days", 15},
                                                 {"route_keys", {"vac"}}})};
  s.application_routes = {et::routeJson(
      "vac", {{"processing", {{"min_days", 5}, {"max_days", nullptr}, {"unit", "working"}}}})};
  // The official fee of 80 USD, tied to the "vac" route, is added to the trip costs in the tests.
  s.fees = {et::feeJson("vac", {{"route_key", "vac"}, {"amount", 80}, {"currency", "USD"}})};
  return s;
}

Json adapter(const et::Sections& s, const std::string& iso3, const std::string& name,
             Json budget_ranges = nullptr, Json interests = {"culture", "food"}) {
  // By default the adapter has no budget (null) and the interests culture and food.
  Json doc = et::adapterWith(s, iso3, name);
  doc["travel_knowledge"]["budget_ranges"] = std::move(budget_ranges);
  doc["travel_knowledge"]["interests"] = std::move(interests);
  return doc;
}

std::shared_ptr<const rules::RuleStore> storeOf(std::vector<Json> documents) {
  auto store = et::storeOf(std::move(documents));
  // A store that fails to build records a test failure and yields nullptr.
  if (!store) ADD_FAILURE() << store.error().message;
  return store ? *store : nullptr;
}

const PlannerResult& resultFor(const PlannerRun& run, const std::string& iso3) {
  for (const auto& result : run.results)
    if (result.adapter->country.iso3 == iso3) return result;
  // Throwing fails the calling test with the missing code named.
  throw std::runtime_error("no result for " + iso3);
}

std::vector<std::string> order(const PlannerRun& run) {
  std::vector<std::string> codes;
  for (const auto& result : run.results) codes.push_back(result.adapter->country.iso3);
  return codes;
}

TEST(PlannerTest, EvaluationDateIsTheFifteenthOfTheNextSuchMonth) {
  EXPECT_EQ(evaluationDate(3, kOctober), "2027-03-15");
  EXPECT_EQ(evaluationDate(9, kOctober), "2027-09-15");
  // The current month counts as not yet passed, so month 10 stays in this year.
  EXPECT_EQ(evaluationDate(10, kOctober), "2026-10-15");
  EXPECT_EQ(evaluationDate(12, kOctober), "2026-12-15");
  // The last millisecond of a year still moves month 1 into the next year.
  EXPECT_EQ(evaluationDate(1, *parseTimestamp("2026-12-31T23:59:59.999Z")), "2027-01-15");
}

TEST(PlannerTest, TripCostPerPersonFollowsTheStyleAndDays) {
  auto store = storeOf({adapter({}, "XAA", "An", exampleBudget()), adapter({}, "XBB", "Bình")});
  const rules::Adapter& example = *store->getAdapter("XAA");
  struct Case {
    int days;
    rules::CostStyle style;
    double fees;
    double expected;
  } cases[] = {
      {7, rules::CostStyle::kBalanced, 0, 1792},     // 550 + 6 × 100 + 7 × 90 + 12
      {7, rules::CostStyle::kSaving, 0, 1542},       // cheapest flight 300
      {7, rules::CostStyle::kPremium, 0, 2522},      // 800 × 1.6
      {1, rules::CostStyle::kBalanced, 0, 752},      // one night even for a day trip
      {8, rules::CostStyle::kBalanced, 40.4, 2034},  // two weeks of eSIM, fees added, rounded
  };
  // The eight-day case: 550 + 7 × 100 + 8 × 90 + 2 × 12 + 40.4 = 2034.4, rounded to 2034; the
  // one-day case: 550 + 100 + 90 + 12 = 752.
  for (const auto& c : cases)
    EXPECT_EQ(tripCostPerPerson(example, c.days, c.style, c.fees), c.expected) << c.days;
  // An adapter without budget_ranges gives no estimate at all.
  EXPECT_EQ(tripCostPerPerson(*store->getAdapter("XBB"), 7, rules::CostStyle::kBalanced, 0),
            std::nullopt);
}

TEST(PlannerTest, ReasonsAndFailsFollowTheFilters) {
  // 600 flight + 6 nights × 50 = 900 USD = 23,670,000 VND for seven days.
  Json nine_hundred = budget(50, 0, 500, 700, 0);
  // Only the balanced level is zeroed, which leaves 50 a night and nothing else per day: 600 + 6 ×
  // 50 = 900. The expected 23,670,000 VND implies 26,300 VND per USD.
  nine_hundred["balanced"]["local_transport"] = 0;
  nine_hundred["balanced"]["attractions"] = 0;
  // XBB has only the beach interest and a sticker visa; XCC has no budget.
  auto store = storeOf({adapter(visaFree(), "XAA", "An", nine_hundred),
                        adapter(stickerVisa(), "XBB", "Bình", exampleBudget(), {"beach"}),
                        adapter(visaFree(), "XCC", "Cúc")});
  PlannerFilters filters;
  filters.month = 12;
  // 20,000,000 VND is below XAA's 23,670,000, so XAA fails on budget alone.
  filters.budget_vnd = 20'000'000;
  // Food matches XAA's culture and food interests and snow matches nothing, which gives "1/2".
  filters.interests = {rules::Interest::kFood, rules::Interest::kSnow};
  PlannerRun run = planDestinations(filters, *store, kOctober);
  EXPECT_EQ(run.evaluation_date, "2026-12-15");

  const PlannerResult& costly = resultFor(run, "XAA");
  EXPECT_EQ(costly.est_cost_usd, 900);
  EXPECT_EQ(costly.est_cost_vnd, 23'670'000);
  EXPECT_EQ(costly.fails_vi, std::vector<std::string>{"Vượt ngân sách ước tính"});
  EXPECT_EQ(costly.reasons_vi,
            (std::vector<std::string>{"Miễn visa (có thể cần khai báo nhập cảnh online)",
                                      "Khớp 1/2 sở thích", "Đúng mùa đẹp"}));
  EXPECT_FALSE(costly.matches);

  // A basic guide has no cost to compare: it keeps its reason and never fails the budget.
  const PlannerResult& basic = resultFor(run, "XCC");
  EXPECT_EQ(basic.est_cost_usd, std::nullopt);
  // The second reason, after the visa reason, replaces the budget check when there is no cost.
  EXPECT_EQ(basic.reasons_vi[1], "Chưa có dữ liệu chi phí để so ngân sách");
  EXPECT_TRUE(basic.matches);

  const PlannerResult& visa = resultFor(run, "XBB");
  // A sticker visa through an application route rates complexity 3, labelled "trung bình".
  EXPECT_EQ(visa.complexity, 3);
  EXPECT_EQ(visa.est_cost_usd, 1792 + 80);  // the official fee joins the cost
  EXPECT_EQ(visa.fails_vi,
            (std::vector<std::string>{"Vượt ngân sách ước tính", "Không khớp sở thích đã chọn"}));
  ASSERT_TRUE(visa.climate);
  // The maximum temperature comes from the fixture adapter's climate for month 12.
  EXPECT_EQ(visa.climate->max, 28);
  EXPECT_EQ(visa.flight_hours, std::nullopt);  // the fixture gives no hours from SGN

  // XCC matches and comes first; XAA has one fail and XBB two.
  EXPECT_EQ(order(run), (std::vector<std::string>{"XCC", "XAA", "XBB"}));
}

TEST(PlannerTest, MaxComplexityOneLetsOnlyVisaFreeMatch) {
  // An adapter with no entry rules at all, so there is no structured visa data.
  et::Sections no_rule;
  auto store = storeOf({adapter(no_rule, "XAA", "An"), adapter(stickerVisa(), "XBB", "Bình"),
                        adapter(visaFree(), "XCC", "Cúc")});
  PlannerFilters filters;
  filters.month = 3;
  // Level 1 lets only the visa-free adapter through; a sticker visa is level 3.
  filters.max_complexity = 1;
  PlannerRun run = planDestinations(filters, *store, kOctober);
  EXPECT_EQ(run.evaluation_date, "2027-03-15");
  EXPECT_TRUE(resultFor(run, "XCC").matches);
  EXPECT_EQ(resultFor(run, "XBB").fails_vi, std::vector<std::string>{"Thủ tục visa: trung bình"});
  EXPECT_EQ(resultFor(run, "XAA").fails_vi,
            std::vector<std::string>{"Chưa có dữ liệu visa có cấu trúc cho hộ chiếu này"});
  // One fail each: the destination without structured data goes after the one with a visa,
  // although it comes first in the store.
  EXPECT_EQ(order(run), (std::vector<std::string>{"XCC", "XBB", "XAA"}));
}

TEST(PlannerTest, CacheAnswersRepeatsAndFollowsStoreAndDate) {
  auto first = storeOf({adapter(visaFree(), "XAA", "An")});
  // Two stores with the same content: the cache tells stores apart by identity, not by content.
  auto second = storeOf({adapter(visaFree(), "XAA", "An")});
  DestinationPlanner planner;
  PlannerFilters filters;
  filters.month = 10;
  auto run = planner.plan(filters, first, kOctober);
  // A repeated request returns the same shared_ptr, not merely an equal run.
  EXPECT_EQ(planner.plan(filters, first, kOctober), run);
  filters.days = 8;
  auto longer = planner.plan(filters, first, kOctober);
  EXPECT_NE(longer, run);
  filters.days = 7;
  // The seven-day entry is still among the eight cached entries, so it comes back unchanged.
  EXPECT_EQ(planner.plan(filters, first, kOctober), run);
  // November: month 10 is now a year away.
  auto next_year = planner.plan(filters, first, *parseTimestamp("2026-11-01T00:00:00.000Z"));
  // The evaluation date is part of the key, so a later `now` makes a new run.
  EXPECT_EQ(next_year->evaluation_date, "2027-10-15");
  // Switching store drops the old store's entries; the new run keeps the second store alive.
  auto other = planner.plan(filters, second, kOctober);
  EXPECT_NE(other, run);
  EXPECT_EQ(other->store, second);
}

TEST(PlannerTest, FiltersRefuseMalformedMembers) {
  // Each input breaks exactly one rule, from a non-object and a missing month to a lowercase code
  // and a four-letter origin.
  const Json bad[] = {
      Json::array(),
      Json::object(),  // month is required
      {{"month", 13}},
      {{"month", 2.5}},
      {{"month", "3"}},
      {{"month", 3}, {"days", 0}},
      {{"month", 3}, {"budget_profile", "luxury"}},
      {{"month", 3}, {"max_complexity", 5}},
      {{"month", 3}, {"interests", {"food", "golf"}}},
      {{"month", 3}, {"interests", "food"}},
      {{"month", 3}, {"budget_vnd", -1}},
      {{"month", 3}, {"passport_country", "vnm"}},
      {{"month", 3}, {"origin", "SGNX"}},
  };
  for (const Json& filters : bad) {
    auto parsed = plannerFiltersFromJson(filters);
    ASSERT_FALSE(parsed) << filters.dump();
    EXPECT_EQ(parsed.error().code, "bad_params");
  }
  auto parsed = plannerFiltersFromJson(
      {{"month", 3}, {"interests", {"food", "food", "beach"}}, {"budget_vnd", nullptr}});
  ASSERT_TRUE(parsed) << parsed.error().message;
  // Duplicate interests collapse while keeping their first order, and a null budget_vnd means no
  // budget.
  EXPECT_EQ(parsed->interests, (std::vector{rules::Interest::kFood, rules::Interest::kBeach}));
  EXPECT_EQ(parsed->days, 7);
  EXPECT_EQ(parsed->budget_vnd, std::nullopt);
}

TEST(PlannerTest, ComparisonRowsAreReadyTexts) {
  et::Sections free = visaFree();
  // An arrival form that is not mandatory is still listed in the arrival row.
  free.arrival_forms = {et::rule("arrival.card", "arrival_card",
                                 {{"arrival_form",
                                   {{"name", "Thẻ nhập cảnh điện tử"},
                                    {"official_url", "https://immigration.example.org/card"},
                                    {"mandatory", false}}}})};
  Json free_doc = adapter(free, "XAA", "An", exampleBudget());
  free_doc["travel_knowledge"]["flight_hours_from"] = {{"HAN", 4.5}};
  auto store = storeOf({free_doc, adapter(stickerVisa(), "XBB", "Bình")});
  ComparisonOptions options;
  options.month = 3;
  // JPN is not installed and is skipped; XBB and XAA keep the given order.
  Comparison table = compareDestinations({"XBB", "JPN", "XAA"}, *store, options, kOctober);
  EXPECT_EQ(table.evaluation_date, "2027-03-15");
  ASSERT_EQ(table.columns.size(), 2u);  // JPN is not installed here
  std::map<std::string, std::vector<std::string>> rows;
  std::vector<std::string> keys;
  for (const auto& row : table.rows) {
    rows[row.key] = row.values;
    keys.push_back(row.key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"status", "complexity", "stay", "fee", "processing",
                                            "arrival", "cost", "daily", "flight", "climate", "best",
                                            "currency", "plug", "language"}));
  using V = std::vector<std::string>;
  // The values follow the column order: XBB (sticker visa) first, then XAA (visa-free).
  EXPECT_EQ(rows["status"], (V{"Cần visa", "Miễn visa"}));
  EXPECT_EQ(rows["complexity"], (V{"Trung bình", "Rất dễ"}));
  EXPECT_EQ(rows["stay"], (V{"15 ngày", "30 ngày"}));
  EXPECT_EQ(rows["fee"], (V{"80\u00a0US$", "Miễn phí"}));
  EXPECT_EQ(rows["processing"], (V{"5–? ngày làm việc", "Không cần"}));
  EXPECT_EQ(rows["arrival"], (V{"Không", "Thẻ nhập cảnh điện tử"}));
  // XBB has no budget, so both budget cells read "Chưa có dữ liệu".
  EXPECT_EQ(rows["cost"][0], "Chưa có dữ liệu");
  EXPECT_EQ(rows["daily"][0], "Chưa có dữ liệu");
  EXPECT_EQ(rows["flight"][1], "4.5h / ?h");
  EXPECT_EQ(rows["climate"][1], "18–31°C");
  EXPECT_EQ(rows["best"][1], "T11, T12, T1, T2");
  EXPECT_EQ(table.rows[6].label_vi, "Ước tính 7 ngày/người (cân bằng)");
  EXPECT_EQ(table.rows[9].label_vi, "Thời tiết tháng 3");
}

class PlannerRpcTest : public ::testing::Test {
 protected:
  PlannerRpcTest()
      : set(storeOf({adapter(visaFree(), "XAA", "An", exampleBudget()),
                     adapter(stickerVisa(), "XBB", "Bình")}),
            rules::RuleInfo{"bundled", "test", {}, {}, 2}) {
    // The registration keeps `set` by reference; both members live as long as the fixture.
    registerPlannerMethods(dispatcher, set);
  }
  Json call(const std::string& method, Json params) {
    // The dispatcher answers with a JSON object that holds either "result" or "error".
    return dispatcher.handleJson(Json{{"id", 1}, {"method", method}, {"params", params}});
  }
  api::Dispatcher dispatcher;
  rules::ActiveSet set;
};

TEST_F(PlannerRpcTest, AnswersWithTheEvaluationDateAndReadyTexts) {
  // 1792 USD at 26,300 VND per USD is about 47,100,000 VND, under the 60,000,000 budget, so XAA
  // matches and comes first.
  Json plan = call("planDestinations", {{"filters", {{"month", 3}, {"budget_vnd", 60'000'000}}},
                                        {"now", "2026-10-08T00:00:00.000Z"}});
  ASSERT_EQ(plan["result"].size(), 2u) << plan.dump();
  EXPECT_EQ(plan["result"][0]["destination"]["iso3"], "XAA");
  EXPECT_EQ(plan["result"][0]["evaluation_date"], "2027-03-15");
  EXPECT_EQ(plan["result"][0]["est_cost_usd"], 1792);
  EXPECT_EQ(plan["result"][0]["climate"], Json({{"min", 18}, {"max", 31}, {"rain", "low"}}));
  EXPECT_EQ(plan["result"][1]["est_cost_usd"], nullptr);
  EXPECT_EQ(plan["result"][1]["overall"], "visa_required");

  Json compare =
      call("compareDestinations",
           {{"codes", {"XAA"}}, {"month", 3}, {"days", 7}, {"now", "2026-10-08T00:00:00.000Z"}});
  ASSERT_TRUE(compare.contains("result")) << compare.dump();
  // Row 6 is the balanced seven-day cost and row 7 the daily 100 + 45 + 20 + 25 = 190.
  EXPECT_EQ(compare["result"]["rows"][6]["values"], Json({"$1,792"}));
  EXPECT_EQ(compare["result"]["rows"][7]["values"], Json({"$190"}));

  Json levels = call("difficultyLevels", Json::object());
  ASSERT_EQ(levels["result"].size(), 4u);
  // Index 3 is level 4.
  EXPECT_EQ(levels["result"][3]["label_vi"], "Phức tạp");
}

TEST_F(PlannerRpcTest, MalformedParamsAreClearErrors) {
  // The cases: missing filters, month 0, an unreadable `now`, missing codes, a lowercase code,
  // negative days, and 21 codes, one more than the limit.
  const std::pair<std::string, Json> cases[] = {
      {"planDestinations", Json::object()},
      {"planDestinations", {{"filters", {{"month", 0}}}}},
      {"planDestinations", {{"filters", {{"month", 3}}}, {"now", "yesterday"}}},
      {"compareDestinations", {{"month", 3}}},
      {"compareDestinations", {{"codes", {"jpn"}}, {"month", 3}}},
      {"compareDestinations", {{"codes", Json::array()}, {"month", 3}, {"days", -2}}},
      {"compareDestinations", {{"codes", Json(std::vector<std::string>(21, "JPN"))}, {"month", 3}}},
  };
  for (const auto& [method, params] : cases) {
    Json answer = call(method, params);
    ASSERT_TRUE(answer.contains("error")) << method << " " << params.dump();
    // Every refusal carries a message that is not empty.
    EXPECT_FALSE(answer["error"]["message"].get<std::string>().empty());
  }
}

}  // namespace
}  // namespace korvane::trips
