// RPC methods of the requirement engine.
//
//   assessTrip {profile, now?} -> trip assessment (JSON)
//     profile: the traveller profile input (validated with defaults; an invalid one is an
//     "invalid_profile" error naming the member); now: optional UTC time stamp fixing the
//     evaluation instant (default: the current instant).
//   countryCards {} -> [listAdapters item + overall {verdict, label_vi, tone}] for the default
//     traveller (engine/reference.h), in list order
//   ruleHistory {rule_id} -> {rule, versions: [{rule, status, provenance}]} newest first, or null
//
// The handler reads the holder's active store at call time and keeps it alive for the call. Runs
// on the core thread, like every RPC method.
#pragma once

#include "api/dispatcher.h"
#include "rules/active_set.h"

namespace korvane::engine {

void registerEngineMethods(api::Dispatcher& dispatcher, const rules::ActiveSet& set);

}  // namespace korvane::engine
