#include "trips/alerts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <barrier>
#include <map>
#include <thread>

#include "engine/test_adapters.h"
#include "tests/temp_dir.h"

namespace korvane::trips {
namespace {

using engine::testing::adapterWith;
using engine::testing::documentJson;
using engine::testing::passportJson;
using engine::testing::routeJson;
using engine::testing::Sections;
using engine::testing::storeOf;
using engine::testing::visaJson;
using store::Table;

const Instant kNow = *parseTimestamp("2026-10-08T09:30:00.000Z");  // today 2026-10-08

std::string day(int n) {
  return *addDays("2026-10-08", n);
}
Instant at(int days) {
  return kNow + std::chrono::days(days);
}

constexpr const char* kAssumedSubmit =
    "Chưa có dữ liệu thời gian xử lý chính thức cho lộ trình này — mốc dựa trên giả định ~7 ngày "
    "cộng 7 ngày dự phòng. Hãy hỏi nơi nhận hồ sơ.";

// Korvania (XKV): a visa through an online route with no published processing time (submit 14
// days before departure), passports valid 180 days beyond arrival, two documents. The versions
// move rules "XKV.visa.b", "XKV.visa_a" and "XKV.doc.c".
std::shared_ptr<const rules::RuleStore> korvania(int b = 1, int a = 1, int c = 1) {
  Sections s;
  s.entry_rules = {visaJson("visa.b", {{"visa_required", true}, {"visa_type", "sticker_visa"}},
                            {{"version", b}}),
                   passportJson(180, "beyond_arrival")};
  s.application_routes = {routeJson("r", {{"channel", "online"}})};
  s.document_rules = {documentJson("a", {}, {{"rule_id", "XKV.visa_a"}, {"version", a}}),
                      documentJson("c", {}, {{"version", c}})};
  auto built = storeOf({adapterWith(s)});
  EXPECT_TRUE(built.ok()) << (built.ok() ? "" : built.error().message);
  return built.ok() ? *built : nullptr;
}

class Alerts : public ::testing::Test {
 protected:
  Alerts()
      : commands(host::fixedDataLocation(dir.path())),
        records(commands),
        repo(records),
        set(korvania(), rules::RuleInfo{"bundled", "test.1", {}, {}, 1}),
        trips(repo, set) {
    repo.subscribeChanges([this] { ++notifications; });
  }

  // A trip departing `depart` days from today, its self member "Lan" with `self` merged in.
  Json trip(const std::string& title, Json dates, Json self = Json::object()) {
    Json input{{"title", title}, {"destinations", {"XKV"}}};
    input.update(dates);
    Json member{{"display_name", "Lan"}, {"passport_country", "VNM"}};
    member.update(self);
    input["self"] = member;
    auto created = trips.createTrip(input, kNow);
    EXPECT_TRUE(created.ok()) << (created.ok() ? "" : created.error().message);
    return created.ok() ? *created : Json();
  }
  Json departing(const std::string& title, int depart, Json self = Json::object()) {
    return trip(title, {{"depart_date", day(depart)}}, std::move(self));
  }
  void addMember(const Json& trip, const std::string& id, const std::string& name, Json extra) {
    Json member{{"id", id},
                {"trip_id", trip["id"]},
                {"display_name", name},
                {"relation", "friend"},
                {"passport_country", "VNM"},
                {"held_documents", Json::array()}};
    member.update(extra);
    ASSERT_TRUE(repo.putRecord(Table::kMembers, member).ok());
  }
  int generate(Instant now = kNow) {
    auto count = generateAlerts(trips, now);
    EXPECT_TRUE(count.ok()) << (count.ok() ? "" : count.error().message);
    return count.ok() ? *count : -1;
  }
  std::map<std::string, Json> byKey() {
    std::map<std::string, Json> out;
    auto alerts = repo.listAlerts();
    EXPECT_TRUE(alerts.ok());
    if (alerts.ok())
      for (const Json& alert : *alerts) out[alert["key"].get<std::string>()] = alert;
    return out;
  }
  std::vector<std::string> keysOfKind(const std::string& kind) {
    std::vector<std::string> out;
    for (const auto& [key, alert] : byKey())
      if (alert["kind"] == kind) out.push_back(key);
    return out;
  }
  void replaceRules(std::shared_ptr<const rules::RuleStore> store) {
    ASSERT_TRUE(set.replaceActiveSet(std::move(store), {"pack", "test.2", {}, {}, 1}).ok());
  }

  testing::TempDir dir;
  host::HostCommands commands;
  store::RecordStore records;
  store::Repository repo;
  rules::ActiveSet set;
  Trips trips;
  int notifications = 0;
};

TEST_F(Alerts, MilestonesDueWithinAWeekAndTheDepartureItself) {
  struct Case {
    const char* milestone;
    int due_in;        // days from today to the milestone
    int depart_in;     // days from today to departure
    const char* body;  // nullptr: no alert for this milestone
  } cases[] = {
      {"submit", -1, 13, nullptr},
      {"submit", 0, 14, "Hôm nay (08/10/2026). "},
      {"submit", 7, 21, "Còn 7 ngày (15/10/2026). "},
      {"submit", 8, 22, nullptr},
      {"depart", 0, 0, "Hôm nay (08/10/2026). Có mặt tại sân bay quốc tế trước 3 giờ."},
      {"connectivity", 3, 6, nullptr},  // a tip other than the departure
  };
  std::vector<Json> made;
  for (const Case& c : cases)
    made.push_back(departing(std::string("Chuyến ") + c.milestone, c.depart_in));
  EXPECT_GT(generate(), 0);
  EXPECT_EQ(notifications, static_cast<int>(std::size(cases)) + 1);  // creates, then one run

  auto alerts = byKey();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string id = made[i]["id"];
    const std::string key = id + ":" + c.milestone + ":" + day(c.due_in);
    SCOPED_TRACE(key);
    if (!c.body) {
      for (const auto& [stored, alert] : alerts)
        EXPECT_NE(stored.rfind(id + ":" + c.milestone + ":", 0), 0u);
      continue;
    }
    ASSERT_TRUE(alerts.contains(key));
    const Json& alert = alerts[key];
    EXPECT_EQ(alert["trip_id"], id);
    EXPECT_EQ(alert["kind"], "deadline");
    std::string body = c.body;
    if (std::string(c.milestone) == "submit") {
      EXPECT_EQ(alert["title"], "Chuyến submit: Nộp hồ sơ (khuyến nghị)");
      body += kAssumedSubmit;
    } else {
      EXPECT_EQ(alert["title"], "Chuyến depart: Khởi hành");
    }
    EXPECT_EQ(alert["body"], body);
    EXPECT_EQ(alert["due"], day(c.due_in));
    EXPECT_EQ(alert["read"], false);
  }

  // Nothing new: nothing stored and nobody told.
  const int before = notifications;
  EXPECT_EQ(generate(), 0);
  EXPECT_EQ(notifications, before);
}

TEST_F(Alerts, ArchivedAndFinishedTripsGetNothingNewAndKeepTheirAlerts) {
  Json archived = departing("Lưu trữ", 14);
  Json finished = trip("Đã về", {{"depart_date", day(-1)}, {"return_date", day(1)}});
  Json active = departing("Sắp đi", 30);
  EXPECT_GT(generate(), 0);
  const auto before = byKey();
  archived["archived"] = true;
  ASSERT_TRUE(trips.updateTrip(archived).ok());

  // Two days on the finished trip came back yesterday; new rule versions would now alert every
  // active trip.
  replaceRules(korvania(2));
  EXPECT_EQ(generate(at(2)), 1);
  auto after = byKey();
  EXPECT_EQ(after.size(), before.size() + 1);
  for (const auto& [key, alert] : before) EXPECT_TRUE(after.contains(key)) << key;
  EXPECT_EQ(keysOfKind("rule_change"),
            std::vector<std::string>{active["id"].get<std::string>() + ":rules:XKV.visa.b"});
}

TEST_F(Alerts, AMovedDateIsNewAndAReadAlertNeverReturns) {
  Json t = departing("Nhật", 14);  // submit today, expect_result in 7 days
  EXPECT_EQ(generate(), 2);
  auto alerts = repo.listAlerts();
  ASSERT_TRUE(alerts.ok());
  std::vector<std::string> ids;
  for (const Json& alert : *alerts) ids.push_back(alert["id"]);
  const int before = notifications;
  EXPECT_EQ(*repo.markAlertsRead(ids), 2);
  EXPECT_EQ(notifications, before + 1);  // one write for both
  EXPECT_EQ(*repo.markAlertsRead(ids), 0);
  EXPECT_EQ(notifications, before + 1);

  EXPECT_EQ(generate(), 0);
  for (const auto& [key, alert] : byKey()) EXPECT_EQ(alert["read"], true) << key;

  t["depart_date"] = day(15);  // submit moves to tomorrow, expect_result out of the week
  ASSERT_TRUE(trips.updateTrip(t).ok());
  EXPECT_EQ(generate(), 1);
  auto now = byKey();
  const std::string moved = t["id"].get<std::string>() + ":submit:" + day(1);
  ASSERT_TRUE(now.contains(moved));
  EXPECT_EQ(now[moved]["read"], false);
  EXPECT_EQ(now.size(), 3u);
}

TEST_F(Alerts, FailingPassportsAlertOncePerMemberAndExpiry) {
  // Departing in 60 days needs a passport valid until 60 + 180 days from now.
  Json t = departing("Hàn", 60, {{"passport_expiry", day(100)}});
  addMember(t, "m-binh", "Bình", {{"passport_expiry", day(120)}});
  addMember(t, "m-chi", "Chi", Json::object());  // expiry unknown: not judged
  EXPECT_EQ(generate(), 3);                      // two passports and Lan's renewal, dated today

  const std::string id = t["id"];
  auto members = repo.listMembers(id);
  ASSERT_TRUE(members.ok() && members->size() == 3u);
  const std::string self_id = members->front()["id"];
  auto docs = keysOfKind("document");
  std::sort(docs.begin(), docs.end());
  std::vector<std::string> expected{id + ":" + self_id + ":passport:XKV",
                                    id + ":m-binh:passport:XKV"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(docs, expected);
  auto alerts = byKey();
  const Json& binh = alerts[id + ":m-binh:passport:XKV"];
  EXPECT_EQ(binh["title"], "Hộ chiếu của Bình chưa đạt yêu cầu");
  EXPECT_EQ(binh["body"], "Hộ chiếu KHÔNG đáp ứng: hết hạn " + formatDate(day(120)) +
                              ", nhưng cần còn hạn đến ít nhất " + formatDate(day(240)) +
                              ". Hãy gia hạn hoặc làm hộ chiếu mới trước khi nộp hồ sơ/đặt vé.");
  EXPECT_FALSE(binh.contains("due"));
  const std::string renew = id + ":renew_passport:" + self_id + ":" + day(100);
  ASSERT_TRUE(alerts.contains(renew));
  EXPECT_EQ(alerts[renew]["title"], "Hàn: Gia hạn / làm hộ chiếu mới");
  EXPECT_EQ(alerts[renew]["due"], day(0));

  // The renewal stays dated "today" day after day: still one alert.
  EXPECT_EQ(generate(at(1)), 0);
  EXPECT_EQ(generate(at(2)), 0);

  // A new expiry that still fails is a new renewal (the passport alert keeps its key).
  Json self = members->front();
  self["passport_expiry"] = day(110);
  ASSERT_TRUE(repo.putRecord(Table::kMembers, self).ok());
  EXPECT_EQ(generate(at(2)), 1);
  EXPECT_TRUE(byKey().contains(id + ":renew_passport:" + self_id + ":" + day(110)));
}

TEST_F(Alerts, ChangedRulesAreKeyedByTheirIdsInCodeUnitOrder) {
  Json t = departing("Korvania", 90);
  const std::string id = t["id"];
  // The snapshot keeps its members' order, and changedRules reports in that order: put the rule
  // that sorts last first, so only sorting gives the key.
  Json snapshot{{"XKV.visa_a", t["rule_snapshot"]["XKV.visa_a"]}};
  for (const auto& [rule, version] : t["rule_snapshot"].items()) snapshot[rule] = version;
  t["rule_snapshot"] = snapshot;
  ASSERT_TRUE(trips.updateTrip(t).ok());
  EXPECT_EQ(generate(), 0);
  replaceRules(korvania(1, 2, 1));
  replaceRules(korvania(2, 2, 1));
  EXPECT_EQ(generate(), 1);
  // "." (2E) sorts before "_" (5F); a Vietnamese collation would put visa_a first.
  const std::string both = id + ":rules:XKV.visa.b,XKV.visa_a";
  auto alerts = byKey();
  ASSERT_TRUE(alerts.contains(both));
  EXPECT_EQ(alerts[both]["title"], "Quy định thay đổi: Korvania");
  EXPECT_EQ(alerts[both]["body"],
            "2 quy tắc liên quan đến chuyến đi có phiên bản mới. Mở chuyến đi để xem lại và xác "
            "nhận.");

  // The user confirms the new versions; later a third rule moves alone.
  auto context = trips.tripContext(id, kNow);
  ASSERT_TRUE(context.ok() && context->has_value());
  t = (**context)["trip"];
  t["rule_snapshot"] = (**context)["snapshot"];
  ASSERT_TRUE(trips.updateTrip(t).ok());
  EXPECT_EQ(generate(), 0);
  replaceRules(korvania(2, 2, 3));
  EXPECT_EQ(generate(), 1);
  EXPECT_EQ(keysOfKind("rule_change"), (std::vector<std::string>{id + ":rules:XKV.doc.c", both}));
}

// Two connections to one database (as two processes would have) store overlapping batches.
TEST(AlertBatchRace, OverlappingBatchesFromTwoConnectionsStoreOneAlertPerKey) {
  testing::TempDir dir;
  constexpr int kRounds = 20;
  std::barrier start_line(2);
  std::array<int, 2> stored{};
  auto racer = [&](int side) {
    host::HostCommands commands(host::fixedDataLocation(dir.path()));
    store::RecordStore store(commands);
    store::Repository repo(store);
    for (int round = 0; round < kRounds; ++round) {
      std::vector<Json> batch;
      for (int k = 0; k < 4;
           ++k) {  // keys round..round+3 on one side, round+2..round+5 on the other
        const int n = round + k + 2 * side;
        batch.push_back(
            {{"trip_id", "t1"}, {"key", "k" + std::to_string(n)}, {"kind", "deadline"}});
      }
      start_line.arrive_and_wait();
      auto count = repo.addAlertsIfNew(batch);
      EXPECT_TRUE(count.ok()) << count.error().message;
      if (count.ok()) stored[side] += *count;
    }
  };
  std::thread a(racer, 0), b(racer, 1);
  a.join();
  b.join();

  host::HostCommands commands(host::fixedDataLocation(dir.path()));
  store::RecordStore store(commands);
  auto alerts = store.list(Table::kAlerts);
  ASSERT_TRUE(alerts.ok());
  std::map<std::string, int> per_key;
  for (const Json& alert : *alerts) ++per_key[alert["key"].get<std::string>()];
  EXPECT_EQ(per_key.size(), static_cast<std::size_t>(kRounds + 5));
  for (const auto& [key, count] : per_key) EXPECT_EQ(count, 1) << key;
  EXPECT_EQ(stored[0] + stored[1], kRounds + 5);
}

TEST(AlertBatch, AMalformedAlertStoresNothingAndBatchDuplicatesCountOnce) {
  testing::TempDir dir;
  host::HostCommands commands(host::fixedDataLocation(dir.path()));
  store::RecordStore store(commands);
  store::Repository repo(store);
  int notifications = 0;
  repo.subscribeChanges([&] { ++notifications; });
  EXPECT_FALSE(repo.addAlertsIfNew({{{"trip_id", "t"}, {"key", "a"}}, {{"trip_id", "t"}}}).ok());
  EXPECT_FALSE(repo.addAlertsIfNew({{{"trip_id", 5}, {"key", "a"}}}).ok());
  EXPECT_EQ(store.list(Table::kAlerts)->size(), 0u);
  EXPECT_EQ(*repo.addAlertsIfNew({}), 0);
  EXPECT_EQ(notifications, 0);
  EXPECT_EQ(
      *repo.addAlertsIfNew({{{"trip_id", "t"}, {"key", "a"}}, {{"trip_id", "t"}, {"key", "a"}}}),
      1);
  EXPECT_TRUE(*repo.addAlertIfNew({{"trip_id", "t"}, {"key", "b"}}));  // the single form agrees
  EXPECT_FALSE(*repo.addAlertIfNew({{"trip_id", "t"}, {"key", "a"}}));
  EXPECT_EQ(notifications, 2);
}

}  // namespace
}  // namespace korvane::trips
