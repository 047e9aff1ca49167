// assessTrip: the engine's entry point — one traveller profile against the active rule store.
//
// Validates the profile (an invalid one is an "invalid_profile" error and nothing is computed),
// then assesses every destination of the trip, merges questions and warnings, indexes the
// provenance of every rule relied on and builds the checklist. Pure given (profile, store, now):
// no I/O, no globals. The result points into `store`; keep the store alive while reading it.
#pragma once

#include <optional>

#include "base/dates.h"
#include "base/json.h"
#include "base/result.h"
#include "engine/assessment.h"
#include "rules/rule_store.h"

namespace korvane::engine {

inline constexpr const char* kEngineVersion = "1.0.0";

TripAssessment assessTrip(const Profile& profile, const rules::RuleStore& store, Instant now);
Result<TripAssessment> assessTrip(const Json& profile_input, const rules::RuleStore& store,
                                  std::optional<Instant> now = std::nullopt);

}  // namespace korvane::engine
