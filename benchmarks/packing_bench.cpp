// Packing list: one list for a built-in destination with every activity and traveller fact, the
// largest list the builder makes (goal: 20 µs), and its wire form for the tab.
#include <benchmark/benchmark.h>

#include "rules/built_in.h"
#include "trips/packing.h"

namespace {

using namespace korvane;

trips::PackingInput fullInput(const rules::Adapter& adapter) {
  trips::PackingInput input;
  input.adapter = &adapter;
  input.month = 1;
  input.days = 12;
  input.activities = {trips::Activity::kCity,           trips::Activity::kBeach,
                      trips::Activity::kHiking,         trips::Activity::kSnow,
                      trips::Activity::kReligiousSites, trips::Activity::kThemePark,
                      trips::Activity::kBusiness};
  input.with_children = input.takes_medication = input.carry_on_only = true;
  return input;
}

void BM_BuildPackingList(benchmark::State& state) {
  const auto& store = rules::builtInStore();
  const rules::Adapter* adapter = store ? (*store)->getAdapter("JPN") : nullptr;
  if (!adapter) {
    state.SkipWithError("built-in JPN adapter missing");
    return;
  }
  const trips::PackingInput input = fullInput(*adapter);
  for (auto _ : state) {
    auto list = trips::buildPackingList(input);
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_BuildPackingList)->Unit(benchmark::kMicrosecond);

void BM_BuildPackingListJson(benchmark::State& state) {
  const auto& store = rules::builtInStore();
  const rules::Adapter* adapter = store ? (*store)->getAdapter("JPN") : nullptr;
  if (!adapter) {
    state.SkipWithError("built-in JPN adapter missing");
    return;
  }
  const trips::PackingInput input = fullInput(*adapter);
  for (auto _ : state) {
    auto list = trips::buildPackingList(input);
    if (list) benchmark::DoNotOptimize(trips::toJson(*list));
  }
}
BENCHMARK(BM_BuildPackingListJson)->Unit(benchmark::kMicrosecond);

}  // namespace
