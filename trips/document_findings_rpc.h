// RPC method of the trip's document cross-checks (trips/document_findings.h).
//
//   tripDocumentFindings {trip_id, now?} -> [{member_id, display_name, findings}] | null
//     null for an unknown trip; the vault's error while it is locked. `now` fixes the evaluation
//     instant of the assessments (tests only).
//
// Runs on the core thread; reads the records, the active rule data and the vault's index.
#pragma once

#include "api/dispatcher.h"
#include "documents/vault.h"
#include "trips/trips.h"

namespace korvane::trips {

void registerDocumentFindingsMethods(api::Dispatcher& dispatcher, Trips& trips,
                                     documents::Vault& vault);

}  // namespace korvane::trips
