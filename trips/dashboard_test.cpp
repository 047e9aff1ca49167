/*
 * Tests the dashboard load against a small rule store built in the fixture: one destination, XKV,
 * with a sticker visa through an online route and two required documents. Each test creates trips
 * through the Trips service at one fixed instant and reads the cards from dashboardData. The tests
 * check departure countdowns, the next milestone, the next unticked required task per member,
 * cards for trips without dates or destinations, and the refusal of malformed RPC parameters.
 */
#include "trips/dashboard.h"

#include <gtest/gtest.h>

#include "api/dispatcher.h"
#include "engine/test_adapters.h"
#include "tests/temp_dir.h"
#include "trips/dashboard_rpc.h"

namespace korvane::trips {
namespace {

using engine::testing::adapterWith;
using engine::testing::documentJson;
using engine::testing::routeJson;
using engine::testing::Sections;
using engine::testing::storeOf;
using engine::testing::visaJson;
using store::Table;

// Every day(n) below counts from this date, so day(14) is 2026-10-22.
const Instant kNow = *parseTimestamp("2026-10-08T09:30:00.000Z");  // today 2026-10-08

std::string day(int n) {
  return *addDays("2026-10-08", n);
}

// Korvania (XKV): a visa through an online route, and two required documents.
std::shared_ptr<const rules::RuleStore> korvania() {
  Sections s;
  s.entry_rules = {visaJson("visa", {{"visa_required", true}, {"visa_type", "sticker_visa"}})};
  s.application_routes = {routeJson("r", {{"channel", "online"}})};
  s.document_rules = {documentJson("photo", {}), documentJson("bank", {})};
  auto built = storeOf({adapterWith(s)});
  // A failed build records a test failure and returns null rather than aborting the fixture's
  // constructor.
  EXPECT_TRUE(built.ok()) << (built.ok() ? "" : built.error().message);
  return built.ok() ? *built : nullptr;
}

class DashboardTest : public ::testing::Test {
 protected:
  // Members initialise in declaration order: commands, records and repo each wrap the one before,
  // Trips borrows the repository and the rule set, and the dispatcher exists before the body
  // registers the methods on it.
  DashboardTest()
      : commands(host::fixedDataLocation(dir.path())),
        records(commands),
        repo(records),
        set(korvania(), rules::RuleInfo{"bundled", "test.1", {}, {}, 1}),
        trips(repo, set) {
    registerDashboardMethods(dispatcher, trips);
  }

  Json create(Json input) {
    // Fills in a default self member when none is given, and forces a VNM passport so the member
    // is assessed against the XKV rules.
    if (!input.contains("self")) input["self"] = Json{{"display_name", "An"}};
    input["self"]["passport_country"] = "VNM";
    auto trip = trips.createTrip(input, kNow);
    EXPECT_TRUE(trip.ok()) << (trip.ok() ? "" : trip.error().message);
    return trip.ok() ? *trip : Json();
  }
  Json cards() {
    auto data = dashboardData(trips, kNow);
    EXPECT_TRUE(data.ok()) << (data.ok() ? "" : data.error().message);
    // On failure, an empty array makes the callers' size assertions fail.
    return data.ok() ? (*data)["trips"] : Json::array();
  }
  Json call(const std::string& method, Json params) {
    return dispatcher.handleJson(Json{{"id", 1}, {"method", method}, {"params", params}});
  }

  testing::TempDir dir;
  host::HostCommands commands;
  store::RecordStore records;
  store::Repository repo;
  rules::ActiveSet set;
  Trips trips;
  api::Dispatcher dispatcher;
};

TEST_F(DashboardTest, DaysToDepartureAndTheNextMilestone) {
  // Departures from one day past to fifteen days ahead cover a negative count, zero, and both
  // sides of the submit milestone.
  for (int s : {-1, 0, 1, 14, 15})
    create(
        {{"title", "S" + std::to_string(s)}, {"destinations", {"XKV"}}, {"depart_date", day(s)}});
  Json list = cards();
  ASSERT_EQ(list.size(), 5u);  // listTrips order: by departure
  int expected[] = {-1, 0, 1, 14, 15};
  // The count is signed, so yesterday's departure gives -1.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(list[i]["days_to_departure"], expected[i]);

  // 15 days out the recommended submit date (14 days before departure) lies ahead; tips such as
  // the departure itself are never the next milestone, nor is anything already past.
  EXPECT_EQ(list[4]["next_milestone"]["id"], "submit");
  EXPECT_EQ(list[4]["next_milestone"]["date"], day(1));
  EXPECT_EQ(list[3]["next_milestone"]["id"], "submit");  // due today is not past
  EXPECT_EQ(list[3]["next_milestone"]["date"], day(0));
  // One day out, the submit date falls on day(-13), already past, so nothing qualifies.
  EXPECT_EQ(list[2]["next_milestone"], nullptr);  // only past dates and tips left
  EXPECT_EQ(list[0]["next_milestone"], nullptr);
  EXPECT_TRUE(list[4]["verdict_vi"].is_string());
  EXPECT_EQ(list[4]["headlines"].size(), 1u);
}

TEST_F(DashboardTest, TheNextTaskIsTheFirstRequiredItemItsOwnMemberHasNotTicked) {
  // A trip forty days out with the self member An. Bình is then written straight to the repository
  // as a second member holding no documents.
  Json trip = create({{"title", "Nhóm"}, {"destinations", {"XKV"}}, {"depart_date", day(40)}});
  const std::string id = trip["id"];
  Json binh{{"id", "m-binh"},
            {"trip_id", id},
            {"display_name", "Bình"},
            {"relation", "friend"},
            {"passport_country", "VNM"},
            {"held_documents", Json::array()}};
  ASSERT_TRUE(repo.putRecord(Table::kMembers, binh).ok());
  // Before any tick, the first required item of the first member, An, is the next task.
  Json card = cards()[0];
  ASSERT_TRUE(card["next_task"].is_object());
  const std::string an_id = card["members"][0]["id"];
  EXPECT_EQ(card["next_task"]["member_id"], an_id);
  EXPECT_EQ(card["next_task"]["member_name"], "An");

  // An ticks every item of her checklist; a tick of Bình's key by An would not count for him.
  auto context = trips.tripContext(id, kNow);
  ASSERT_TRUE(context.ok() && context->has_value());
  std::string first_key;
  // Ticks every required item under An's id and remembers the first key. The test expects Bình's
  // first required key to be the same one.
  for (const Json& item : (**context)["list"][0]["assessment"]["checklist"]) {
    if (item["level"] != "required") continue;
    if (first_key.empty()) first_key = item["key"];
    ASSERT_TRUE(repo.setMark(id, an_id, item["key"].get<std::string>(), true).ok());
  }
  card = cards()[0];
  EXPECT_EQ(card["next_task"]["member_id"], "m-binh");
  EXPECT_EQ(card["next_task"]["key"], first_key);
  // Progress reaches 50 once An's required items are ticked and Bình's are not.
  EXPECT_EQ(card["progress"]["pct"], 50);
}

TEST_F(DashboardTest, TripsWithoutDatesOrDestinationsStillGetACard) {
  create({{"title", "Chưa có ngày"}, {"destinations", {"XKV"}}});
  create({{"title", "Chưa có nơi"}, {"destinations", Json::array()}, {"depart_date", day(20)}});
  // Milestones of a departure in year 0 would leave the calendar: that trip has no timeline, and
  // the others keep their cards.
  ASSERT_TRUE(records
                  .put(Table::kTrips,
                       Json{{"id", "ancient"},
                            {"title", "Năm 0"},
                            {"destinations", {"XKV"}},
                            {"depart_date", "0000-01-05"},
                            {"return_date", "9999-01-05"},
                            {"purpose", "tourism"}},
                       "ancient")
                  .ok());
  ASSERT_TRUE(records
                  .put(Table::kMembers,
                       Json{{"id", "m0"},
                            {"trip_id", "ancient"},
                            {"display_name", "An"},
                            {"relation", "self"},
                            {"passport_country", "VNM"},
                            {"held_documents", Json::array()}},
                       "ancient")
                  .ok());
  Json list = cards();
  // The ancient trip sorts first by departure, and the undated trip sorts after the one departing
  // on day(20).
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["trip"]["id"], "ancient");
  EXPECT_EQ(list[0]["next_milestone"], nullptr);
  list.erase(0);
  const Json& undated = list[1];
  EXPECT_EQ(undated["trip"]["title"], "Chưa có ngày");
  EXPECT_EQ(undated["days_to_departure"], nullptr);
  EXPECT_EQ(undated["next_milestone"], nullptr);
  // Without a departure date there is no countdown, no milestone and no verdict.
  EXPECT_EQ(undated["verdict_vi"], nullptr);
  const Json& nowhere = list[0];
  // With no destination the card still appears, with zero progress, no next task and no headlines.
  EXPECT_EQ(nowhere["progress"]["pct"], 0);
  EXPECT_EQ(nowhere["next_task"], nullptr);
  EXPECT_EQ(nowhere["headlines"], Json::array());
}

TEST_F(DashboardTest, MethodsRefuseMalformedParamsAndStoreNothing) {
  create({{"title", "Nhật"}, {"destinations", {"XKV"}}, {"depart_date", day(14)}});
  // Each pair is a malformed call: an unreadable or non-string now, an impossible month, and ids
  // that are missing, not an array, or hold a number.
  for (const auto& [method, params] : std::vector<std::pair<std::string, Json>>{
           {"generateAlerts", {{"now", "hôm qua"}}},
           {"generateAlerts", {{"now", 5}}},
           {"dashboardData", {{"now", "2026-13-01T00:00:00Z"}}},
           {"markAlertsRead", Json::object()},
           {"markAlertsRead", {{"ids", "a"}}},
           {"markAlertsRead", {{"ids", {1}}}}}) {
    Json answer = call(method, params);
    EXPECT_TRUE(answer.contains("error")) << method << " " << params.dump();
  }
  // None of the refused calls may have stored an alert.
  EXPECT_TRUE(records.list(Table::kAlerts)->empty());

  Json generated = call("generateAlerts", {{"now", "2026-10-08T09:30:00.000Z"}});
  EXPECT_EQ(generated["result"], 2);  // submit today, expect_result in 7 days
  Json data = call("dashboardData", {{"now", "2026-10-08T09:30:00.000Z"}});
  // The previous call already stored both alerts, so this load generates none but still returns
  // the two stored ones.
  EXPECT_EQ(data["result"]["generated"], 0);
  ASSERT_EQ(data["result"]["alerts"].size(), 2u);
  Json ids = Json::array();
  for (const Json& alert : data["result"]["alerts"]) ids.push_back(alert["id"]);
  // The unknown id is ignored, so the count stays at the two alerts that exist.
  ids.push_back("no-such-alert");
  EXPECT_EQ(call("markAlertsRead", {{"ids", ids}})["result"], 2);
}

}  // namespace
}  // namespace korvane::trips
