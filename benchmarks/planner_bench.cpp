// Season and destination planner over the shipped adapters: one full planDestinations run (goal
// at most 5 ms for the 50 destinations), a repeat answered from the cache (goal at most 50 µs),
// the RPC answer with its wire form from the cache, and the four-destination comparison.
#include <benchmark/benchmark.h>

#include "api/dispatcher.h"
#include "rules/built_in.h"
#include "trips/planner.h"
#include "trips/planner_rpc.h"

namespace {

using namespace korvane;

const Instant kNow = *parseTimestamp("2026-10-08T00:00:00.000Z");

trips::PlannerFilters filters() {
  trips::PlannerFilters f;
  f.month = 11;
  f.budget_vnd = 30'000'000;
  f.interests = {rules::Interest::kFood, rules::Interest::kBeach};
  return f;
}

void BM_PlanShippedDestinations(benchmark::State& state) {
  auto store = rules::builtInStore();
  if (!store) return state.SkipWithError(store.error().message.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(trips::planDestinations(filters(), **store, kNow));
  state.counters["destinations"] = static_cast<double>((*store)->adapterCount());
}
BENCHMARK(BM_PlanShippedDestinations)->Unit(benchmark::kMillisecond);

void BM_PlanShippedCached(benchmark::State& state) {
  auto store = rules::builtInStore();
  if (!store) return state.SkipWithError(store.error().message.c_str());
  trips::DestinationPlanner planner;
  benchmark::DoNotOptimize(planner.plan(filters(), *store, kNow));
  for (auto _ : state) benchmark::DoNotOptimize(planner.plan(filters(), *store, kNow));
}
BENCHMARK(BM_PlanShippedCached)->Unit(benchmark::kMicrosecond);

// What the interface waits for on a repeated filter set: parsing, the cache and the answer text.
void BM_PlanRpcCached(benchmark::State& state) {
  auto store = rules::builtInStore();
  if (!store) return state.SkipWithError(store.error().message.c_str());
  rules::ActiveSet set(*store, rules::builtInInfo(**store));
  api::Dispatcher dispatcher;
  trips::registerPlannerMethods(dispatcher, set);
  const std::string request =
      R"({"id":1,"method":"planDestinations","params":{"filters":{"month":11,"budget_vnd":30000000,)"
      R"("interests":["food","beach"]},"now":"2026-10-08T00:00:00.000Z"}})";
  benchmark::DoNotOptimize(dispatcher.handle(request));
  for (auto _ : state) benchmark::DoNotOptimize(dispatcher.handle(request));
}
BENCHMARK(BM_PlanRpcCached)->Unit(benchmark::kMicrosecond);

void BM_CompareFourShipped(benchmark::State& state) {
  auto store = rules::builtInStore();
  if (!store) return state.SkipWithError(store.error().message.c_str());
  const std::vector<std::string> codes = {"JPN", "KOR", "THA", "FRA"};
  trips::ComparisonOptions options;
  options.month = 10;
  for (auto _ : state)
    benchmark::DoNotOptimize(trips::compareDestinations(codes, **store, options, kNow));
}
BENCHMARK(BM_CompareFourShipped)->Unit(benchmark::kMicrosecond);

}  // namespace
