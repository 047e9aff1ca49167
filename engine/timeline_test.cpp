#include "engine/timeline.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/assess.h"
#include "engine/test_adapters.h"
#include "engine/verdict.h"

namespace korvane::engine {
namespace {

using namespace testing;

constexpr const char* kTravel = "2026-12-20";

Json visaRequired() {
  return visaJson("visa", {{"visa_required", true}, {"visa_type", "sticker_visa"}});
}

// The Japan visa centre route: 5-10 working days, apply from 90 days before, in person.
Json jvacRoute(Json window = {{"earliest_days_before", 90}, {"latest_days_before", nullptr}}) {
  return routeJson("jvac",
                   {{"name_vi", "Trung tâm JVAC"},
                    {"in_person", true},
                    {"processing", {{"min_days", 5}, {"max_days", 10}, {"unit", "working"}}},
                    {"apply_window", window}});
}

Json arrivalForm(const std::string& id, const std::string& name, bool mandatory, Json hours,
                 Json how = nullptr) {
  Json form = {{"name", name},
               {"official_url", "https://immigration.example.org/" + id},
               {"mandatory", mandatory},
               {"submit_window_hours_before", hours}};
  if (!how.is_null()) form["how_vi"] = how;
  return rule("arrival." + id, "arrival_card", {{"arrival_form", form}});
}

class TimelineTest : public ::testing::Test {
 protected:
  // Assesses the fixture for a traveller leaving on `travel` and builds the timeline for today.
  Timeline build(const Sections& s, const std::string& today, Json profile_extra = {},
                 TimelineOptions options = {}, const std::string& travel = kTravel) {
    auto built = storeOf({adapterWith(s)});
    if (!built) throw std::runtime_error(built.error().message);
    store = *built;
    Json profile = {
        {"passport_country", "VNM"}, {"destination_country", "XKV"}, {"travel_date", travel}};
    if (profile_extra.is_object()) profile.update(profile_extra);
    auto trip = assessTrip(profile, *store, *parseTimestamp(today + "T08:00:00.000Z"));
    if (!trip) throw std::runtime_error(trip.error().message);
    auto timeline = buildTimeline(trip->destinations.at(0), travel, today, options);
    if (!timeline) throw std::runtime_error(timeline.error().message);
    return *timeline;
  }
  std::shared_ptr<const rules::RuleStore> store;
};

const Milestone* find(const Timeline& t, const std::string& id) {
  for (const auto& m : t.milestones)
    if (m.id == id) return &m;
  return nullptr;
}

std::vector<std::string> ids(const Timeline& t) {
  std::vector<std::string> out;
  for (const auto& m : t.milestones) out.push_back(m.id);
  return out;
}

Sections japan() {
  Sections s;
  s.entry_rules = {visaRequired()};
  s.application_routes = {jvacRoute()};
  return s;
}

TEST_F(TimelineTest, JapanVisaCentreWorkedExample) {
  Timeline t = build(japan(), "2026-10-01");
  ASSERT_TRUE(t.route);
  EXPECT_EQ(t.route->provenance.rule_id, "XKV.route.jvac");
  EXPECT_FALSE(t.assumed_processing);
  EXPECT_EQ(t.start_by, "2026-11-01");
  EXPECT_EQ(ids(t), (std::vector<std::string>{"window_open", "start_prep", "insurance",
                                              "book_appointment", "submit", "expect_result",
                                              "connectivity", "checkin", "depart"}));
  struct Expected {
    const char* id;
    const char* date;
    MilestoneKind kind;
    bool provenance;
  };
  for (const auto& e :
       std::vector<Expected>{{"window_open", "2026-09-21", MilestoneKind::kOfficialWindow, true},
                             {"start_prep", "2026-11-01", MilestoneKind::kRecommended, false},
                             {"insurance", "2026-11-08", MilestoneKind::kTip, false},
                             {"book_appointment", "2026-11-12", MilestoneKind::kRecommended, false},
                             {"submit", "2026-11-22", MilestoneKind::kRecommended, true},
                             {"expect_result", "2026-12-06", MilestoneKind::kRecommended, false},
                             {"connectivity", "2026-12-17", MilestoneKind::kTip, false},
                             {"checkin", "2026-12-19", MilestoneKind::kTip, false},
                             {"depart", "2026-12-20", MilestoneKind::kTip, false}}) {
    const Milestone* m = find(t, e.id);
    ASSERT_NE(m, nullptr) << e.id;
    EXPECT_EQ(m->date, e.date) << e.id;
    EXPECT_EQ(m->kind, e.kind) << e.id;
    EXPECT_EQ(m->provenance.has_value(), e.provenance) << e.id;
  }
  EXPECT_EQ(find(t, "window_open")->status, MilestoneStatus::kPast);
  EXPECT_EQ(find(t, "start_prep")->status, MilestoneStatus::kUpcoming);
  EXPECT_EQ(find(t, "start_prep")->detail_vi,
            "Thu thập giấy tờ, dịch thuật/công chứng nếu cần (dự trù 21 ngày).");
  EXPECT_EQ(find(t, "book_appointment")->detail_vi,
            "Lịch hẹn tại Trung tâm JVAC có thể kín vào mùa cao điểm.");
  EXPECT_EQ(find(t, "submit")->detail_vi,
            "Dựa trên thời gian xử lý tối đa ~14 ngày cộng 14 ngày dự phòng. Thời gian xử lý là "
            "ước tính vận hành, không phải cam kết.");
  EXPECT_EQ(t.verdict, TimelineVerdict::kOnTrack);
  EXPECT_EQ(t.verdict_vi,
            "Đủ thời gian. Nên bắt đầu chuẩn bị từ 01/11/2026 và nộp trước 22/11/2026.");
}

TEST_F(TimelineTest, VerdictFollowsToday) {
  struct Case {
    const char* today;
    TimelineVerdict verdict;
    const char* text;
  };
  const Case cases[] = {
      {"2026-11-01", TimelineVerdict::kOnTrack,
       "Đủ thời gian. Nên bắt đầu chuẩn bị từ 01/11/2026 và nộp trước 22/11/2026."},
      {"2026-11-02", TimelineVerdict::kTight,
       "Thời gian khá sát: nên nộp hồ sơ trước 22/11/2026. Bắt đầu chuẩn bị ngay."},
      {"2026-11-10", TimelineVerdict::kTight,
       "Thời gian khá sát: nên nộp hồ sơ trước 22/11/2026. Bắt đầu chuẩn bị ngay."},
      {"2026-11-22", TimelineVerdict::kTight,
       "Thời gian khá sát: nên nộp hồ sơ trước 22/11/2026. Bắt đầu chuẩn bị ngay."},
      {"2026-11-25", TimelineVerdict::kLate,
       "Bạn đang trễ so với lịch khuyến nghị: còn 25 ngày trước khi đi, trong khi nên có ít "
       "nhất 49 ngày. Hãy nộp càng sớm càng tốt."},
  };
  for (const auto& c : cases) {
    Timeline t = build(japan(), c.today);
    EXPECT_EQ(t.verdict, c.verdict) << c.today;
    EXPECT_EQ(t.verdict_vi, c.text) << c.today;
  }
}

TEST_F(TimelineTest, SubmitDateStaysInsideTheApplicationWindow) {
  struct Case {
    Json window;
    const char* submit;
    const char* start_by;
  };
  const Case cases[] = {
      // Opens only 20 days before: the submit date moves up to the opening day.
      {{{"earliest_days_before", 20}, {"latest_days_before", nullptr}}, "2026-11-30", "2026-11-09"},
      // Closes 30 days before: the submit date moves back to the last day.
      {{{"earliest_days_before", nullptr}, {"latest_days_before", 30}}, "2026-11-20", "2026-10-30"},
  };
  for (const auto& c : cases) {
    Sections s;
    s.entry_rules = {visaRequired()};
    s.application_routes = {jvacRoute(c.window)};
    Timeline t = build(s, "2026-10-01");
    EXPECT_EQ(find(t, "submit")->date, c.submit) << c.window.dump();
    EXPECT_EQ(t.start_by, c.start_by) << c.window.dump();
  }
}

TEST_F(TimelineTest, TooLateAfterTheLatestApplicationDate) {
  Sections s;
  s.entry_rules = {visaRequired()};
  s.application_routes = {jvacRoute({{"earliest_days_before", 90}, {"latest_days_before", 10}})};
  Timeline t = build(s, "2026-12-11");
  const Milestone* close = find(t, "window_close");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->date, "2026-12-10");
  EXPECT_EQ(close->kind, MilestoneKind::kOfficialDeadline);
  EXPECT_EQ(close->status, MilestoneStatus::kPast);
  EXPECT_EQ(t.verdict, TimelineVerdict::kTooLate);
  EXPECT_EQ(t.verdict_vi,
            "Đã qua hạn nộp muộn nhất theo quy định (10/12/2026). Cân nhắc đổi ngày đi hoặc lộ "
            "trình khác.");
  // On the last day itself the traveller is late, not too late.
  EXPECT_EQ(build(s, "2026-12-10").verdict, TimelineVerdict::kLate);
}

TEST_F(TimelineTest, VisaFreeDestinationWithArrivalForms) {
  Sections s;
  s.entry_rules = {visaJson("visa", {{"visa_required", false}, {"visa_type", "visa_free"}})};
  s.arrival_forms = {
      arrivalForm("tdac", "TDAC", true, 72, "Khai trực tuyến trên trang chính thức.  "),
      arrivalForm("health", "Tờ khai y tế", false, nullptr)};
  Timeline t = build(s, "2026-12-05");
  EXPECT_EQ(t.verdict, TimelineVerdict::kNoVisaNeeded);
  EXPECT_EQ(t.verdict_vi,
            "Không cần xin visa trước cho chuyến đi này — chỉ cần chuẩn bị giấy tờ và khai báo "
            "nhập cảnh (nếu có).");
  EXPECT_FALSE(t.route);
  EXPECT_FALSE(t.start_by);
  EXPECT_EQ(ids(t), (std::vector<std::string>{"insurance", "arrival_ XKV.arrival.health",
                                              "arrival_ XKV.arrival.tdac", "connectivity",
                                              "checkin", "depart"}));
  EXPECT_EQ(find(t, "insurance")->date, "2026-12-06");
  EXPECT_EQ(find(t, "insurance")->detail_vi, "Mua trước khi đi để được bảo vệ khi hủy chuyến.");

  const Milestone* tdac = find(t, "arrival_ XKV.arrival.tdac");
  EXPECT_EQ(tdac->date, "2026-12-17");
  EXPECT_EQ(tdac->title_vi, "Khai TDAC");
  EXPECT_EQ(tdac->detail_vi,
            "Khai trong vòng 3 ngày trước khi đến. Khai trực tuyến trên trang chính thức.");
  EXPECT_EQ(tdac->kind, MilestoneKind::kOfficialWindow);
  ASSERT_TRUE(tdac->provenance);
  EXPECT_EQ(tdac->provenance->rule_id, "XKV.arrival.tdac");
  EXPECT_EQ(tdac->status, MilestoneStatus::kDueSoon);

  const Milestone* health = find(t, "arrival_ XKV.arrival.health");
  EXPECT_EQ(health->date, "2026-12-17");
  EXPECT_EQ(health->title_vi, "Có thể khai Tờ khai y tế");
  EXPECT_EQ(health->detail_vi, "Khai trước khi đến.");
  EXPECT_EQ(health->kind, MilestoneKind::kTip);
}

TEST_F(TimelineTest, ArrivalWindowRoundsToWholeDays) {
  struct Case {
    int hours;
    const char* date;
    const char* detail;
  };
  for (const auto& c :
       std::vector<Case>{{36, "2026-12-18", "Khai trong vòng 2 ngày trước khi đến."},
                         {96, "2026-12-16", "Khai trong vòng 4 ngày trước khi đến."},
                         {25, "2026-12-18", "Khai trong vòng 1 ngày trước khi đến."}}) {
    Sections s;
    s.entry_rules = {visaJson("visa", {{"visa_required", false}, {"visa_type", "visa_free"}})};
    s.arrival_forms = {arrivalForm("card", "Thẻ", true, c.hours)};
    const Timeline t = build(s, "2026-12-01");
    const Milestone* m = find(t, "arrival_ XKV.arrival.card");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->date, c.date) << c.hours;
    EXPECT_EQ(m->detail_vi, c.detail) << c.hours;
  }
}

TEST_F(TimelineTest, AssumedProcessingWhenTheRoutePublishesNone) {
  struct Case {
    const char* channel;
    const char* submit;  // travel - (assumed + buffer)
    const char* start_by;
    const char* detail;
  };
  const Case cases[] = {
      {"vac", "2026-11-15", "2026-10-25",
       "Chưa có dữ liệu thời gian xử lý chính thức cho lộ trình này — mốc dựa trên giả định ~21 "
       "ngày cộng 14 ngày dự phòng. Hãy hỏi nơi nhận hồ sơ."},
      {"online", "2026-12-06", "2026-12-01",
       "Chưa có dữ liệu thời gian xử lý chính thức cho lộ trình này — mốc dựa trên giả định ~7 "
       "ngày cộng 7 ngày dự phòng. Hãy hỏi nơi nhận hồ sơ."},
  };
  for (const auto& c : cases) {
    Sections s;
    s.entry_rules = {visaRequired()};
    s.application_routes = {routeJson("r", {{"channel", c.channel}})};
    Timeline t = build(s, "2026-10-01");
    EXPECT_TRUE(t.assumed_processing) << c.channel;
    EXPECT_EQ(find(t, "submit")->date, c.submit) << c.channel;
    EXPECT_EQ(find(t, "submit")->detail_vi, c.detail) << c.channel;
    EXPECT_EQ(t.start_by, c.start_by) << c.channel;
    EXPECT_EQ(find(t, "book_appointment"), nullptr) << "no visit required";
  }
}

TEST_F(TimelineTest, OptionsOverrideBufferAndPreparation) {
  Timeline t = build(japan(), "2026-10-01", {}, TimelineOptions{0, 3});
  EXPECT_EQ(find(t, "submit")->date, "2026-12-06");
  EXPECT_EQ(t.start_by, "2026-12-03");
  EXPECT_EQ(find(t, "start_prep")->detail_vi,
            "Thu thập giấy tờ, dịch thuật/công chứng nếu cần (dự trù 3 ngày).");
}

TEST_F(TimelineTest, ProcessingDays) {
  struct Case {
    Json processing;
    const char* channel;
    rules::Int days;
  };
  const Case cases[] = {
      {{{"min_days", 5}, {"max_days", 10}, {"unit", "working"}}, "vac", 14},
      {{{"min_days", nullptr}, {"max_days", 5}, {"unit", "working"}}, "vac", 7},
      {{{"min_days", 15}, {"max_days", nullptr}, {"unit", "working"}}, "vac", 21},
      {{{"min_days", 3}, {"max_days", 6}, {"unit", "working"}}, "vac", 10},
      {{{"min_days", nullptr}, {"max_days", 10}, {"unit", "calendar"}}, "vac", 10},
      {{{"min_days", nullptr}, {"max_days", nullptr}, {"unit", "working"}}, "online", 7},
      {nullptr, "embassy", 21},
  };
  for (const auto& c : cases) {
    auto built = storeOf({adapterWith(
        Sections{.entry_rules = Json::array({visaRequired()}),
                 .application_routes = Json::array(
                     {routeJson("r", {{"channel", c.channel}, {"processing", c.processing}})})})});
    ASSERT_TRUE(built) << built.error().message;
    const rules::Rule* rule = (*built)->getRule("XKV.route.r");
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(processingDays(*rule->route()), c.days) << c.processing.dump();
  }
  // The closed form agrees with counting working days back from the reference Monday.
  rules::Route route;
  route.processing = rules::Processing{};
  for (int r = 0; r <= 30; ++r) {
    route.processing->max_days = r;
    auto first = businessDaysBefore("2026-01-05", r);
    ASSERT_TRUE(first);
    EXPECT_EQ(processingDays(route), *daysBetween(*first, "2026-01-05")) << r;
  }
}

TEST_F(TimelineTest, FailingPassportAddsRenewalToday) {
  Sections s = japan();
  s.entry_rules.push_back(passportJson(180, "beyond_arrival"));
  Timeline t = build(s, "2026-10-01", {{"passport_expiry", "2027-01-10"}});
  const Milestone* renew = find(t, "renew_passport");
  ASSERT_NE(renew, nullptr);
  EXPECT_EQ(renew->date, "2026-10-01");
  EXPECT_EQ(renew->status, MilestoneStatus::kToday);
  EXPECT_EQ(renew->kind, MilestoneKind::kOfficialDeadline);
  EXPECT_EQ(renew->title_vi, "Gia hạn / làm hộ chiếu mới");
  EXPECT_FALSE(renew->detail_vi.empty());
  ASSERT_TRUE(renew->provenance);
  EXPECT_EQ(renew->provenance->rule_id, "XKV.passport.validity");
  EXPECT_EQ(find(build(s, "2026-10-01", {{"passport_expiry", "2028-01-10"}}), "renew_passport"),
            nullptr);
}

// Telling someone who may need a visa "no visa needed" would be wrong: without a route to plan
// on, the timeline says it cannot schedule instead.
TEST_F(TimelineTest, NoUsableRouteIsNotNoVisaNeeded) {
  Sections closed;
  closed.entry_rules = {visaRequired()};
  closed.application_routes = {routeJson(
      "abroad", {}, {{"conditions", {{{"type", "residence_not_in"}, {"countries", {"VNM"}}}}}})};
  Timeline t = build(closed, "2026-10-01", {{"residence_country", "VNM"}});
  EXPECT_EQ(t.verdict, TimelineVerdict::kUndetermined);
  EXPECT_FALSE(t.route);
  EXPECT_EQ(find(t, "insurance")->date, "2026-12-06");

  auto missing = buildTimeline(noAdapterAssessment("XKZ"), kTravel, "2026-10-01");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->verdict, TimelineVerdict::kUndetermined);
  EXPECT_EQ(toJson(*missing)["verdict"], "undetermined");

  DestinationAssessment home = noAdapterAssessment("VNM");
  home.overall = Verdict::kVisaFree;  // a citizen going home
  auto citizen = buildTimeline(home, kTravel, "2026-10-01");
  ASSERT_TRUE(citizen);
  EXPECT_EQ(citizen->verdict, TimelineVerdict::kNoVisaNeeded);
}

TEST(MilestoneStatusTest, CountsDaysFromToday) {
  struct Case {
    const char* date;
    MilestoneStatus status;
  };
  for (const auto& c : std::vector<Case>{{"2026-09-30", MilestoneStatus::kPast},
                                         {"2026-10-01", MilestoneStatus::kToday},
                                         {"2026-10-02", MilestoneStatus::kDueSoon},
                                         {"2026-10-15", MilestoneStatus::kDueSoon},
                                         {"2026-10-16", MilestoneStatus::kUpcoming}}) {
    auto status = milestoneStatus(c.date, "2026-10-01");
    ASSERT_TRUE(status) << c.date;
    EXPECT_EQ(*status, c.status) << c.date;
  }
  EXPECT_FALSE(milestoneStatus("2026-02-30", "2026-10-01"));
  EXPECT_FALSE(milestoneStatus("2026-10-01", "today"));
}

TEST(BuildTimelineTest, RejectsBadDatesAndOptions) {
  DestinationAssessment d = noAdapterAssessment("XKZ");
  EXPECT_EQ(buildTimeline(d, "2026-13-01", "2026-10-01").error().code, "invalid_date");
  EXPECT_EQ(buildTimeline(d, kTravel, "").error().code, "invalid_date");
  // Pushed before year 0000 by the insurance milestone.
  EXPECT_EQ(buildTimeline(d, "0000-01-05", "0000-01-01").error().code, "invalid_date");
  EXPECT_FALSE(buildTimeline(d, kTravel, "2026-10-01", TimelineOptions{-1, std::nullopt}));
}

TEST_F(TimelineTest, JsonMembers) {
  Json j = toJson(build(japan(), "2026-10-01"));
  std::vector<std::string> keys;
  for (auto& [key, value] : j.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"travel_date", "today", "route", "milestones", "start_by",
                                      "verdict", "verdict_vi", "assumed_processing"}));
  EXPECT_EQ(j["route"]["rule"]["rule_id"], "XKV.route.jvac");
  EXPECT_EQ(j["verdict"], "on_track");
  const Json& first = j["milestones"][0];
  EXPECT_EQ(first["id"], "window_open");
  EXPECT_EQ(first["kind"], "official_window");
  EXPECT_EQ(first["status"], "past");
  EXPECT_EQ(first["provenance"]["rule_id"], "XKV.route.jvac");
  EXPECT_FALSE(j["milestones"][1].contains("provenance"));
}

}  // namespace
}  // namespace korvane::engine
