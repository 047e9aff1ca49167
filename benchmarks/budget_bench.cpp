// Budget estimator over the shipped rule data: one estimate for Japan with its fee lines (goal at
// most 20 µs) and the budget tab's load of a six-member trip with its budget lines and bookings
// (tripBudget; goal at most 3 ms).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/assess.h"
#include "rules/active_set.h"
#include "store/record_store.h"
#include "store/repository.h"
#include "trips/budget.h"
#include "trips/budget_trip.h"
#include "trips/trips.h"

namespace {

using namespace korvane;
namespace fs = std::filesystem;

void BM_EstimateBudget(benchmark::State& state) {
  rules::ActiveSet set;
  auto store = set.store();
  const rules::Adapter* japan = store->getAdapter("JPN");
  auto profile = engine::validateProfile(Json{{"passport_country", "VNM"},
                                              {"residence_country", "VNM"},
                                              {"destination_country", "JPN"},
                                              {"travel_date", "2027-03-20"},
                                              {"age", 35}});
  if (!japan || !profile) std::abort();
  const Instant now = nowInstant();
  const auto trip = engine::assessTrip(*profile, *store, now);
  const engine::Context context{*profile, trip.evaluated_for_date, now,
                                [&store](std::string_view id) { return store->getSource(id); }};
  const trips::FeeBasis fees = trips::billedFees(*japan, trip.destinations.at(0), context);
  const trips::EstimateRequest request{7, 2, 1, rules::CostStyle::kBalanced, 10, "VND"};
  for (auto _ : state) {
    auto estimate = trips::estimateBudget(*japan, &fees, request);
    benchmark::DoNotOptimize(estimate);
  }
}
BENCHMARK(BM_EstimateBudget)->Unit(benchmark::kMicrosecond);

void BM_TripBudgetSixMembers(benchmark::State& state) {
  const fs::path folder =
      fs::temp_directory_path() / ("korvane-budget-bench-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  {
    rules::ActiveSet set;
    host::HostCommands commands(host::fixedDataLocation(folder));
    store::RecordStore records(commands);
    store::Repository repository(records);
    trips::Trips trips(repository, set);
    auto trip = trips.createTrip(
        Json{{"destinations", {"JPN", "KOR"}},
             {"depart_date", "2027-03-20"},
             {"return_date", "2027-04-02"},
             {"self", {{"passport_country", "VNM"}, {"residence_country", "VNM"}, {"age", 40}}}});
    if (!trip.ok()) std::abort();
    const std::string id = (*trip)["id"];
    for (int m = 1; m < 6; ++m) {
      Json member{{"id", "member-" + std::to_string(m)},
                  {"trip_id", id},
                  {"display_name", "Thành viên " + std::to_string(m)},
                  {"relation", "child"},
                  {"passport_country", "VNM"},
                  {"residence_country", "VNM"},
                  {"age", 3 * m},
                  {"held_documents", Json::array()}};
      if (!repository.putRecord(store::Table::kMembers, member).ok()) std::abort();
      Json line{{"id", "line-" + std::to_string(m)},
                {"trip_id", id},
                {"group", "daily"},
                {"label", "Khoản " + std::to_string(m)},
                {"currency", m % 2 ? "USD" : "VND"},
                {"estimated", 1000 * m},
                {"paid", 100 * m}};
      if (!repository.putRecord(store::Table::kBudget, line).ok()) std::abort();
      Json booking{{"id", "booking-" + std::to_string(m)},
                   {"trip_id", id},
                   {"kind", "hotel"},
                   {"title", "Khách sạn"},
                   {"status", "paid"},
                   {"member_ids", Json::array()},
                   {"cost", {{"amount", 120 * m}, {"currency", "JPY"}}}};
      if (!repository.putRecord(store::Table::kBookings, booking).ok()) std::abort();
    }
    auto store = set.store();
    for (auto _ : state) {
      auto budget =
          trips::tripBudget(repository, *store, id, rules::CostStyle::kBalanced, nowInstant());
      if (!budget.ok() || !budget->has_value()) std::abort();
      benchmark::DoNotOptimize(budget);
    }
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_TripBudgetSixMembers)->Unit(benchmark::kMillisecond);

}  // namespace
