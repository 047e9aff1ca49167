#include "engine/transit.h"

#include <gtest/gtest.h>

#include "base/countries.h"
#include "engine/assess.h"
#include "engine/test_adapters.h"

namespace korvane::engine {
namespace {

using namespace testing;

const Instant kNow = *parseTimestamp("2026-10-08T00:00:00.000Z");

Json transitRule(const std::string& id, const std::string& mode, Json transit,
                 Json extra = Json::object()) {
  Json body = {{"mode", mode},
               {"airports", Json::array()},
               {"visa_required", false},
               {"visa_type", "visa_free"},
               {"max_hours", nullptr}};
  if (transit.is_object()) body.update(transit);
  if (!extra.is_object()) extra = Json::object();
  extra["transit"] = body;
  extra["purpose"] = nullptr;
  return rule("transit." + id, "transit", std::move(extra));
}

Json countryWithTransit(const std::string& iso3, std::vector<Json> transit_rules) {
  Sections s;
  s.entry_rules = {visaJson("visa", {{"visa_required", false}, {"visa_type", "visa_free"}})};
  s.transit_rules = transit_rules;
  return adapterWith(s, iso3, countryNameVi(iso3));
}

// An airside transit visa with exemptions for holders of certain documents and for travel to or
// from Australia or New Zealand with a visa for it: with nothing declared, every exemption is an
// alternative to ask about rather than a visa demanded outright.
std::vector<Json> britainLike() {
  auto exemption = [](const std::string& id, Json conditions) {
    return transitRule(id, "airside", {}, {{"conditions", std::move(conditions)}});
  };
  return {transitRule("airside", "airside",
                      {{"visa_required", true}, {"visa_type", "airside_transit_visa"}}),
          exemption("airside_us_visa", {{{"type", "holds_any"},
                                         {"documents", {"VISA_USA", "PR_USA"}},
                                         {"label_vi", "Có visa Mỹ hoặc thẻ xanh"}}}),
          exemption("airside_schengen", {{{"type", "holds_any"},
                                          {"documents", {"VISA_SCHENGEN", "PR_SCHENGEN"}},
                                          {"label_vi", "Có visa hoặc thẻ cư trú Schengen"}}}),
          exemption("airside_anz", {{{"type", "attestation"},
                                     {"key", "travelling_to_or_from_anz"},
                                     {"label_vi", "Bạn bay tới hoặc từ Úc, New Zealand?"}},
                                    {{"type", "holds_any"},
                                     {"documents", {"VISA_AUS", "VISA_NZL"}},
                                     {"label_vi", "Có visa Úc hoặc New Zealand"}}})};
}

class TransitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Json usa_exception = {{{"id", "us_documents"},
                           {"when",
                            {{{"type", "holds_any"},
                              {"documents", {"VISA_USA", "PR_USA"}},
                              {"label_vi", "Có visa Mỹ hoặc thẻ xanh"}}}},
                           {"label_vi", "Có giấy tờ Mỹ"}}};
    auto built = storeOf({
        countryWithTransit("USA",
                           {transitRule("landside", "landside",
                                        {{"visa_required", true}, {"visa_type", "transit_visa"}},
                                        {{"exceptions", usa_exception}})}),
        countryWithTransit("SGP", {transitRule("airside", "airside", {}),
                                   transitRule("landside", "landside", {})}),
        countryWithTransit("KOR",
                           {transitRule("airside", "airside", {}),
                            transitRule("landside", "landside",
                                        {{"visa_required", true}, {"visa_type", "sticker_visa"}}),
                            transitRule("landside_exempt", "landside", {},
                                        {{"conditions",
                                          {{{"type", "holds_any"},
                                            {"documents", {"VISA_USA"}},
                                            {"label_vi", "Có visa Mỹ còn hạn"}}}}})}),
        countryWithTransit("CHN", {transitRule("airside", "airside", {{"max_hours", 24}})}),
        countryWithTransit("GBR", britainLike()),
    });
    ASSERT_TRUE(built) << built.error().message;
    store = *built;
  }

  TransitStop stop(Json segment, Json extra = Json::object()) {
    Json input = {{"passport_country", "VNM"},
                  {"destination_country", "JPN"},
                  {"travel_date", "2026-11-01"},
                  {"route_segments", {segment}}};
    input.update(extra);
    auto profile = validateProfile(input);
    EXPECT_TRUE(profile) << profile.error().message;
    Context context{*profile, "2026-11-01", kNow,
                    [this](std::string_view id) { return store->getSource(id); }};
    return evaluateStop(profile->route_segments[0], context, *store);
  }

  std::shared_ptr<const rules::RuleStore> store;
};

std::vector<std::string> keys(const std::vector<Question>& questions) {
  std::vector<std::string> out;
  for (const auto& q : questions) out.push_back(q.key);
  return out;
}

TEST_F(TransitTest, NoAirsideAreaMeansLandside) {
  auto s = stop({{"via", "JFK"}});
  EXPECT_EQ(s.mode, ConnectionMode::kLandside);
  EXPECT_EQ(s.mode_reasons_vi,
            (std::vector<std::string>{"New York (JFK) không có khu quá cảnh quốc tế khép kín — "
                                      "mọi khách nối chuyến đều phải qua cửa nhập cảnh."}));
  EXPECT_EQ(s.outcome, TransitOutcome::kVisaNeeded);
  EXPECT_EQ(s.visa_required, true);
  EXPECT_EQ(s.message_vi, "Quá cảnh qua cửa nhập cảnh tại New York (JFK, " + countryNameVi("USA") +
                              "): cần visa quá cảnh / visa nhập cảnh.");
  // The exception holds with a US visa: no rule is left.
  auto with_visa = stop({{"via", "JFK"}}, {{"held_documents", {{{"code", "VISA_USA"}}}}});
  EXPECT_EQ(with_visa.outcome, TransitOutcome::kNoStructuredRule);
}

TEST_F(TransitTest, UnknownModeWithTheSameAnswer) {
  auto s = stop({{"via", "SIN"}});
  EXPECT_EQ(s.mode, ConnectionMode::kUnknown);
  EXPECT_EQ(s.outcome, TransitOutcome::kNoVisaNeeded);
  EXPECT_EQ(s.mode_reasons_vi,
            (std::vector<std::string>{
                "Kết quả giống nhau dù ở lại khu quá cảnh hay qua cửa nhập cảnh."}));
  EXPECT_EQ(s.message_vi, "Quá cảnh tại Singapore (SIN, " + countryNameVi("SGP") +
                              "): không cần visa theo quy tắc hiện có.");
  EXPECT_EQ(keys(s.questions),
            (std::vector<std::string>{"segment:SIN:self_transfer", "segment:SIN:baggage_recheck"}));
  EXPECT_EQ(s.questions[0].prompt_vi,
            "Tại SIN, bạn đi chung một vé (một mã đặt chỗ) hay tự nối chuyến bằng vé riêng?");
}

TEST_F(TransitTest, UnknownModeWithDifferentAnswersAsksOnlyTheSegment) {
  auto s = stop({{"via", "ICN"}});
  EXPECT_EQ(s.outcome, TransitOutcome::kNeedsInfo);
  EXPECT_EQ(s.visa_required, std::nullopt);
  ASSERT_EQ(s.mode_reasons_vi.size(), 3u);
  EXPECT_EQ(s.mode_reasons_vi[0], "Chưa rõ bạn có phải qua cửa nhập cảnh hay không.");
  EXPECT_EQ(s.mode_reasons_vi[2].rfind("Nếu phải qua cửa nhập cảnh: Quá cảnh tại Seoul", 0), 0u);
  EXPECT_EQ(keys(s.questions),
            (std::vector<std::string>{"segment:ICN:self_transfer", "segment:ICN:baggage_recheck"}));
  EXPECT_EQ(s.message_vi,
            "Tại ICN, yêu cầu visa khác nhau tùy bạn có phải qua cửa nhập cảnh hay không. Trả lời "
            "câu hỏi bên dưới để có kết quả chính xác.");
  // Answered as a landside connection, the exemption becomes the question.
  auto landside = stop({{"via", "ICN"}, {"self_transfer", true}});
  EXPECT_EQ(landside.outcome, TransitOutcome::kConditional);
  EXPECT_EQ(keys(landside.questions), (std::vector<std::string>{"held:VISA_USA"}));
}

TEST_F(TransitTest, AirsideExemptionsAreAlternativesUntilDocumentsAreDeclared) {
  const Json airside = {{"via", "LHR"}, {"self_transfer", false}, {"baggage_recheck", false}};
  auto open = stop(airside);
  EXPECT_EQ(open.mode, ConnectionMode::kAirside);
  EXPECT_EQ(open.outcome, TransitOutcome::kConditional);
  EXPECT_EQ(open.resolution.status, ResolutionStatus::kConditional);
  std::vector<std::string> alternatives;
  for (const auto& a : open.resolution.conditional_alternatives)
    alternatives.push_back(a.rule->rule_id);
  EXPECT_EQ(alternatives,
            (std::vector<std::string>{"GBR.transit.airside_anz", "GBR.transit.airside_us_visa",
                                      "GBR.transit.airside_schengen"}));
  auto asked = keys(open.questions);
  EXPECT_NE(std::find(asked.begin(), asked.end(), "attest:travelling_to_or_from_anz"), asked.end());

  auto none = stop(airside, {{"held_documents_declared", true}});
  EXPECT_EQ(none.outcome, TransitOutcome::kVisaNeeded);
  EXPECT_EQ(none.visa_required, true);
  auto schengen = stop(airside, {{"held_documents", {{{"code", "VISA_SCHENGEN"}}}},
                                 {"held_documents_declared", true}});
  EXPECT_EQ(schengen.outcome, TransitOutcome::kNoVisaNeeded);
}

TEST_F(TransitTest, LayoverLimitsCitizensAndUnknownAirports) {
  auto pek = stop({{"via", "PEK"},
                   {"self_transfer", false},
                   {"baggage_recheck", false},
                   {"layover_hours", 30},
                   {"change_terminal", true}});
  EXPECT_EQ(pek.mode, ConnectionMode::kAirside);
  EXPECT_EQ(pek.outcome, TransitOutcome::kNoStructuredRule);
  EXPECT_EQ(pek.mode_reasons_vi.size(), 2u);
  auto pek_short = stop({{"via", "PEK"},
                         {"self_transfer", false},
                         {"baggage_recheck", false},
                         {"layover_hours", 24}});
  EXPECT_EQ(pek_short.outcome, TransitOutcome::kNoVisaNeeded);

  auto han = stop({{"via", "HAN"}});
  EXPECT_EQ(han.outcome, TransitOutcome::kNoVisaNeeded);
  EXPECT_EQ(han.message_vi, "Bạn là công dân Việt Nam — không cần visa quá cảnh.");

  auto unknown = stop({{"via", "XXX"}});
  EXPECT_EQ(unknown.outcome, TransitOutcome::kUnknownAirport);
  EXPECT_EQ(unknown.airport.name, "XXX");
  EXPECT_EQ(unknown.message_vi,
            "Chưa có dữ liệu sân bay XXX. Hãy kiểm tra quốc gia của sân bay và quy định quá cảnh.");
}

TEST_F(TransitTest, TripLevelFlagsWarningsQuestionsAndChecklist) {
  auto trip =
      assessTrip(Json{{"passport_country", "VNM"},
                      {"destination_country", "JPN"},
                      {"travel_date", "2026-11-01"},
                      {"route_segments", {{{"via", "XXX"}}, {{"via", "SIN"}}, {{"via", "JFK"}}}}},
                 *store, kNow);
  ASSERT_TRUE(trip) << trip.error().message;
  ASSERT_TRUE(trip->transit);
  EXPECT_TRUE(trip->transit->needs_attention);
  EXPECT_TRUE(trip->transit->any_visa_needed);
  ASSERT_EQ(trip->warnings.size(), 1u);
  EXPECT_EQ(trip->warnings[0].code, "transit_attention");
  EXPECT_EQ(trip->warnings[0].severity, Severity::kCritical);
  auto qs = keys(trip->questions);
  EXPECT_NE(std::find(qs.begin(), qs.end(), "segment:SIN:self_transfer"), qs.end());
  EXPECT_TRUE(toJson(*trip)["provenance_index"].contains("USA.transit.landside"));
  std::vector<std::pair<std::string, std::string>> transit_items;
  for (const auto& item : trip->checklist)
    if (item.key.rfind("transit:", 0) == 0) transit_items.push_back({item.key, item.label_vi});
  EXPECT_EQ(transit_items, (std::vector<std::pair<std::string, std::string>>{
                               {"transit:JFK", "Quá cảnh JFK: xin visa quá cảnh/nhập cảnh"},
                               {"transit:XXX", "Quá cảnh XXX: xác nhận điều kiện quá cảnh"}}));
  Json json = toJson(*trip);
  EXPECT_EQ(json["transit"]["stops"][1]["outcome"], "no_visa_needed");
  EXPECT_EQ(json["transit"]["stops"][0]["airport"]["country"], "");
}

TEST(Airports, ShippedTable) {
  EXPECT_EQ(airports().size(), 96u);
  for (const auto& a : airports())
    EXPECT_EQ(a.airside_transit, a.country != "USA" && a.country != "CAN") << a.iata;
  ASSERT_NE(findAirport("lhr"), nullptr);
  EXPECT_EQ(findAirport("LHR")->city, "London");
  EXPECT_EQ(findAirport("SHJ"), nullptr);
  EXPECT_FALSE(parseAirportTable("AAA|VNM|maybe|A|B"));
  EXPECT_FALSE(parseAirportTable("AAA|VNM|yes|A|B\nAAA|VNM|yes|A|B"));
  EXPECT_FALSE(parseAirportTable("aaa|VNM|yes|A|B"));
}

}  // namespace
}  // namespace korvane::engine
