// Trip workspace over the shipped rule data: the trip screen's one load (tripContext, six
// members, three destinations, 300 marks; goal at most 5 ms), creating a trip with its durable
// write (goal at most 10 ms) and the trips list over 1,000 trips and 3,000 members (goal at most
// 30 ms), applying Japan's sample itinerary (15 items in one write; goal at most 5 ms) and the
// emergency screen over 100 trips (goal at most 5 ms).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "rules/active_set.h"
#include "store/clock.h"
#include "store/record_store.h"
#include "store/repository.h"
#include "trips/emergency_rpc.h"
#include "trips/alerts.h"
#include "trips/dashboard.h"
#include "trips/itinerary.h"
#include "trips/trips.h"

namespace {

using namespace korvane;
namespace fs = std::filesystem;

Json memberInput(int n) {
  return Json{{"display_name", "Thành viên " + std::to_string(n)},
              {"passport_country", "VNM"},
              {"residence_country", "VNM"},
              {"age", 20 + n},
              {"passport_expiry", "2031-08-30"}};
}

struct Workspace {
  explicit Workspace(const char* name)
      : folder(fs::temp_directory_path() /
               (std::string("korvane-trips-bench-") + name + std::to_string(::getpid()))) {
    fs::remove_all(folder);
    commands = std::make_unique<host::HostCommands>(host::fixedDataLocation(folder));
    store = std::make_unique<store::RecordStore>(*commands);
    repository = std::make_unique<store::Repository>(*store);
    trips = std::make_unique<trips::Trips>(*repository, rules);
    if (!store->open().ok()) std::abort();
  }
  ~Workspace() { fs::remove_all(folder); }

  fs::path folder;
  rules::ActiveSet rules;
  std::unique_ptr<host::HostCommands> commands;
  std::unique_ptr<store::RecordStore> store;
  std::unique_ptr<store::Repository> repository;
  std::unique_ptr<trips::Trips> trips;
};

Json japanKoreaThailand() {
  return Json{{"destinations", {"JPN", "KOR", "THA"}},
              {"depart_date", "2027-03-20"},
              {"return_date", "2027-04-02"},
              {"self", memberInput(0)}};
}

void BM_TripContext(benchmark::State& state) {
  Workspace w("context");
  auto trip = w.trips->createTrip(japanKoreaThailand());
  if (!trip.ok()) std::abort();
  const std::string id = (*trip)["id"];
  for (int m = 1; m < 6; ++m) {
    Json member = memberInput(m);
    member["id"] = "member-" + std::to_string(m);
    member["trip_id"] = id;
    member["relation"] = "friend";
    member["held_documents"] = Json::array();
    if (!w.repository->putRecord(store::Table::kMembers, member).ok()) std::abort();
  }
  auto context = w.trips->tripContext(id);
  if (!context.ok() || !context->has_value()) std::abort();
  int marks = 0;
  for (const Json& entry : (**context)["list"]) {
    for (const Json& item : entry["assessment"]["checklist"]) {
      if (marks == 300) break;
      if (!w.repository
               ->setMark(id, entry["member"]["id"].get<std::string>(),
                         item["key"].get<std::string>(), marks % 2 == 0)
               .ok())
        std::abort();
      ++marks;
    }
  }
  for (int extra = 0; marks < 300; ++marks, ++extra)  // keys no longer in any checklist
    if (!w.repository->setMark(id, "member-1", "JPN:doc:old-" + std::to_string(extra), true).ok())
      std::abort();
  const bool first_load = state.range(0) == 1;
  for (auto _ : state) {
    if (first_load) {  // a service that has assessed nothing yet: every assessment serialised
      trips::Trips fresh(*w.repository, w.rules);
      benchmark::DoNotOptimize(fresh.tripContext(id));
    } else {  // the reload after a tick: members and data unchanged
      benchmark::DoNotOptimize(w.trips->tripContext(id));
    }
  }
  state.SetLabel(first_load ? "first load" : "reload");
}
BENCHMARK(BM_TripContext)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CreateTrip(benchmark::State& state) {
  Workspace w("create");
  const Json input{{"destinations", {"JPN"}},
                   {"depart_date", "2027-03-20"},
                   {"return_date", "2027-03-27"},
                   {"self", memberInput(0)}};
  for (auto _ : state) {
    auto trip = w.trips->createTrip(input);
    if (!trip.ok()) state.SkipWithError(trip.error().message.c_str());
  }
}
BENCHMARK(BM_CreateTrip)->Unit(benchmark::kMillisecond);

void BM_TripSummaries(benchmark::State& state) {
  Workspace w("summaries");
  std::vector<store::PendingPut> rows;
  for (int t = 0; t < 1000; ++t) {
    const std::string id = "trip-" + std::to_string(t);
    Json trip{{"id", id},
              {"title", "Chuyến đi " + std::to_string(t)},
              {"destinations", {"JPN", "KOR"}},
              {"purpose", "tourism"},
              {"route_segments", Json::array()},
              {"emergency", {{"contacts", Json::array()}}},
              {"rule_snapshot", {{"JPN.visa.vnm_ordinary_tourism", 1}}},
              {"created_at", store::stampNow()},
              {"updated_at", store::stampNow()}};
    if (t % 3 != 0) trip["depart_date"] = "2027-0" + std::to_string(1 + t % 9) + "-15";
    rows.push_back({store::Table::kTrips, trip, id});
    for (int m = 0; m < 3; ++m) {
      Json member = memberInput(m);
      member["id"] = id + "-m" + std::to_string(m);
      member["trip_id"] = id;
      rows.push_back({store::Table::kMembers, member, id});
    }
  }
  if (!w.store->putAll(rows).ok()) std::abort();
  for (auto _ : state) benchmark::DoNotOptimize(w.trips->tripSummaries());
}
BENCHMARK(BM_TripSummaries)->Unit(benchmark::kMillisecond);

void BM_ApplySampleItinerary(benchmark::State& state) {
  Workspace w("itinerary");
  auto trip = w.trips->createTrip(japanKoreaThailand());
  if (!trip.ok()) std::abort();
  const std::string id = (*trip)["id"];
  for (auto _ : state) {
    auto added = trips::applySampleItinerary(*w.repository, *w.rules.store(), id,
                                             "JPN:golden_route_7d");
    if (!added.ok() || *added != 15) state.SkipWithError("the sample was not applied");
  }
}
BENCHMARK(BM_ApplySampleItinerary)->Unit(benchmark::kMillisecond);

// Ten active trips of three members each, departing over the coming month (so deadlines fall in
// the week ahead), beside 1,000 alerts stored earlier for other trips.
void fillAlertWorkspace(Workspace& w) {
  const std::string today = todayIso();
  for (int t = 0; t < 10; ++t) {
    Json input{{"destinations", {"JPN", "KOR", "THA"}},
               {"depart_date", *addDays(today, 3 + 3 * t)},
               {"return_date", *addDays(today, 12 + 3 * t)},
               {"self", memberInput(0)}};
    auto trip = w.trips->createTrip(input);
    if (!trip.ok()) std::abort();
    for (int m = 1; m < 3; ++m) {
      Json member = memberInput(m);
      member["id"] = (*trip)["id"].get<std::string>() + "-m" + std::to_string(m);
      member["trip_id"] = (*trip)["id"];
      member["relation"] = "friend";
      member["held_documents"] = Json::array();
      if (!w.repository->putRecord(store::Table::kMembers, member).ok()) std::abort();
    }
  }
  std::vector<Json> old;
  for (int a = 0; a < 1000; ++a)
    old.push_back({{"trip_id", "old-trip"},
                   {"key", "old-trip:submit:" + std::to_string(a)},
                   {"kind", "deadline"},
                   {"title", "Chuyến đi cũ: Nộp hồ sơ (khuyến nghị)"},
                   {"body", "Còn 3 ngày (01/01/2026). Dựa trên thời gian xử lý tối đa."}});
  if (!w.repository->addAlertsIfNew(old).ok()) std::abort();
}

// Removes what the last run stored, so the next one finds every candidate new again.
void forgetNewAlerts(Workspace& w) {
  auto alerts = w.repository->listAlerts();
  if (!alerts.ok()) std::abort();
  for (const Json& alert : *alerts)
    if (alert["trip_id"] != "old-trip")
      if (!w.store->remove(store::Table::kAlerts, alert["id"].get<std::string>()).ok())
        std::abort();
}

// One generation run (goal at most 15 ms, 10 ms when nothing is new). Arg 0: the batched run,
// nothing new; 1: batched, every candidate new; 2 and 3: the same with one addAlertIfNew per
// candidate, for the ratio.
void BM_GenerateAlerts(benchmark::State& state) {
  Workspace w("alerts");
  fillAlertWorkspace(w);
  const bool fresh = state.range(0) % 2 == 1;
  const bool single = state.range(0) >= 2;
  if (!trips::generateAlerts(*w.trips).ok()) std::abort();
  int stored = 0;
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      forgetNewAlerts(w);
      state.ResumeTiming();
    }
    if (!single) {
      auto count = trips::generateAlerts(*w.trips);
      if (!count.ok()) state.SkipWithError("generation failed");
      stored = count.ok() ? *count : 0;
      continue;
    }
    const Instant now = nowInstant();
    auto active = trips::activeTrips(*w.trips, now);
    if (!active.ok()) std::abort();
    stored = 0;
    for (const trips::ActiveTrip& one : *active) {
      auto candidates = trips::alertCandidates(one, todayIso(now));
      if (!candidates.ok()) std::abort();
      for (const Json& alert : *candidates) {
        auto added = w.repository->addAlertIfNew(alert);
        if (added.ok() && *added) ++stored;
      }
    }
  }
  state.counters["stored"] = stored;
  state.SetLabel(std::string(single ? "one addAlertIfNew per candidate" : "batched") +
                 (fresh ? ", all new" : ", nothing new"));
}
BENCHMARK(BM_GenerateAlerts)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The home screen's load over the same workspace, nothing new (goal at most 20 ms).
void BM_DashboardData(benchmark::State& state) {
  Workspace w("dashboard");
  fillAlertWorkspace(w);
  for (auto _ : state) {
    auto data = trips::dashboardData(*w.trips);
    if (!data.ok() || (*data)["trips"].size() != 10) state.SkipWithError("no dashboard");
  }
}
BENCHMARK(BM_DashboardData)->Unit(benchmark::kMillisecond);

// The emergency screen over 100 stored trips (goal at most 5 ms): the trips list, the followed
// trip and the panel for its destinations.
void BM_EmergencyScreen(benchmark::State& state) {
  Workspace w("emergency");
  std::vector<store::PendingPut> rows;
  for (int t = 0; t < 100; ++t) {
    const std::string id = "trip-" + std::to_string(t);
    Json trip{{"id", id},
              {"title", "Chuyến đi " + std::to_string(t)},
              {"destinations", {"JPN", "KOR", "THA"}},
              {"purpose", "tourism"},
              {"depart_date", "2027-0" + std::to_string(1 + t % 9) + "-10"},
              {"return_date", "2027-0" + std::to_string(1 + t % 9) + "-20"},
              {"route_segments", Json::array()},
              {"emergency", {{"insurer", "Bảo Việt"},
                             {"insurance_hotline", "+84 24 3933 4567"},
                             {"contacts", {{{"name", "Mẹ"}, {"phone", "0901 234 567"}}}}}},
              {"rule_snapshot", Json::object()},
              {"created_at", store::stampNow()},
              {"updated_at", store::stampNow()}};
    rows.push_back({store::Table::kTrips, trip, id});
  }
  if (!w.store->putAll(rows).ok()) std::abort();
  auto store = w.rules.store();
  for (auto _ : state) {
    auto screen = trips::emergencyScreenAnswer(*w.trips, *store, std::nullopt, "2027-05-15");
    if (!screen.ok() || (*screen)["panel"]["cards"].size() != 3)
      state.SkipWithError("no emergency screen");
  }
}
BENCHMARK(BM_EmergencyScreen)->Unit(benchmark::kMillisecond);

}  // namespace
