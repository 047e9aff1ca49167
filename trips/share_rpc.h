// RPC methods of trip share files, the JSON export and the offline pack (docs/rpc.md).
//
//   exportTripFile {trip_id, password, confirm, include_personal}
//       -> {ok: true, text, file_name} | {ok: false, message_vi}        (answered later)
//   importTripFile {text, password} -> trip                             (answered later)
//   exportTripJson {trip_id} -> {text, file_name}
//   buildOfflinePack {trip_id, include_doc_names} -> {html, file_name}
//   checkTripPassword {password, confirm} -> message_vi | null
//   offlinePackLabels {} -> {verdicts, review_statuses, booking_kinds, booking_statuses}
//
// Key derivation and sealing or opening run on a worker through the executor, so other calls keep
// answering; the import's writes then run back on the core thread. Malformed params are an error
// naming the member and store nothing; file errors carry their code and Vietnamese message.
//
// Ownership: the services and the executor must outlive the dispatcher's use of these methods.
// Threading: handlers and replies on the core thread; only the crypto runs on the worker.
#pragma once

#include "api/core_thread.h"
#include "api/dispatcher.h"
#include "documents/vault.h"
#include "trips/trips.h"

namespace korvane::trips {

void registerShareMethods(api::Dispatcher& dispatcher, Trips& trips, api::Executor& executor,
                          documents::Vault& vault);

}  // namespace korvane::trips
