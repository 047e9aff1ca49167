// RPC methods of the emergency information.
//
//   emergencyPanel {destinations: [iso3], emergency?: EmergencyInfo | null} -> panel
//   emergencyScreen {iso3?: iso3 | null, today?: YYYY-MM-DD} -> screen
//
// Answers are those of trips/emergency.h. `today` (optional) fixes the day that decides which
// trip is in progress; it defaults to the UTC date of now. A malformed parameter is an error
// naming it; a broken shipped guides document is the error "emergency_guides_invalid". Handlers
// read the active rule store at call time and hold it for the call. Runs on the core thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/dispatcher.h"
#include "rules/active_set.h"
#include "trips/trips.h"

namespace korvane::trips {

// The screen answer over the stored trips (what emergencyScreen answers).
Result<Json> emergencyScreenAnswer(Trips& trips, const rules::RuleStore& store,
                                   const std::optional<std::string>& choice,
                                   std::string_view today);

// The services must outlive the dispatcher's use of these methods.
void registerEmergencyMethods(api::Dispatcher& dispatcher, Trips& trips,
                              const rules::ActiveSet& set);

}  // namespace korvane::trips
