/*
 * Serves tripDocumentFindings. It validates trip_id and the optional now, loads the trip, its
 * members and the trip's vault documents, and assesses the members against the current rule store.
 * It then passes everything to tripDocumentFindings. Each load error is returned as it comes.
 */
#include "trips/document_findings_rpc.h"

#include "base/now_param.h"
#include "trips/document_findings.h"

namespace korvane::trips {
namespace {

Error badParams(std::string message) { return makeError("bad_params", std::move(message)); }

Result<Json> findingsOf(Trips& trips, documents::Vault& vault, const Json& params) {
  if (!params.is_object() || !params.contains("trip_id") || !params["trip_id"].is_string())
    return badParams("invalid params: \"trip_id\" must be a string");
  auto now = nowParam(params);
  if (!now) return now.error();
  const std::string trip_id = params["trip_id"].get<std::string>();
  auto trip = trips.getTrip(trip_id);
  if (!trip) return trip.error();
  // An unknown trip answers null rather than an error, and this check happens before the vault is
  // read.
  if (!trip->has_value()) return Json(nullptr);
  auto members = trips.repository().listMembers(trip_id);
  if (!members) return members.error();
  auto docs = vault.docs(documents::DocFilter{Json(trip_id), std::nullopt});
  if (!docs) return docs.error();
  // The local shared pointer keeps this store alive while the members are assessed.
  std::shared_ptr<const rules::RuleStore> store = trips.rules().store();
  AssessedMembers assessed = assessTripMembers(**trip, *members, *store, *now);
  return tripDocumentFindings(**trip, *members, assessed, *docs);
}

}  // namespace

void registerDocumentFindingsMethods(api::Dispatcher& dispatcher, Trips& trips,
                                     documents::Vault& vault) {
  dispatcher.add("tripDocumentFindings", [&trips, &vault](const Json& params) {
    return findingsOf(trips, vault, params);
  });
}

}  // namespace korvane::trips
