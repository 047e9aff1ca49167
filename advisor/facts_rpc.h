// RPC methods of the advisor's facts, rule-based explanation, grounding check and personal-data
// guard.
//
//   buildFacts {profile, now?} -> fact set
//     {facts: [{id, text_vi, values}], allowed_numbers, overall: [{iso3, status}],
//      evaluated_for_date}; the profile is assessed with the active rule set at `now` (UTC time
//     stamp, default the current instant).
//   deterministicAnswer {profile, now?} -> text
//   checkGrounding {text, facts} -> {ok, violations: [{code, severity, detail}]}
//     facts: a fact set as buildFacts returns it.
//   looksSensitive {text} -> true or false
//
// Bad parameters are errors naming the member; nothing is computed from half-read input. Runs on
// the core thread, like every RPC method.
#pragma once

#include "api/dispatcher.h"
#include "rules/active_set.h"

namespace korvane::advisor {

void registerAdvisorFactMethods(api::Dispatcher& dispatcher, const rules::ActiveSet& set);

}  // namespace korvane::advisor
