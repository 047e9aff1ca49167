// libFuzzer entry: any bytes as the profile of an assessment over a store holding the full test
// fixture (every section, rule type and condition, so verdicts, routes, transit and the passport
// check all run). Besides crashes and sanitizer findings
// it stops on a broken promise: a profile the engine accepted always yields an assessment whose
// wire form can be written out.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "base/dates.h"
#include "base/json.h"
#include "engine/assess.h"
#include "rules/rule_store.h"

using namespace korvane;

namespace {

const rules::RuleStore& fixtureStore() {
  static const std::shared_ptr<const rules::RuleStore> kStore = [] {
    std::ifstream in(KORVANE_FUZZ_FIXTURE);
    std::stringstream text;
    text << in.rdbuf();
    auto full = parseJson(text.str());
    if (!full) std::abort();
    std::vector<Json> documents{*full};
    auto store = rules::buildRuleStore(documents, "fuzz");
    if (!store) std::abort();
    return *store;
  }();
  return *kStore;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto input = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!input) return 0;
  static const Instant kNow = *parseTimestamp("2026-10-08T00:00:00.000Z");
  auto trip = engine::assessTrip(*input, fixtureStore(), kNow);
  if (!trip) {
    if (trip.error().message.empty()) std::abort();
    return 0;
  }
  (void)dumpJson(engine::toJson(*trip));
  return 0;
}
