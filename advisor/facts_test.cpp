/*
 * Checks that buildFacts turns one assessed trip into its facts, in a fixed order and with the
 * numbers each fact may cite, and that it gathers those numbers as the answer's allowed set. It
 * also covers numbersIn's reading of locale-formatted numbers, the lines deterministicAnswer
 * writes, and the FactSet JSON round trip with its parse errors. Every test reads one rule store,
 * built on first use from two adapters. assess() runs the engine on a fixed profile at the fixed
 * instant kNow, with optional extra profile keys, so each run gives the same verdicts and
 * questions.
 */
#include "advisor/facts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/money.h"
#include "engine/assess.h"
#include "engine/test_adapters.h"

namespace korvane::advisor {
namespace {

using namespace engine::testing;

// A fixed clock keeps the assessment, and so every expected text and number, the same on every
// run.
const Instant kNow = *parseTimestamp("2026-10-08T00:00:00.000Z");

// The route's only condition asks for an age of at least 18; the base profile gives no age, so the
// engine can rate the route only as possible and asks a question about it.
Json ageCondition() {
  return Json::array({{{"type", "age_gte"}, {"years", 18}, {"label_vi", "Từ 18 tuổi trở lên"}}});
}

// Korvania: an e-visa of 30 days' stay, valid 90 days, by one online route that needs an adult
// applicant (so it is only `possible` while the age is unknown), a fee in dong, a 72-hour arrival
// form; Singapore as a transit stop with a 96-hour limit.
std::shared_ptr<const rules::RuleStore> store() {
  // Built by the lambda on the first call and kept in this function-local static, so every test
  // shares one store.
  static std::shared_ptr<const rules::RuleStore> built = [] {
    Sections s;
    // The stay of 30 and validity of 90 become the visa fact's values, and the passport rule's 180
    // days becomes the passport-validity fact's value.
    s.entry_rules = {visaJson("visa", {{"visa_required", true},
                                       {"visa_type", "evisa"},
                                       {"max_stay_days", 30},
                                       {"visa_validity_days", 90}}),
                     passportJson(180, "beyond_arrival")};
    // The 30-day stay and the 3-to-5 working-day processing give the route fact its values 30, 3
    // and 5, in that order.
    s.application_routes = {
        routeJson("online",
                  {{"name_vi", "Visa điện tử"},
                   {"grants", "evisa"},
                   {"channel", "online"},
                   {"max_stay_days", 30},
                   {"processing", {{"min_days", 3}, {"max_days", 5}, {"unit", "working"}}}},
                  {{"conditions", ageCondition()}})};
    // route_key ties this fee to the online route; the amount 1200000 is both the fee fact's only
    // value and, through formatMoney, part of its text.
    s.fees = {feeJson("evisa", {{"route_key", "online"},
                                {"amount", 1200000},
                                {"currency", "VND"},
                                {"label_vi", "Lệ phí visa điện tử"}})};
    // The 72-hour submit window is expected to yield the values 72 and 3, the hours and the same
    // span in days.
    s.arrival_forms = {rule("arrival", "arrival_card",
                            {{"arrival_form",
                              {{"name", "Tờ khai nhập cảnh"},
                               {"official_url", "https://immigration.example.org/a"},
                               {"mandatory", true},
                               {"submit_window_hours_before", 72},
                               {"cost", nullptr}}}})};
    // The second adapter gives a visa-free entry and an airside transit rule with an empty airport
    // list, whose 96-hour limit becomes the SGP transit fact's value.
    Sections sgp;
    sgp.entry_rules = {visaJson("visa", {{"visa_required", false}, {"visa_type", "visa_free"}})};
    sgp.transit_rules = {rule("transit.airside", "transit",
                              {{"purpose", nullptr},
                               {"transit",
                                {{"mode", "airside"},
                                 {"airports", Json::array()},
                                 {"visa_required", false},
                                 {"visa_type", "visa_free"},
                                 {"max_hours", 96}}}})};
    // The second adapter is registered under the SGP code and the Singapore name; the first keeps
    // the adapter's default, which the expected ids show is XKV.
    auto result = storeOf({adapterWith(s), adapterWith(sgp, "SGP", "Singapore")});
    EXPECT_TRUE(result) << result.error().message;
    return result ? *result : nullptr;
  }();
  return built;
}

// The base profile travels on a VNM passport to XKV with one stop at SIN, no self-transfer and no
// baggage recheck. On an engine error it records a failure and returns an empty assessment, so the
// test's own asserts stop it.
engine::TripAssessment assess(Json extra = Json::object()) {
  Json profile = {
      {"passport_country", "VNM"},
      {"destination_country", "XKV"},
      {"travel_date", "2026-11-01"},
      {"route_segments", {{{"via", "SIN"}, {"self_transfer", false}, {"baggage_recheck", false}}}}};
  // Top-level keys in `extra` replace the base profile's keys of the same name and add any new
  // ones, e.g. {"age": 35}.
  profile.update(extra);
  auto trip = engine::assessTrip(profile, *store(), kNow);
  EXPECT_TRUE(trip) << trip.error().message;
  return trip ? *trip : engine::TripAssessment{};
}

const Fact* factOf(const FactSet& set, const std::string& id) {
  for (const auto& fact : set.facts)
    if (fact.id == id) return &fact;
  return nullptr;
}

TEST(AdvisorFactsTest, BuildsFactsInOrderWithTheirNumbers) {
  engine::TripAssessment trip = assess();
  ASSERT_EQ(trip.destinations.size(), 1u);
  ASSERT_EQ(trip.destinations[0].routes.size(), 1u);
  ASSERT_EQ(trip.destinations[0].routes[0].applicability, engine::Applicability::kPossible);
  FactSet set = buildFacts(trip);

  std::vector<std::string> ids;
  for (const auto& fact : set.facts) ids.push_back(fact.id);
  // The destination's facts come first (visa, passport, route, fee, arrival), then those of the
  // transit stop.
  EXPECT_EQ(ids, (std::vector<std::string>{"XKV.visa", "XKV.passport.validity", "XKV.route.online",
                                           "XKV.fee.evisa", "XKV.arrival", "SGP.transit.airside"}));
  ASSERT_EQ(set.facts.size(), 6u);

  const Fact& visa = set.facts[0];
  EXPECT_EQ(visa.text_vi,
            "Korvania: " + std::string(engine::verdictLabelVi(trip.destinations[0].overall)) +
                ". " + std::string(rules::labelVi(rules::VisaKind::kEvisa)) +
                ", lưu trú tối đa 30 ngày, hiệu lực visa 90 ngày.");
  EXPECT_EQ(visa.values, (std::vector<double>{30, 90}));
  EXPECT_EQ(set.facts[1].values, (std::vector<double>{180}));
  EXPECT_EQ(set.facts[2].text_vi, "Lộ trình \"Visa điện tử\" (possible). Tóm tắt route.online");
  EXPECT_EQ(set.facts[2].values, (std::vector<double>{30, 3, 5}));
  EXPECT_EQ(set.facts[3].text_vi, "Lệ phí visa điện tử: " + formatMoney(1200000, "VND"));
  EXPECT_EQ(set.facts[3].values, (std::vector<double>{1200000}));
  EXPECT_EQ(set.facts[4].text_vi, "Tờ khai nhập cảnh: Tóm tắt arrival");
  EXPECT_EQ(set.facts[4].values, (std::vector<double>{72, 3}));
  EXPECT_EQ(set.facts[5].values, (std::vector<double>{96}));

  // Each value of every fact must be in the allowed set; 45 appears in no fact, so it must be
  // refused.
  for (double n : {30.0, 90.0, 180.0, 72.0, 3.0, 5.0, 1200000.0, 96.0})
    EXPECT_TRUE(set.allows(n)) << n;
  EXPECT_FALSE(set.allows(45));
  // allowed_numbers is expected in ascending order.
  EXPECT_TRUE(std::is_sorted(set.allowed_numbers.begin(), set.allowed_numbers.end()));
  ASSERT_EQ(set.overall.size(), 1u);
  EXPECT_EQ(set.overall[0].iso3, "XKV");
  EXPECT_EQ(set.overall[0].status, engine::toText(trip.destinations[0].overall));
  // The facts carry the profile's travel date, not the date of kNow.
  EXPECT_EQ(set.evaluated_for_date, "2026-11-01");

  // The open questions (the applicant's age here) are the user's to answer: their numbers too.
  ASSERT_FALSE(trip.questions.empty());
  // Every number numbersIn reads from an open question's prompt must also be allowed, so an answer
  // that repeats a question is not blocked for its numbers.
  for (const auto& question : trip.questions)
    for (double n : numbersIn(question.prompt_vi)) EXPECT_TRUE(set.allows(n)) << n;
}

// A run is read as a whole: dots as thousands separators give 1200000, a single comma as decimal
// point gives 12.5, hyphens split the dashed code into three numbers, and the run "1.2.3" fits
// neither rule and yields none.
TEST(AdvisorFactsTest, NumbersAreWholeRunsReadByTheLocaleRule) {
  EXPECT_EQ(numbersIn("phí 1.200.000 ₫, 12,5 giờ, mã 2026-11-01, 1.2.3"),
            (std::vector<double>{1200000, 12.5, 2026, 11, 1}));
}

// The explanation is the headline with its citation, the stay-versus-validity line, the route
// line, the arrival form, the passport message, the unverified-data note, and the transit stop's
// line without a citation. The open questions follow on the last line.
TEST(AdvisorFactsTest, ExplanationLines) {
  engine::TripAssessment trip = assess();
  const std::string& headline = trip.destinations[0].headline_vi;
  const std::string& passport = trip.destinations[0].passport.message_vi;
  std::string want =
      "Korvania: " + headline + ". [XKV.visa]\n" +
      "• Thời gian lưu trú tối đa 30 ngày mỗi lần — khác với hiệu lực visa (90 ngày).\n" +
      "• Lộ trình phù hợp: Visa điện tử (cần xác nhận điều kiện). [XKV.route.online]\n" +
      "• Tờ khai nhập cảnh: Tóm tắt arrival [XKV.arrival]\n" + "• " + passport +
      " [XKV.passport.validity]\n" +
      "• Lưu ý: dữ liệu chưa được người duyệt xác minh — hãy mở nguồn chính thức kèm "
      "theo.\n" +
      "• Quá cảnh SIN: " + trip.transit->stops[0].message_vi + "\n" +
      "Để chính xác hơn, hãy trả lời:";
  // Each question prompt follows the closing line, separated by one space.
  for (const auto& question : trip.questions) want += " " + question.prompt_vi;
  EXPECT_EQ(deterministicAnswer(trip), want);

  // Once the age is known the route is applicable and offered without the caveat.
  engine::TripAssessment adult = assess({{"age", 35}});
  ASSERT_EQ(adult.destinations[0].routes[0].applicability, engine::Applicability::kApplicable);
  const std::string text = deterministicAnswer(adult);
  EXPECT_NE(text.find("• Lộ trình phù hợp: Visa điện tử. [XKV.route.online]"), std::string::npos)
      << text;
  // The confirm-conditions caveat is written only for a route that is merely possible.
  EXPECT_EQ(text.find("cần xác nhận"), std::string::npos);
}

// The facts serialize and parse back to the same JSON. Each malformed case must fail with a
// message that names what is wrong.
TEST(AdvisorFactsTest, JsonRoundTripAndErrors) {
  FactSet set = buildFacts(assess());
  Json json = toJson(set);
  // The values are expected to be written as whole numbers, with no decimal point.
  EXPECT_EQ(json["facts"][0]["values"].dump(), "[30,90]");
  auto back = factSetFromJson(json);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(toJson(*back), json);

  struct Case {
    const char* name;
    Json value;
    const char* says;
  };
  // Each case holds the input and a piece of text that the error message must contain, usually the
  // offending key.
  for (const Case& c : std::vector<Case>{
           {"not an object", Json::array(), "must be an object"},
           {"no facts", {{"allowed_numbers", Json::array()}, {"overall", Json::array()}}, "facts"},
           {"fact without id",
            {{"facts", {{{"text_vi", "x"}, {"values", Json::array()}}}},
             {"allowed_numbers", Json::array()},
             {"overall", Json::array()}},
            "id"},
           {"text value",
            {{"facts", Json::array()}, {"allowed_numbers", {"30"}}, {"overall", Json::array()}},
            "allowed_numbers"},
           {"overall status",
            {{"facts", Json::array()},
             {"allowed_numbers", Json::array()},
             {"overall", {{{"iso3", "XKV"}}}}},
            "status"},
       }) {
    auto parsed = factSetFromJson(c.value);
    ASSERT_FALSE(parsed) << c.name;
    EXPECT_NE(parsed.error().message.find(c.says), std::string::npos)
        << c.name << ": " << parsed.error().message;
  }
}

}  // namespace
}  // namespace korvane::advisor
