// Data packs: verifying and building a pack of the full shipped set (goal <= 60 ms), the install
// path from the file's bytes, and one Ed25519 verification alone.
#include <benchmark/benchmark.h>

#include "base/ed25519.h"
#include "rules/built_in.h"
#include "rules/packs.h"

namespace {

using namespace korvane;
using namespace korvane::rules;

struct ShippedPack {
  Json pack;
  TrustedKeys keys;
  std::string text;
};

// The shipped adapters signed with a throw-away key, once.
const ShippedPack& shippedPack() {
  static const ShippedPack made = [] {
    ShippedPack p;
    auto pair = ed25519Generate();
    auto documents = builtInDocuments();
    if (!pair || !documents) return p;
    auto pack =
        signPack(Json(*documents), "2026.11.1", "2026-11-01T00:00:00.000Z", pair->private_key);
    if (!pack || !trustPackKey(p.keys, toHex(pair->public_key))) return p;
    p.pack = std::move(*pack);
    p.text = dumpJson(p.pack);
    return p;
  }();
  return made;
}

// verifyPack + buildRuleStore: canonical payload, SHA-256, Ed25519, validation and indexing.
void BM_VerifyAndBuildShippedPack(benchmark::State& state) {
  const ShippedPack& p = shippedPack();
  for (auto _ : state) {
    auto store = buildStoreFromPack(p.pack, p.keys);
    if (!store) state.SkipWithError(store.error().message.c_str());
    benchmark::DoNotOptimize(store);
  }
  state.counters["MB"] = static_cast<double>(p.text.size()) / 1e6;
}
BENCHMARK(BM_VerifyAndBuildShippedPack)->Unit(benchmark::kMillisecond);

// The checks alone (payload, digest, signature), without validation.
void BM_VerifyShippedPack(benchmark::State& state) {
  const ShippedPack& p = shippedPack();
  for (auto _ : state) {
    PackCheck check = verifyPack(p.pack, p.keys);
    if (!check.ok) state.SkipWithError("pack does not verify");
    benchmark::DoNotOptimize(check);
  }
}
BENCHMARK(BM_VerifyShippedPack)->Unit(benchmark::kMillisecond);

// What "Nhập gói từ tệp" costs: parse the bytes, then verify and build.
void BM_ParseVerifyAndBuildShippedPack(benchmark::State& state) {
  const ShippedPack& p = shippedPack();
  for (auto _ : state) {
    auto pack = parseJson(p.text);
    if (!pack) state.SkipWithError("pack does not parse");
    auto store = buildStoreFromPack(*pack, p.keys);
    benchmark::DoNotOptimize(store);
  }
}
BENCHMARK(BM_ParseVerifyAndBuildShippedPack)->Unit(benchmark::kMillisecond);

void BM_Ed25519Verify(benchmark::State& state) {
  auto pair = ed25519Generate();
  const std::string message(64, 'a');
  auto signature = ed25519Sign(pair->private_key, message);
  for (auto _ : state) {
    bool valid = ed25519Verify(pair->public_key, *signature, message);
    if (!valid) state.SkipWithError("signature does not verify");
    benchmark::DoNotOptimize(valid);
  }
}
BENCHMARK(BM_Ed25519Verify)->Unit(benchmark::kMicrosecond);

}  // namespace
