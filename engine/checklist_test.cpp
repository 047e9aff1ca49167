#include "engine/checklist.h"

#include <gtest/gtest.h>

#include "engine/assess.h"
#include "engine/test_adapters.h"

namespace korvane::engine {
namespace {

using namespace testing;

const Instant kNow = *parseTimestamp("2026-10-08T00:00:00.000Z");

Sections withDocuments() {
  Sections s;
  s.entry_rules = {visaJson("visa", {{"visa_required", true},
                                     {"visa_type", "sticker_visa"},
                                     {"route_keys", {"vac", "abroad", "mission"}}}),
                   passportJson(180, "beyond_arrival")};
  s.application_routes = {
      routeJson("vac", {{"steps_vi", {"Điền đơn", "Nộp hồ sơ"}}}),
      routeJson("abroad", {}, {{"residence_country", "DEU"}}),
      routeJson("mission", {},
                {{"conditions", {{{"type", "residence_not_in"}, {"countries", {"VNM"}}}}}})};
  s.document_rules = {
      documentJson("photo", {{"category", "photo"},
                             {"notes_vi", "Nền trắng."},
                             {"translation_note_vi", "Không cần dịch."}}),
      // A second version of the same document: one line, the newer one.
      documentJson("photo", {{"category", "photo"}, {"name_vi", "Ảnh 4x6"}},
                   {{"rule_id", "XKV.doc.photo.v2"}, {"version", 2}}),
      documentJson("insurance", {{"category", "insurance"}, {"level", "recommended"}}),
      documentJson("sponsor", {{"route_keys", {"mission"}}, {"category", "financial"}}),
      documentJson("birth", {{"category", "minor"}},
                   {{"conditions", {{{"type", "age_lt"}, {"years", 18}}}}})};
  s.arrival_forms = {rule("arrival", "arrival_card",
                          {{"arrival_form",
                            {{"name", "eArrival"},
                             {"official_url", "https://immigration.example.org/a"},
                             {"mandatory", true},
                             {"submit_window_hours_before", 72},
                             {"cost", nullptr},
                             {"how_vi", "Khai trực tuyến."}}}})};
  return s;
}

std::vector<std::string> keys(const std::vector<ChecklistItem>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.key);
  return out;
}

TEST(BuildChecklist, KeysGateOrderAndTips) {
  Sections free;
  free.entry_rules = {visaJson("visa", {{"visa_required", false}, {"visa_type", "visa_free"}})};
  free.application_routes = {routeJson("vac", {})};
  free.document_rules = {documentJson("photo", {{"category", "photo"}, {"level", "recommended"}})};
  auto store = storeOf({adapterWith(withDocuments()), adapterWith(free, "XKQ", "Quokka")});
  ASSERT_TRUE(store) << store.error().message;
  auto trip = assessTrip(Json{{"passport_country", "VNM"},
                              {"destination_country", "XKV"},
                              {"additional_destinations", {"XKQ"}},
                              {"residence_country", "VNM"},
                              {"travel_date", "2026-12-01"}},
                         **store, kNow);
  ASSERT_TRUE(trip) << trip.error().message;
  EXPECT_EQ(keys(trip->checklist),
            (std::vector<std::string>{"XKV:passport_validity", "XKV:apply:vac", "XKV:doc:photo",
                                      "XKV:arrival:eArrival", "XKV:doc:birth", "XKV:doc:insurance",
                                      "XKQ:doc:photo", "tip:copies", "tip:connectivity",
                                      "tip:money", "tip:emergency"}));
  const auto& c = trip->checklist;
  EXPECT_EQ(c[0].label_vi, "Hộ chiếu còn hạn đến ít nhất 30/05/2027");
  EXPECT_EQ(c[1].label_vi, "Nộp hồ sơ: Tuyến vac");
  EXPECT_EQ(c[1].notes_vi, "Điền đơn → Nộp hồ sơ");
  ASSERT_TRUE(c[1].due_date);  // present, null: the route has no application window
  EXPECT_EQ(*c[1].due_date, std::nullopt);
  EXPECT_EQ(c[2].label_vi, "Ảnh 4x6");
  EXPECT_FALSE(c[2].notes_vi);
  EXPECT_EQ(c[3].label_vi, "Khai eArrival");
  EXPECT_EQ(c[3].notes_vi, "Khai trực tuyến. Mở khai từ 28/11/2026.");
  EXPECT_EQ(c[3].due_date, std::optional<std::optional<std::string>>("2026-12-01"));
  // Age unknown: the minors' document may apply, so it is conditional.
  EXPECT_EQ(c[4].level, ChecklistLevel::kConditional);
  ASSERT_TRUE(c[4].conditions);
  EXPECT_EQ(c[5].level, ChecklistLevel::kRecommended);
  EXPECT_EQ(c[7].kind, ChecklistKind::kTip);
  EXPECT_EQ(toJson(c[7])["kind"], "tip");
}

TEST(BuildChecklist, InsuranceTipOnlyWithoutInsuranceDocument) {
  Sections s;
  s.entry_rules = {visaJson("visa", {{"visa_required", false}, {"visa_type", "visa_free"}})};
  auto store = storeOf({adapterWith(s)});
  ASSERT_TRUE(store);
  auto trip =
      assessTrip(Json{{"passport_country", "VNM"}, {"destination_country", "XKV"}}, **store, kNow);
  ASSERT_TRUE(trip);
  EXPECT_EQ(keys(trip->checklist),
            (std::vector<std::string>{"tip:insurance", "tip:copies", "tip:connectivity",
                                      "tip:money", "tip:emergency"}));
  EXPECT_EQ(trip->checklist[0].why_vi,
            "Chi phí y tế ở nước ngoài có thể rất cao. Bảo hiểm còn giúp khi hủy chuyến, mất "
            "hành lý hoặc trễ chuyến.");
}

TEST(DestinationDocuments, OnlyForOpenRoutes) {
  auto store = storeOf({adapterWith(withDocuments())});
  ASSERT_TRUE(store);
  // Living abroad opens the mission route, whose sponsor letter then appears.
  auto trip = assessTrip(Json{{"passport_country", "VNM"},
                              {"destination_country", "XKV"},
                              {"residence_country", "DEU"},
                              {"age", 30}},
                         **store, kNow);
  ASSERT_TRUE(trip);
  std::vector<std::string> docs;
  for (const auto& d : trip->destinations[0].documents) docs.push_back(d.rule->rule_id);
  EXPECT_EQ(docs,
            (std::vector<std::string>{"XKV.doc.photo.v2", "XKV.doc.insurance", "XKV.doc.sponsor"}));
}

}  // namespace
}  // namespace korvane::engine
