// Reading helpers shared by the shipped-data tests: the built-in store as every screen reads it,
// rules by id (a missing one fails the test and yields an empty rule), and the conditions and
// routes the telling rows look at. Header-only, for tests; not part of the core library.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "rules/built_in.h"

namespace korvane::rules::shipped_support {

inline const RuleStore& store() {
  const auto& built = builtInStore();
  EXPECT_TRUE(built.ok()) << built.error().message;
  return **built;
}

inline bool isShipped(const std::string& iso3) {
  return store().getAdapter(iso3) != nullptr;
}

inline const Rule& ruleOrFail(const std::string& id) {
  static const Rule missing;
  const Rule* rule = store().getRule(id);
  EXPECT_NE(rule, nullptr) << id;
  return rule ? *rule : missing;
}

template <typename C>
const C* conditionOf(const std::vector<Condition>& conditions) {
  for (const Condition& condition : conditions)
    if (auto* found = std::get_if<C>(&condition)) return found;
  return nullptr;
}

inline const AttestationCondition* attestationOf(const std::vector<Condition>& conditions) {
  return conditionOf<AttestationCondition>(conditions);
}

// True when any holds_any condition of the list names `document`.
inline bool holdsAny(const std::vector<Condition>& conditions, HeldDocument document) {
  for (const Condition& condition : conditions)
    if (auto* holds = std::get_if<HoldsAnyCondition>(&condition))
      if (std::ranges::find(holds->documents, document) != holds->documents.end()) return true;
  return false;
}

inline const Route* routeOf(const Adapter& adapter, const std::string& key) {
  for (const Rule& rule : adapter.application_routes)
    if (rule.route() && rule.route()->route_key == key) return rule.route();
  return nullptr;
}

}  // namespace korvane::rules::shipped_support
