/*
 * Checks the budget estimator at three levels. The first is estimateBudget on adapters built from
 * test documents (a worked example, fee bases from assessments, age bands, basic guides). The
 * second is the trip helpers budgetGroupOf, trackingTotals and bookingsTotalVnd, and the third is
 * the shipped built-in guides. Fee tests follow the trip's own sequence: validate a profile,
 * assessTrip, build an engine::Context with a source lookup, call billedFees, then hand the
 * FeeBasis to estimateBudget. The BudgetTrip fixture drives the RPC methods through a Dispatcher
 * over a record store in a temporary folder, counting repository change notifications to show
 * which calls write.
 */
#include "trips/budget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "api/dispatcher.h"
#include "engine/assess.h"
#include "engine/test_adapters.h"
#include "rules/built_in.h"
#include "tests/temp_dir.h"
#include "trips/budget_rpc.h"
#include "trips/budget_trip.h"
#include "trips/trips.h"

namespace korvane::trips {
namespace {

namespace et = engine::testing;
using rules::CostStyle;
using store::Table;

// A fixed instant keeps assessments and evaluation dates the same on every run.
const Instant kNow = *parseTimestamp("2026-10-08T09:30:00.000Z");

Json dailyCosts(double accommodation, double food, double local_transport, double attractions) {
  return {{"accommodation", accommodation},
          {"food", food},
          {"local_transport", local_transport},
          {"attractions", attractions}};
}

// The worked example's ranges: balanced 100 / 45 / 20 / 25 a day, flights 300-800, eSIM 12 a week.
Json exampleRanges() {
  return {{"as_of", "2026-09-01"},
          {"currency", "USD"},
          {"saving", dailyCosts(40, 20, 8, 10)},
          {"balanced", dailyCosts(100, 45, 20, 25)},
          {"comfort", dailyCosts(180, 80, 35, 40)},
          {"premium", dailyCosts(400, 160, 80, 90)},
          {"flight_roundtrip_from_vn", {{"low", 300}, {"high", 800}}},
          {"connectivity_week", 12}};
}

// Guides given budget ranges get travel lines; without them only insurance, fees and contingency
// appear, as the XKB case below shows.
Json withRanges(Json doc, Json ranges = exampleRanges()) {
  doc["travel_knowledge"]["budget_ranges"] = std::move(ranges);
  return doc;
}

// A build failure is recorded as a non-fatal expectation and returns null, so each caller asserts
// on the pointer before use.
std::shared_ptr<const rules::RuleStore> storeOf(std::vector<Json> documents) {
  auto built = et::storeOf(std::move(documents));
  EXPECT_TRUE(built.ok()) << (built.ok() ? "" : built.error().message);
  return built.ok() ? *built : nullptr;
}

const EstimateLine* lineOf(const Estimate& e, std::string_view key) {
  for (const auto& line : e.lines)
    if (line.key == key) return &line;
  return nullptr;
}

// Rounds to the nearest multiple of step, e.g. 76,543,210 with step 100,000 gives 76,500,000.
double rounded(double amount, double step) {
  return std::round(amount / step) * step;
}

TEST(BudgetEstimate, WorkedExampleForTwoAdultsOverSevenDays) {
  auto store = storeOf({withRanges(et::adapterWith({}))});
  ASSERT_TRUE(store);
  const rules::Adapter& adapter = *store->getAdapter("XKV");
  const Estimate e = estimateBudget(adapter, nullptr, {7, 2, 0, CostStyle::kBalanced, 10, "VND"});

  // Balanced, 7 days, 2 adults: food 45 × 7 × 2 = 630, local transport 20 × 7 × 2 = 280,
  // attractions 25 × 7 × 2 = 350 and accommodation 100 × 6 nights × 2 = 1200. The flight is the
  // range midpoint 550 for each of two, and eSIM is one week at 12. Lines must appear in this
  // order.
  const std::pair<const char*, double> usd[] = {
      {"prep:insurance", 35},        {"transport:flight", 1100}, {"transport:transfer", 50},
      {"daily:accommodation", 1200}, {"daily:food", 630},        {"daily:local_transport", 280},
      {"exp:attractions", 350},      {"conn:esim", 12}};
  // The one extra line is the contingency, which comes last.
  ASSERT_EQ(e.lines.size(), std::size(usd) + 1);
  for (std::size_t i = 0; i < std::size(usd); ++i) {
    EXPECT_EQ(e.lines[i].key, usd[i].first);
    EXPECT_DOUBLE_EQ(e.lines[i].amount, usd[i].second) << usd[i].first;
    EXPECT_EQ(e.lines[i].currency, "USD");
  }
  EXPECT_EQ(lineOf(e, "daily:accommodation")->label_vi, "Lưu trú (6 đêm)");
  // Flight bounds are the range ends for two travellers (300 × 2 and 800 × 2) after conversion.
  EXPECT_DOUBLE_EQ(lineOf(e, "transport:flight")->low, 600 * 26300.0);
  EXPECT_DOUBLE_EQ(lineOf(e, "transport:flight")->high, 1600 * 26300.0);
  const EstimateLine& contingency = e.lines.back();
  EXPECT_EQ(contingency.label_vi, "Dự phòng 10%");
  // The eight USD lines sum to 3,657, which converts to 96,179,100. Ten percent of that is
  // 9,617,910, giving the total 105,797,010.
  EXPECT_NEAR(contingency.converted, 9617910, 1e-3);
  EXPECT_NEAR(e.total - contingency.converted, 96179100, 1e-3);
  EXPECT_NEAR(e.total, 105797010, 1e-3);
  EXPECT_EQ(rounded(e.total_low, 100000), 76500000);
  EXPECT_EQ(rounded(e.total_high, 100000), 138800000);
  EXPECT_EQ(rounded(e.per_person_low, 100000), 38300000);
  EXPECT_EQ(rounded(e.per_person_high, 100000), 69400000);
  // No fee basis was passed, so nothing is official.
  EXPECT_EQ(e.official_total, 0);
  EXPECT_TRUE(e.has_travel_estimates);
  EXPECT_EQ(e.rates_as_of, "2026-09-30");
  ASSERT_EQ(e.groups.size(), 6u);  // every group but the fees, in group order
  EXPECT_EQ(e.groups.front().group, CostGroup::kPreparation);
  EXPECT_EQ(e.groups.back().group, CostGroup::kContingency);
}

// A destination with a visa rule, its routes and fees, assessed for one traveller the way the
// trip does it; the fee basis then feeds the estimate.
struct Assessed {
  std::shared_ptr<const rules::RuleStore> store;
  engine::TripAssessment trip;
  FeeBasis fees;
};

// ages lists one entry per traveller and lets billedFees choose age-band fees; when empty, fees
// are counted by payer. If the store fails to build, out is returned with a null store.
Assessed assessed(const Json& doc, std::vector<std::optional<int>> ages = {},
                  std::optional<int> age = std::nullopt) {
  Assessed out{storeOf({doc})};
  if (!out.store) return out;
  Json input{{"passport_country", "VNM"},
             {"destination_country", "XKV"},
             {"residence_country", "VNM"},
             {"travel_date", "2026-11-01"}};
  if (age) input["age"] = *age;
  auto profile = engine::validateProfile(input);
  EXPECT_TRUE(profile.ok());
  out.trip = engine::assessTrip(*profile, *out.store, kNow);
  const engine::Context context{*profile, out.trip.evaluated_for_date, kNow,
                                [&](std::string_view id) { return out.store->getSource(id); }};
  out.fees = billedFees(*out.store->getAdapter("XKV"), out.trip.destinations[0], context, ages);
  return out;
}

// The flag picks both visa_required and the matching visa type.
Json visaRule(bool required) {
  return et::visaJson("visa.vnm", {{"visa_required", required},
                                   {"visa_type", required ? "sticker_visa" : "visa_free"}});
}

TEST(BudgetEstimate, FeesComeFromTheRouteTheAssessmentBills) {
  // Visa-free entry with an extension route open to everyone: its fee is not this trip's cost.
  et::Sections free;
  free.entry_rules = {visaRule(false)};
  free.application_routes = {et::routeJson("extension", {{"grants", "visa_free"}})};
  free.fees = {
      et::feeJson("extension", {{"route_key", "extension"}, {"amount", 40}, {"currency", "SGD"}})};
  // A visa with a general fee for all, a child fee, and a fee in a currency outside the rates.
  et::Sections visa;
  visa.entry_rules = {visaRule(true)};
  visa.application_routes = {et::routeJson("vac", {})};
  visa.fees = {
      et::feeJson("all", {{"label_vi", "Lệ phí visa"}, {"amount", 30}}),
      et::feeJson("child", {{"payer", "child"}, {"label_vi", "Phí trẻ em"}, {"amount", 5}}),
      et::feeJson("local", {{"route_key", "vac"},
                            {"label_vi", "Phí địa phương"},
                            {"amount", 1000},
                            {"currency", "KVD"}})};

  // fee_labels are the expected mandatory-admin labels in line order, and preparation says whether
  // a prep:photos line appears.
  struct Case {
    const char* name;
    const et::Sections* sections;
    int adults, children;
    std::vector<std::string> fee_labels;
    bool preparation;
  };
  // Case one: visa-free entry bills neither the extension fee nor visa paperwork. Case two: a
  // child fee is dropped when there are no children. Case three: all-payer fees over three
  // travellers get "× 3", while the child fee covers the single child without a multiplier.
  const Case cases[] = {
      {"visa-free: no fee, no visa papers", &free, 1, 0, {}, false},
      {"child fee without a child", &visa, 1, 0, {"Lệ phí visa", "Phí địa phương"}, true},
      {"fee for all times three",
       &visa,
       2,
       1,
       {"Lệ phí visa × 3", "Phí trẻ em", "Phí địa phương × 3"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = assessed(withRanges(et::adapterWith(*c.sections)));
    ASSERT_TRUE(a.store);
    const Estimate e = estimateBudget(*a.store->getAdapter("XKV"), &a.fees,
                                      {5, c.adults, c.children, CostStyle::kBalanced, 0, "VND"});
    std::vector<std::string> labels;
    for (const auto& line : e.lines)
      if (line.group == CostGroup::kMandatoryAdmin) labels.push_back(line.label_vi);
    EXPECT_EQ(labels, c.fee_labels);
    EXPECT_EQ(lineOf(e, "prep:photos") != nullptr, c.preparation);
    // The KVD fee scales with travellers (1000 × 3 in the last case) but converts to 0.
    // official_total is then the visa fee 30 for each traveller plus the child fee 5 once, both
    // converted.
    if (const EstimateLine* local = lineOf(e, "fee:XKV.fee.local")) {
      // Kept at its own amount, counted nowhere.
      EXPECT_EQ(local->amount, 1000.0 * (c.adults + c.children));
      EXPECT_EQ(local->converted, 0);
      EXPECT_TRUE(local->official);
      EXPECT_EQ(local->note_vi, "Phí từ dữ liệu chưa được xác minh — kiểm tra nguồn chính thức.");
      const double visa_vnd = 30 * 26300.0 * (c.adults + c.children);
      const double child_vnd = 5 * 26300.0 * c.children;
      EXPECT_NEAR(e.official_total, visa_vnd + child_vnd, 1e-6);
    }
  }
}

TEST(BudgetEstimate, CitizensOfTheDestinationPayNoFee) {
  et::Sections s;
  s.fees = {et::feeJson("levy", {{"passport_country", nullptr}, {"label_vi", "Thuế du khách"}})};
  auto store = storeOf({et::adapterWith(s)});
  ASSERT_TRUE(store);
  // The same levy is billed once to a VNM passport and not at all to a holder of the destination's
  // own passport.
  for (const char* passport : {"VNM", "XKV"}) {
    SCOPED_TRACE(passport);
    auto profile = engine::validateProfile(
        {{"passport_country", passport}, {"destination_country", "XKV"}, {"age", 30}});
    ASSERT_TRUE(profile.ok());
    const auto trip = engine::assessTrip(*profile, *store, kNow);
    const engine::Context context{*profile, trip.evaluated_for_date, kNow,
                                  [&](std::string_view id) { return store->getSource(id); }};
    const FeeBasis fees = billedFees(*store->getAdapter("XKV"), trip.destinations[0], context);
    EXPECT_EQ(fees.fees.size(), std::string(passport) == "VNM" ? 1u : 0u);
  }
}

TEST(BudgetEstimate, ChildrenPayTheFeeOfTheirOwnAgeBand) {
  et::Sections s;
  s.entry_rules = {visaRule(true)};
  s.application_routes = {et::routeJson("vac", {})};
  s.fees = {
      et::feeJson(
          "adult",
          {{"payer", "adult"}, {"label_vi", "Người lớn"}, {"amount", 90}, {"currency", "EUR"}}),
      et::feeJson("child", {{"payer", "child"},
                            {"child_age_min", 6},
                            {"child_age_max", 11},
                            {"label_vi", "6–11 tuổi"},
                            {"amount", 45},
                            {"currency", "EUR"}}),
      et::feeJson("small", {{"payer", "child"},
                            {"child_age_min", 0},
                            {"child_age_max", 5},
                            {"label_vi", "Dưới 6 tuổi"},
                            {"amount", 0},
                            {"currency", "EUR"}})};
  Json doc = et::adapterWith(s);
  // The schengen flag is what produces the insurance note checked below.
  doc["country"]["schengen"] = true;
  // Ages 35, 8 and 5: the adult pays 90, the 8-year-old falls in 6–11 and pays 45, and the
  // 5-year-old falls in 0–5 and pays 0, for 135 in all.
  auto a = assessed(doc, {35, 8, 5}, 35);
  ASSERT_TRUE(a.store);
  const Estimate e = estimateBudget(*a.store->getAdapter("XKV"), &a.fees,
                                    {5, 1, 2, CostStyle::kBalanced, 0, "EUR"});
  EXPECT_EQ(lineOf(e, "fee:XKV.fee.adult")->label_vi, "Người lớn");
  EXPECT_EQ(lineOf(e, "fee:XKV.fee.child")->label_vi, "6–11 tuổi");
  EXPECT_EQ(lineOf(e, "fee:XKV.fee.small")->label_vi, "Dưới 6 tuổi");
  EXPECT_NEAR(e.official_total, 135, 1e-9);
  EXPECT_EQ(lineOf(e, "prep:insurance")->note_vi,
            "Schengen thường yêu cầu mức bảo hiểm y tế tối thiểu — xem danh sách giấy tờ.");
  // Without ages the payer decides: every child line counts every child (never less).
  FeeBasis counted = a.fees;
  // With counts cleared, each line is counted by payer: 90 + 45 × 2 + 0 × 2 = 180.
  for (auto& fee : counted.fees) fee.travellers.reset();
  const Estimate by_payer = estimateBudget(*a.store->getAdapter("XKV"), &counted,
                                           {5, 1, 2, CostStyle::kBalanced, 0, "EUR"});
  EXPECT_NEAR(by_payer.official_total, 180, 1e-9);
}

TEST(BudgetEstimate, ShortTripsAndGuidesWithoutTravelCosts) {
  auto store = storeOf({withRanges(et::adapterWith({})), et::adapterWith({}, "XKB", "Bờ Biển")});
  ASSERT_TRUE(store);
  const Estimate day =
      estimateBudget(*store->getAdapter("XKV"), nullptr, {1, 2, 0, CostStyle::kBalanced, 0, "VND"});
  EXPECT_EQ(lineOf(day, "daily:accommodation")->label_vi, "Lưu trú (1 đêm)");
  EXPECT_EQ(lineOf(day, "daily:accommodation")->amount, 200);

  const Estimate basic =
      estimateBudget(*store->getAdapter("XKB"), nullptr, {7, 2, 0, CostStyle::kSaving, 10, "VND"});
  ASSERT_EQ(basic.lines.size(), 2u);
  EXPECT_EQ(basic.lines[0].key, "prep:insurance");
  EXPECT_EQ(basic.lines[0].amount, 1.5 * 7 * 2);
  EXPECT_EQ(basic.lines[1].key, "contingency");
  EXPECT_FALSE(basic.has_travel_estimates);
  EXPECT_EQ(basic.disclaimer_vi,
            "Hướng dẫn cơ bản chưa có dữ liệu chi phí du lịch: chỉ tính phí chính thức và chi phí "
            "chuẩn bị hồ sơ.");
}

TEST(BudgetGroup, AdultsChildrenAndDaysFromTheTrip) {
  auto member = [](std::optional<int> age) {
    Json m{{"display_name", "A"}};
    if (age) m["age"] = *age;
    return m;
  };
  const Json dated{{"depart_date", "2026-11-01"}, {"return_date", "2026-11-07"}};
  struct Case {
    const char* name;
    Json trip;
    std::vector<Json> members;
    int adults, children, days;
  };
  // The cases expect members without an age and 12-year-olds to count as adults, and at least one
  // adult in every group. That adult is taken from the children (two aged 5 give 1 and 1) or added
  // when there are no members. Days count both ends (1 to 7 November gives 7, a same-day trip
  // gives 1), and 7 is used when the return date is missing.
  const Case cases[] = {
      {"5, 8 and unknown", dated, {member(5), member(8), member(std::nullopt)}, 1, 2, 7},
      {"two aged 5", Json::object(), {member(5), member(5)}, 1, 1, 7},
      {"nobody", {{"depart_date", "2026-11-01"}}, {}, 1, 0, 7},
      {"same-day trip, a 12-year-old",
       {{"depart_date", "2026-11-01"}, {"return_date", "2026-11-01"}},
       {member(12), member(40)},
       2,
       0,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BudgetGroup g = budgetGroupOf(c.trip, c.members);
    EXPECT_EQ(g.adults, c.adults);
    EXPECT_EQ(g.children, c.children);
    EXPECT_EQ(g.days, c.days);
  }
}

TEST(BudgetTracking, SumsInVndCountUnknownCurrenciesAsNothing) {
  // USD lines convert; the KVD line and a "booked" value given as the string "12" add nothing; the
  // line without a currency is VND.
  const std::vector<Json> lines = {
      {{"currency", "USD"}, {"estimated", 100}, {"paid", 10.5}},
      {{"currency", "VND"}, {"estimated", 1000400}, {"booked", "12"}},
      {{"currency", "KVD"}, {"estimated", 5000}, {"actual", 5000}},
      {{"estimated", 2000}},  // no currency: VND
  };
  const TrackingTotals t = trackingTotals(lines);
  EXPECT_EQ(t.estimated, 3632000);  // 2,630,000 + 1,000,400 + 2,000, to the nearest 1000
  EXPECT_EQ(t.booked, 0);
  EXPECT_EQ(t.paid, 276000);  // 276,150
  EXPECT_EQ(t.actual, 0);
  // 1 USD converts to 26,300 and rounds to 26,000. The XXX cost and the booking without a cost add
  // nothing.
  const std::vector<Json> bookings = {
      {{"cost", {{"amount", 1}, {"currency", "USD"}}}},
      {{"cost", {{"amount", 99}, {"currency", "XXX"}}}},
      {{"title", "no cost"}},
  };
  EXPECT_EQ(bookingsTotalVnd(bookings), 26000);
}

// The shipped guides: travel costs in every full guide and none in the basic ones, and a short
// visa-free stay billed for no extension or e-visa route.
TEST(BudgetShipped, GuidesAndVisaFreeStays) {
  const auto& built = rules::builtInStore();
  ASSERT_TRUE(built.ok());
  const rules::RuleStore& store = **built;
  // Every full guide carries USD ranges and no basic one does. The counts 20, 30 and 11 pin the
  // shipped set.
  int full = 0, basic = 0, schengen = 0;
  for (const rules::Adapter& adapter : store.listAdapters()) {
    const bool ranges = adapter.travel_knowledge.budget_ranges.has_value();
    const bool is_full = adapter.meta.coverage_level == rules::CoverageLevel::kFull;
    EXPECT_EQ(ranges, is_full) << adapter.country.iso3;
    if (ranges) {
      EXPECT_EQ(adapter.travel_knowledge.budget_ranges->currency, "USD");
    }
    (is_full ? full : basic) += 1;
    schengen += adapter.country.schengen;
  }
  EXPECT_EQ(full, 20);
  EXPECT_EQ(basic, 30);
  EXPECT_EQ(schengen, 11);

  // One adult pays exactly the administrative cost the assessment reports, for every guide.
  for (const rules::Adapter& adapter : store.listAdapters()) {
    SCOPED_TRACE(adapter.country.iso3);
    auto profile = engine::validateProfile({{"passport_country", "VNM"},
                                            {"residence_country", "VNM"},
                                            {"destination_country", adapter.country.iso3},
                                            {"travel_date", "2026-11-02"},
                                            {"age", 30}});
    ASSERT_TRUE(profile.ok());
    const auto trip = engine::assessTrip(*profile, store, kNow);
    const engine::Context context{*profile, trip.evaluated_for_date, kNow,
                                  [&](std::string_view id) { return store.getSource(id); }};
    // A single traveller aged 30, matching the profile above.
    const std::optional<int> ages[] = {30};
    std::map<std::string, double> billed, reported;
    for (const auto& fee : billedFees(adapter, trip.destinations[0], context, ages).fees)
      billed[fee.rule->fee()->currency] += fee.rule->fee()->amount * fee.travellers.value_or(-1);
    for (const auto* list :
         {&trip.destinations[0].admin_cost.official, &trip.destinations[0].admin_cost.service})
      for (const auto& money : *list) reported[money.currency] += money.amount;
    // Zero sums are dropped on both sides, so free fees and zero reported amounts cannot cause a
    // mismatch.
    std::erase_if(billed, [](const auto& entry) { return entry.second == 0; });
    std::erase_if(reported, [](const auto& entry) { return entry.second == 0; });
    EXPECT_EQ(billed, reported);
  }

  // The traveller has no destination_country, so estimateBudgetAnswer fills in each destination in
  // turn.
  const Json traveller{{"passport_country", "VNM"},
                       {"residence_country", "VNM"},
                       {"travel_date", "2026-11-02"},
                       {"return_date", "2026-11-06"}};
  for (const char* iso3 : {"SGP", "THA"}) {
    SCOPED_TRACE(iso3);
    auto answer = estimateBudgetAnswer({{"destination", iso3},
                                        {"days", 5},
                                        {"adults", 1},
                                        {"children", 0},
                                        {"profile", "balanced"},
                                        {"contingency_pct", 10},
                                        {"traveller", traveller}},
                                       store, kNow);
    ASSERT_TRUE(answer.ok()) << answer.error().message;
    for (const Json& line : (*answer)["lines"]) EXPECT_NE(line["group"], "mandatory_admin");
    EXPECT_EQ((*answer)["official_total"], 0);
  }
}

// The trip-level calls over a real record store.
class BudgetTrip : public ::testing::Test {
 protected:
  // Members are built in declaration order, each over the one before: commands over the temporary
  // folder, records over commands, repo over records, then the active rule set and Trips over repo
  // and set. The dispatcher then receives the budget methods, and notifications counts repository
  // changes.
  BudgetTrip()
      : commands(host::fixedDataLocation(dir.path())),
        records(commands),
        repo(records),
        set(buildStore(), rules::RuleInfo{"bundled", "test.1", {}, {}, 1}),
        trips(repo, set) {
    registerBudgetMethods(dispatcher, trips);
    repo.subscribeChanges([this] { ++notifications; });
  }
  // Visa required, one route, an all-payer fee of 30 and the example ranges, so every estimate has
  // one official line.
  static std::shared_ptr<const rules::RuleStore> buildStore() {
    et::Sections s;
    s.entry_rules = {visaRule(true)};
    s.application_routes = {et::routeJson("vac", {})};
    s.fees = {et::feeJson("all", {{"label_vi", "Lệ phí visa"}, {"amount", 30}})};
    return storeOf({withRanges(et::adapterWith(s))});
  }
  // Trip t1 runs 1 to 5 November (5 days), with members aged 40, 38 and 7 (2 adults, 1 child). The
  // counter is reset after these puts so tests count only later writes.
  void storeTrip() {
    ASSERT_TRUE(repo.putRecord(Table::kTrips, {{"id", "t1"},
                                               {"title", "Korvania"},
                                               {"destinations", {"XKV"}},
                                               {"depart_date", "2026-11-01"},
                                               {"return_date", "2026-11-05"},
                                               {"purpose", "tourism"},
                                               {"route_segments", Json::array()}})
                    .ok());
    for (auto [id, age] : {std::pair{"m1", 40}, {"m2", 38}, {"m3", 7}})
      ASSERT_TRUE(repo.putRecord(Table::kMembers, {{"id", id},
                                                   {"trip_id", "t1"},
                                                   {"display_name", id},
                                                   {"relation", "self"},
                                                   {"passport_country", "VNM"},
                                                   {"residence_country", "VNM"},
                                                   {"age", age}})
                      .ok());
    notifications = 0;
  }
  // Returns the whole response, holding either "result" or "error".
  Json call(const std::string& method, Json params) {
    return dispatcher.handleJson(Json{{"id", 1}, {"method", method}, {"params", params}});
  }

  korvane::testing::TempDir dir;
  host::HostCommands commands;
  store::RecordStore records;
  store::Repository repo;
  rules::ActiveSet set;
  Trips trips;
  api::Dispatcher dispatcher;
  int notifications = 0;
};

TEST_F(BudgetTrip, EstimatesSeedsOnceAndTracks) {
  storeTrip();
  Json budget = call(
      "tripBudget",
      {{"trip_id", "t1"}, {"profile", "balanced"}, {"now", "2026-10-08T09:30:00.000Z"}})["result"];
  EXPECT_EQ(budget["adults"], 2);
  EXPECT_EQ(budget["children"], 1);
  EXPECT_EQ(budget["days"], 5);
  const Json& estimate = budget["estimate"];
  ASSERT_TRUE(estimate.is_object()) << budget.dump();
  // The visa fee for three travellers comes first, with official basis and provenance pointing at
  // its rule.
  EXPECT_EQ(estimate["lines"][0]["label_vi"], "Lệ phí visa × 3");
  EXPECT_EQ(estimate["lines"][0]["basis"], "official");
  EXPECT_EQ(estimate["lines"][0]["provenance"]["rule_id"], "XKV.fee.all");
  EXPECT_EQ(estimate["lines"].back()["label_vi"], "Dự phòng 10%");
  // No budget lines have been seeded yet, so every tracking total is zero.
  EXPECT_EQ(budget["tracking"],
            Json({{"estimated", 0}, {"booked", 0}, {"paid", 0}, {"actual", 0}}));

  Json seeded = call("seedBudgetFromEstimate", {{"trip_id", "t1"}, {"profile", "balanced"}});
  // Seeding writes one line per cost group and raises exactly one change notification.
  EXPECT_EQ(seeded["result"]["count"], estimate["groups"].size()) << seeded.dump();
  EXPECT_EQ(notifications, 1);
  auto lines = repo.listBudgetLines("t1");
  ASSERT_TRUE(lines.ok());
  ASSERT_EQ(lines->size(), estimate["groups"].size());
  double sum = 0;
  for (const Json& line : *lines) {
    EXPECT_EQ(line["currency"], "VND");
    EXPECT_EQ(std::fmod(line["estimated"].get<double>(), 1000), 0);
    sum += line["estimated"].get<double>();
  }
  // Each line is rounded to the nearest 1000, which moves it by at most 500. The sum therefore
  // stays within 500 per line of the estimate total.
  EXPECT_NEAR(sum, estimate["total"].get<double>(), 500.0 * lines->size());

  // A second seed, even with another style, is refused, writes nothing and notifies no one.
  Json again = call("seedBudgetFromEstimate", {{"trip_id", "t1"}, {"profile", "saving"}});
  EXPECT_EQ(again["result"]["ok"], false) << again.dump();
  EXPECT_EQ(repo.listBudgetLines("t1")->size(), lines->size());
  EXPECT_EQ(notifications, 1);

  // An unknown trip gives a null result for tripBudget and ok false for seeding, neither of them
  // an error.
  EXPECT_EQ(call("tripBudget", {{"trip_id", "nope"}, {"profile", "balanced"}})["result"], nullptr);
  EXPECT_EQ(
      call("seedBudgetFromEstimate", {{"trip_id", "nope"}, {"profile", "premium"}})["result"]["ok"],
      false);
}

TEST_F(BudgetTrip, MalformedParamsAreClearErrorsAndStoreNothing) {
  storeTrip();
  const Json good{{"destination", "XKV"}, {"days", 7},
                  {"adults", 2},          {"children", 0},
                  {"profile", "comfort"}, {"contingency_pct", 10}};
  auto with = [&](const char* name, Json value) {
    Json p = good;
    p[name] = std::move(value);
    return p;
  };
  Json removed = good;
  removed.erase("profile");
  // Each case breaks one rule: params not an object, lowercase codes, zero or fractional days,
  // negative adults, children as text, an unknown or missing profile, or negative contingency. For
  // the traveller, the cases are a non-object, an invalid age, another destination and a bad now.
  // The trip calls lack a profile, use a numeric id or profile, or send an empty id.
  const std::pair<std::string, Json> cases[] = {
      {"estimateBudget", Json::array()},
      {"estimateBudget", with("destination", "xkv")},
      {"estimateBudget", with("days", 0)},
      {"estimateBudget", with("days", 2.5)},
      {"estimateBudget", with("adults", -1)},
      {"estimateBudget", with("children", "2")},
      {"estimateBudget", with("profile", "luxury")},
      {"estimateBudget", removed},
      {"estimateBudget", with("contingency_pct", -5)},
      {"estimateBudget", with("currency", "usd")},
      {"estimateBudget", with("traveller", "me")},
      {"estimateBudget", with("traveller", {{"age", -3}})},
      {"estimateBudget", with("traveller", {{"destination_country", "XKB"}})},
      {"estimateBudget", with("now", "yesterday")},
      {"tripBudget", {{"trip_id", "t1"}}},
      {"tripBudget", {{"trip_id", 5}, {"profile", "balanced"}}},
      {"seedBudgetFromEstimate", {{"trip_id", "t1"}, {"profile", 1}}},
      {"seedBudgetFromEstimate", {{"trip_id", ""}, {"profile", "saving"}}},
  };
  for (const auto& [method, params] : cases) {
    Json answer = call(method, params);
    ASSERT_TRUE(answer.contains("error")) << method << " " << params.dump() << answer.dump();
    EXPECT_FALSE(answer["error"]["message"].get<std::string>().empty());
  }
  // None of the rejected calls stored a line or triggered a notification.
  EXPECT_TRUE(repo.listBudgetLines("t1")->empty());
  EXPECT_EQ(notifications, 0);

  // A traveller with only a passport is assessed for XKV, so the all-payer fee becomes the first
  // line.
  Json ok = call("estimateBudget", with("traveller", {{"passport_country", "VNM"}}));
  EXPECT_EQ(ok["result"]["lines"][0]["key"], "fee:XKV.fee.all") << ok.dump();
  // This store has no XKB adapter, so otherwise valid parameters yield null.
  EXPECT_EQ(call("estimateBudget", with("destination", "XKB"))["result"], nullptr);
}

}  // namespace
}  // namespace korvane::trips
