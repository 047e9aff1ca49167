// Dashboard: the home screen's one load — alerts generated for today, then a card per active
// trip (readiness, next milestone, next required task, verdict, headlines, days to departure)
// and every stored alert.
//
// The active trips are assessed once and serve both the alert run and the cards, so a load costs
// one assessment per member. Ownership: functions borrow the Trips service for the call.
// Threading: the core thread only.
#pragma once

#include <vector>

#include "base/dates.h"
#include "base/json.h"
#include "base/result.h"
#include "trips/alerts.h"
#include "trips/trips.h"

namespace korvane::trips {

// The card of one active trip with its checklist marks: {trip, members, progress, next_milestone
// (milestone or null), next_task ({key, label_vi, member_id, member_name} or null), verdict_vi
// (text or null), headlines, days_to_departure (whole days from today, or null without a departure
// date)}.
Result<Json> dashboardCard(const ActiveTrip& active, const std::vector<Json>& marks, Instant now);

// {generated: alerts stored by this load's run, trips: cards in listTrips order, alerts}.
Result<Json> dashboardData(Trips& trips, Instant now = nowInstant());

}  // namespace korvane::trips
