// Alerts: what the active trips need attention for in the coming week, stored once per key.
//
// A generation run takes the active trips (not archived, not yet back), assesses their members,
// and proposes one alert per milestone due within kDeadlineHorizonDays (tips only for the
// departure itself), per member and destination whose passport fails the validity rule, and per
// set of rules that changed since the user last reviewed the trip. The candidates are stored in
// one batch through Repository::addAlertsIfNew, so a run that finds nothing new writes nothing
// and sends no change notification (the dashboard reloads on notifications and would otherwise
// never settle).
//
// Keys decide what is new. A moved milestone date gives a new deadline alert and a grown set of
// changed rules a new rule-change alert. A failing passport is keyed by its member and expiry,
// not by the date of its "renew" milestone (which is always today), so it raises one alert until
// the expiry changes, not one per day.
//
// The ActiveTrip bundles keep their rule store alive: assessments and timelines point into it.
// Ownership: functions borrow the Trips service for the call. Threading: the core thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/dates.h"
#include "base/json.h"
#include "base/result.h"
#include "engine/timeline.h"
#include "trips/assessments.h"
#include "trips/trips.h"

namespace korvane::trips {

inline constexpr int kDeadlineHorizonDays = 7;

struct ActiveTrip {
  std::shared_ptr<const rules::RuleStore> rules;  // what the assessments point into
  Json trip;
  std::vector<Json> members;  // member order
  AssessedMembers assessed;
  std::optional<engine::Timeline> timeline;  // none without a departure date or assessment
};

// The trips of listTrips, in its order, without archived trips and trips whose return date is
// earlier than the UTC date of `now`, each assessed for `now`.
Result<std::vector<ActiveTrip>> activeTrips(Trips& trips, Instant now);

// The alerts one active trip calls for today (`today` "YYYY-MM-DD"), without id, created_at and
// read: deadlines in timeline order, then passports, then rule changes.
Result<std::vector<Json>> alertCandidates(const ActiveTrip& active, const std::string& today);

// Every candidate of the active trips, each stored unless its key is; the number stored.
Result<int> generateAlerts(Trips& trips, const std::vector<ActiveTrip>& active, Instant now);
Result<int> generateAlerts(Trips& trips, Instant now = nowInstant());

}  // namespace korvane::trips
