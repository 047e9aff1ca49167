// RPC methods of the budget estimator and the budget tab.
//
//   estimateBudget {destination, days, adults, children, profile, contingency_pct, currency?,
//                   traveller?, now?} -> estimate | null (no adapter for the destination)
//   tripBudget {trip_id, profile, now?} -> {adults, children, days, estimate|null, tracking,
//                   bookings_vnd, cost_groups, styles} | null (no such trip)
//   seedBudgetFromEstimate {trip_id, profile, now?} -> {ok: true, count} | {ok: false, error_vi}
//
// `profile` is the spending style (saving, balanced, comfort, premium); `traveller` an optional
// traveller profile whose assessment of the destination supplies the fees; `now` (optional UTC
// time stamp) fixes the evaluation instant. A malformed parameter is a "bad_params" error naming
// it, and nothing is stored. Handlers hold the active rule store for the call. Core thread only.
#pragma once

#include "api/dispatcher.h"
#include "base/dates.h"
#include "base/json.h"
#include "base/result.h"
#include "rules/rule_store.h"
#include "trips/trips.h"

namespace korvane::trips {

// The estimateBudget answer for its parameters (also read by `korvane-tool budget`).
Result<Json> estimateBudgetAnswer(const Json& params, const rules::RuleStore& store, Instant now);

void registerBudgetMethods(api::Dispatcher& dispatcher, Trips& trips);

}  // namespace korvane::trips
