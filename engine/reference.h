// The rule data as a reference guide: one card per destination with the verdict for the default
// traveller, and the version history of one rule.
//
// The default traveller is the product's own: an ordinary Vietnamese passport, resident in
// Vietnam, travelling independently for tourism, no dates (so the evaluation date is today).
// Pure functions over a rule store and an instant; the answers point into nothing (plain JSON).
// Thread-safe as long as the store is kept alive for the call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/dates.h"
#include "base/json.h"
#include "engine/profile.h"
#include "rules/rule_store.h"

namespace korvane::engine {

// The default traveller going to `iso3`.
Profile defaultTraveller(std::string iso3);

// Every adapter of the store in list order, as `listAdapters` lists it, plus
// "overall": {"verdict", "label_vi", "tone"} of the default traveller's first destination.
Json countryCards(const rules::RuleStore& store, Instant now);

// "in_force" when valid_from <= today <= valid_until (open end: no upper bound), "upcoming" when
// valid_from is after today, else "expired" — from the dates alone, whatever the rule's status.
std::string_view ruleVersionStatus(const rules::Rule& rule, std::string_view today);

// {"rule", "versions": [{"rule", "status", "provenance"}]} with the versions newest first, the
// provenance built at `now`; nothing when no rule has that id.
std::optional<Json> ruleHistoryAnswer(const rules::RuleStore& store, std::string_view rule_id,
                                      Instant now);

}  // namespace korvane::engine
