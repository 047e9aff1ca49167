// RPC methods of the season and destination planner.
//
//   planDestinations {filters, now?} -> [planner result], sorted; each carries evaluation_date
//     filters: {month, passport_country?, residence_country?, days?, budget_profile?,
//     max_complexity?, interests?, origin?, budget_vnd?} (defaults VNM, VNM, 7, balanced, 4, [],
//     SGN, none)
//   compareDestinations {codes, month, passport_country?, residence_country?, days?, now?}
//     -> {evaluation_date, columns, rows}
//   difficultyLevels {} -> [{level, label_vi, description_vi}]
//
// `now` (optional UTC time stamp) fixes the evaluation instant. A malformed parameter is a
// "bad_params" error naming it; nothing is stored by any of these methods. The planner keeps a
// small cache of recent runs per active rule store (owned by the registration). Runs on the core
// thread, like every RPC method.
#pragma once

#include "api/dispatcher.h"
#include "rules/active_set.h"

namespace korvane::trips {

void registerPlannerMethods(api::Dispatcher& dispatcher, const rules::ActiveSet& set);

}  // namespace korvane::trips
