// Wallet card: one card model for a filled form, for a two-language country (goal: 0.5 ms).
#include <benchmark/benchmark.h>

#include "documents/phrase_card.h"
#include "rules/built_in.h"

namespace {

using namespace korvane;

void BM_WalletCard(benchmark::State& state) {
  const auto& store = rules::builtInStore();
  const auto& table = documents::phraseTable();
  if (!store || !table) {
    state.SkipWithError("shipped data failed to load");
    return;
  }
  const rules::Adapter* adapter = (*store)->getAdapter("CHE");
  documents::CardValues values;
  values.full_name = "NGUYEN VAN AN";
  values.stay_name = "Hotel Bern";
  values.stay_address = "Bahnhofplatz 1, 3011 Bern";
  values.contact_name = "Nguyen Thi Lan";
  values.contact_phone = "+84 90 000 0000";
  values.allergens = {"peanuts", "penicillin"};
  values.allergy_other = "shellfish";
  values.conditions = {"asthma"};
  values.insurer = "Bảo Việt";
  values.insurance_hotline = "+84 24 3933 4567";
  values.blood_type = "O+";
  for (auto _ : state) {
    auto card = documents::walletCard(adapter->country, *table, values, "fr");
    benchmark::DoNotOptimize(card);
  }
}
BENCHMARK(BM_WalletCard)->Unit(benchmark::kMicrosecond);

}  // namespace
