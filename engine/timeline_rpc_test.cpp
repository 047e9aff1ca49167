#include "engine/timeline_rpc.h"

#include <gtest/gtest.h>

#include "engine/test_adapters.h"

namespace korvane::engine {
namespace {

using namespace testing;

class TimelineRpcTest : public ::testing::Test {
 protected:
  TimelineRpcTest() : set(buildStore(), rules::RuleInfo{"bundled", "test", {}, {}, 1}) {
    registerTimelineMethods(dispatcher, set);
  }
  static std::shared_ptr<const rules::RuleStore> buildStore() {
    Sections s;
    s.entry_rules = {visaJson("visa", {{"visa_required", true}, {"visa_type", "sticker_visa"}})};
    s.application_routes = {routeJson(
        "jvac",
        {{"in_person", true},
         {"processing", {{"min_days", 5}, {"max_days", 10}, {"unit", "working"}}},
         {"apply_window", {{"earliest_days_before", 90}, {"latest_days_before", nullptr}}}})};
    auto store = storeOf({adapterWith(s)});
    return store ? *store : nullptr;
  }
  Json call(const std::string& method, Json params) {
    return dispatcher.handleJson(Json{{"id", 1}, {"method", method}, {"params", params}});
  }
  static Json profile(Json extra = Json::object()) {
    Json p = {
        {"passport_country", "VNM"}, {"destination_country", "XKV"}, {"travel_date", "2026-12-20"}};
    p.update(extra);
    return p;
  }
  api::Dispatcher dispatcher;
  rules::ActiveSet set;
};

TEST_F(TimelineRpcTest, BuildsTheTimelineAndItsCalendar) {
  Json answer = call("buildTimeline", {{"profile", profile()}, {"now", "2026-10-01T23:59:00Z"}});
  ASSERT_TRUE(answer.contains("result")) << answer.dump();
  const Json& timeline = answer["result"];
  EXPECT_EQ(timeline["today"], "2026-10-01");
  EXPECT_EQ(timeline["travel_date"], "2026-12-20");
  EXPECT_EQ(timeline["start_by"], "2026-11-01");
  EXPECT_EQ(timeline["verdict"], "on_track");

  Json tight = call("buildTimeline", {{"profile", profile()},
                                      {"now", "2026-11-10T00:00:00Z"},
                                      {"destination", "XKV"},
                                      {"options", {{"prep_days", 7}}}});
  EXPECT_EQ(tight["result"]["verdict"], "on_track") << "a shorter preparation leaves time";
  EXPECT_EQ(tight["result"]["start_by"], "2026-11-15");

  Json ics =
      call("timelineToIcs",
           {{"timeline", timeline},
            {"title", "Chuyến đi · Korvania"},
            {"options",
             {{"stampISO", "2026-10-01T08:00:00.000Z"}, {"siteUrl", "https://example.org/"}}}});
  ASSERT_TRUE(ics.contains("result")) << ics.dump();
  const std::string text = ics["result"].get<std::string>();
  EXPECT_EQ(text.rfind("BEGIN:VCALENDAR\r\n", 0), 0u);
  EXPECT_NE(text.find("UID:submit-20261122-20@example.org\r\nDTSTAMP:20261001T080000Z\r\n"),
            std::string::npos);
  std::string unfolded = text;
  for (std::size_t at; (at = unfolded.find("\r\n ")) != std::string::npos;) unfolded.erase(at, 3);
  EXPECT_NE(unfolded.find("— Nguồn: https://immigration.example.org/visa\r\n"), std::string::npos);
  EXPECT_EQ(text.find("UID:connectivity"), std::string::npos);
  Json with_tips =
      call("timelineToIcs",
           {{"timeline", timeline}, {"title", "T"}, {"options", {{"includeTips", true}}}});
  EXPECT_NE(with_tips["result"].get<std::string>().find("UID:connectivity-20261217-1@korvane.app"),
            std::string::npos);
}

TEST_F(TimelineRpcTest, BadInputIsAClearError) {
  const Json milestone = {{"id", "submit"},
                          {"date", "2026-11-22"},
                          {"title_vi", "Nộp"},
                          {"detail_vi", "x"},
                          {"kind", "recommended"}};
  auto withMilestone = [&](const char* member, Json value) {
    Json m = milestone;
    m[member] = std::move(value);
    return Json{{"timeline", {{"milestones", {m}}}}, {"title", "T"}};
  };
  const std::pair<const char*, Json> cases[] = {
      {"buildTimeline", Json::object()},
      {"buildTimeline", {{"profile", "VNM"}}},
      {"buildTimeline", {{"profile", profile({{"travel_date", nullptr}})}}},
      {"buildTimeline", {{"profile", profile()}, {"destination", "JPN"}}},
      {"buildTimeline", {{"profile", profile()}, {"destination", 7}}},
      {"buildTimeline", {{"profile", profile()}, {"now", "tomorrow"}}},
      {"buildTimeline", {{"profile", profile()}, {"options", {{"buffer_days", -1}}}}},
      {"buildTimeline", {{"profile", profile()}, {"options", {{"prep_days", 2.5}}}}},
      {"buildTimeline", {{"profile", profile()}, {"options", "fast"}}},
      {"timelineToIcs", Json::object()},
      {"timelineToIcs", {{"timeline", {{"milestones", Json::array()}}}}},
      {"timelineToIcs", {{"timeline", {{"milestones", 3}}}, {"title", "T"}}},
      {"timelineToIcs", {{"timeline", {{"milestones", {1}}}}, {"title", "T"}}},
      {"timelineToIcs", withMilestone("kind", "urgent")},
      {"timelineToIcs", withMilestone("date", "22/11/2026")},
      {"timelineToIcs", withMilestone("id", "submit\r\nBEGIN:VEVENT")},
      {"timelineToIcs", withMilestone("title_vi", nullptr)},
      {"timelineToIcs", withMilestone("provenance", {{"sources", {{{"url", 5}}}}})},
      {"timelineToIcs", withMilestone("provenance", "JPN")},
      {"timelineToIcs",
       {{"timeline", {{"milestones", {milestone}}}},
        {"title", "T"},
        {"options", {{"includeTips", "yes"}}}}},
      {"timelineToIcs",
       {{"timeline", {{"milestones", {milestone}}}},
        {"title", "T"},
        {"options", {{"stampISO", "now"}}}}},
      {"timelineToIcs",
       {{"timeline", {{"milestones", {milestone}}}},
        {"title", "T"},
        {"options", {{"siteUrl", "korvane.app"}}}}},
  };
  for (const auto& [method, params] : cases) {
    Json answer = call(method, params);
    ASSERT_TRUE(answer.contains("error")) << method << " " << params.dump();
    EXPECT_FALSE(answer["error"]["message"].get<std::string>().empty());
  }
  // A milestone without provenance is fine.
  Json ok = call("timelineToIcs", {{"timeline", {{"milestones", {milestone}}}}, {"title", "T"}});
  EXPECT_TRUE(ok.contains("result")) << ok.dump();
}

}  // namespace
}  // namespace korvane::engine
