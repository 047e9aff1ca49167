// The advisor's answer as an RPC method.
//
//   answerQuestion {question, trip_id, now?} -> Answer | null   (answers later)
//     The trip's members (the traveller first) are assessed for the trip and the first member's
//     assessment is used; null when there is none (no such trip, no members, no destination).
//   answerQuestion {question, profile, now?} -> Answer          (answers later)
//     A traveller profile as `assess` takes it, assessed with the active rule set.
//   Answer = {text, source, blocked, violations: [{code, severity, detail}], note_vi?}
//
// The mode, the model service and the models come from the stored settings. The cloud model's API
// key is read from the vault on the core thread, only while the vault is unlocked, and handed to
// the model call alone: it is in no answer and no error text. The model call and the grounding
// check run on a worker of `executor`; the answer is given on the core thread. `now` (UTC time
// stamp, default the current instant) fixes the date the rules are evaluated for.
//
// Ownership: the references in AnswerServices must outlive the dispatcher's use of the method.
#pragma once

#include <string>

#include "api/core_thread.h"
#include "api/dispatcher.h"
#include "documents/vault.h"
#include "host/http_client.h"
#include "trips/trips.h"

namespace korvane::advisor {

inline constexpr const char* kApiKeySecret = "anthropic_api_key";

struct AnswerServices {
  trips::Trips& trips;
  documents::Vault& vault;
  const host::HttpClient& http;
  api::Executor& executor;
  std::string cloud_base;  // the cloud model's API address (a loopback fake in tests)
};

void registerAnswerMethods(api::Dispatcher& dispatcher, AnswerServices services);

}  // namespace korvane::advisor
