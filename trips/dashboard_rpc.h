// RPC methods of the dashboard and its alerts (docs/rpc.md lists their parameters and answers).
//
//   generateAlerts {now?} -> number of alerts stored by this run
//   dashboardData {now?} -> {generated, trips: [card], alerts: [alert]}
//   markAlertsRead {ids: [id]} -> number of alerts marked (one write, one notification)
//
// `now` (optional UTC time stamp) fixes the instant, for tests. A malformed parameter is an error
// naming it, and nothing is stored. Runs on the core thread.
#pragma once

#include "api/dispatcher.h"
#include "trips/trips.h"

namespace korvane::trips {

// The service must outlive the dispatcher's use of these methods.
void registerDashboardMethods(api::Dispatcher& dispatcher, Trips& trips);

}  // namespace korvane::trips
