// Requirement engine: assessTrip over the shipped set and over fixture copies.
// Goals: at most 50 µs per destination with a full profile, at most 2 ms for a sweep over every
// shipped destination (one assessment per destination, as the country list does), on one core.
#include <benchmark/benchmark.h>

#include "engine/assess.h"
#include "engine/reference.h"
#include "rules/built_in.h"
#include "rules/test_fixtures.h"

namespace {

using namespace korvane;
using namespace korvane::rules;

std::string iso3For(int i) {
  return {'Q', static_cast<char>('A' + (i / 26) % 26), static_cast<char>('A' + i % 26)};
}

std::shared_ptr<const RuleStore> fixtureStore(int count) {
  Json full = rules::testing::fixture("full");
  std::vector<Json> documents;
  for (int i = 0; i < count; ++i)
    documents.push_back(
        rules::testing::withCountry(full, iso3For(i), "c" + std::to_string(i), iso3For(i)));
  auto store = buildRuleStore(documents, "bench");
  return store ? *store : nullptr;
}

// Every fact given: no questions short-circuit the work.
Json fullProfile(const std::string& destination) {
  return Json{
      {"passport_country", "VNM"},
      {"passport_expiry", "2031-01-01"},
      {"residence_country", "VNM"},
      {"destination_country", destination},
      {"purpose", "tourism"},
      {"trip_style", "independent"},
      {"travel_date", "2026-11-01"},
      {"return_date", "2026-11-10"},
      {"age", 35},
      {"held_documents", {{{"code", "VISA_USA"}}}},
      {"held_documents_declared", true},
      {"route_segments", {{{"via", "ICN"}, {"self_transfer", false}, {"baggage_recheck", false}}}},
      {"attestations", {{"visited_yellow_fever_country", false}}}};
}

const Instant kNow = *parseTimestamp("2026-10-08T00:00:00.000Z");

void BM_AssessOneDestination(benchmark::State& state) {
  auto store = fixtureStore(1);
  if (!store) return state.SkipWithError("fixture store failed");
  auto profile = engine::validateProfile(fullProfile(iso3For(0)));
  if (!profile) return state.SkipWithError(profile.error().message.c_str());
  profile->route_segments.clear();
  for (auto _ : state) benchmark::DoNotOptimize(engine::assessTrip(*profile, *store, kNow));
}
BENCHMARK(BM_AssessOneDestination)->Unit(benchmark::kMicrosecond);

// One assessment per destination of the store, with a full profile each.
void sweep(benchmark::State& state, const RuleStore& store) {
  std::vector<engine::Profile> profiles;
  for (const auto& adapter : store.listAdapters()) {
    auto profile = engine::validateProfile(fullProfile(adapter.country.iso3));
    if (!profile) return state.SkipWithError(profile.error().message.c_str());
    profile->route_segments.clear();
    profiles.push_back(std::move(*profile));
  }
  for (auto _ : state)
    for (const auto& profile : profiles)
      benchmark::DoNotOptimize(engine::assessTrip(profile, store, kNow));
  state.counters["destinations"] = static_cast<double>(profiles.size());
}

// Fifty copies of the fixture that uses every section and condition: a worst case.
void BM_AssessFiftyDestinationSweep(benchmark::State& state) {
  auto store = fixtureStore(50);
  if (!store) return state.SkipWithError("fixture store failed");
  sweep(state, *store);
}
BENCHMARK(BM_AssessFiftyDestinationSweep)->Unit(benchmark::kMillisecond);

// What the planner and the country list do on each change: every shipped destination once.
void BM_AssessShippedSweep(benchmark::State& state) {
  auto store = rules::builtInStore();
  if (!store) return state.SkipWithError(store.error().message.c_str());
  sweep(state, **store);
}
BENCHMARK(BM_AssessShippedSweep)->Unit(benchmark::kMillisecond);

void BM_AssessShippedJapan(benchmark::State& state) {
  auto store = rules::builtInStore();
  if (!store) return state.SkipWithError(store.error().message.c_str());
  auto profile = engine::validateProfile(fullProfile("JPN"));
  if (!profile) return state.SkipWithError(profile.error().message.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(engine::assessTrip(*profile, **store, kNow));
}
BENCHMARK(BM_AssessShippedJapan)->Unit(benchmark::kMicrosecond);

// The wire form is built once per RPC call; measured apart from the engine.
void BM_AssessmentToJson(benchmark::State& state) {
  auto store = fixtureStore(1);
  if (!store) return state.SkipWithError("fixture store failed");
  auto trip = engine::assessTrip(fullProfile(iso3For(0)), *store, kNow);
  if (!trip) return state.SkipWithError(trip.error().message.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(engine::toJson(*trip));
}
BENCHMARK(BM_AssessmentToJson)->Unit(benchmark::kMicrosecond);

// The country list: every shipped destination for the default traveller, with its card.
void BM_CountryCards(benchmark::State& state) {
  auto store = rules::builtInStore();
  if (!store) return state.SkipWithError(store.error().message.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(engine::countryCards(**store, kNow));
}
BENCHMARK(BM_CountryCards)->Unit(benchmark::kMillisecond);

void BM_RuleHistory(benchmark::State& state) {
  auto store = rules::builtInStore();
  if (!store) return state.SkipWithError(store.error().message.c_str());
  for (auto _ : state)
    benchmark::DoNotOptimize(
        engine::ruleHistoryAnswer(**store, "THA.visa.vnm_ordinary_tourism", kNow));
}
BENCHMARK(BM_RuleHistory)->Unit(benchmark::kMicrosecond);

}  // namespace
