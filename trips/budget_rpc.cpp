/*
 * Validates the JSON parameters of the budget RPC methods and turns them into calls of the budget
 * estimator. estimateBudgetAnswer checks the destination and builds an EstimateRequest through
 * requestOf. It then looks up the destination's adapter and, when a traveller is given, assesses
 * that traveller to get the fees to bill. registerBudgetMethods binds three dispatcher handlers
 * that read `now` and hold the active rule store as a shared_ptr for the length of the call. Every
 * malformed value becomes a bad_params error through badParams.
 */
#include "trips/budget_rpc.h"

#include "base/now_param.h"
#include <cmath>

#include "engine/assess.h"
#include "engine/profile.h"
#include "trips/budget.h"
#include "trips/budget_trip.h"
#include "trips/records.h"

namespace korvane::trips {
namespace {

namespace r = rules;

// Inclusive upper bounds, applied separately to days, adults and children by countParam; they also
// keep the later cast to int in range.
constexpr std::int64_t kMaxDays = 3650;
constexpr std::int64_t kMaxTravellers = 1000;

Error badParams(const std::string& message) {
  return makeError("bad_params", "invalid params: " + message);
}

// A member that is present but JSON null counts as absent, so optional parameters may be sent as
// null.
bool has(const Json& params, const char* name) {
  return params.is_object() && params.contains(name) && !params[name].is_null();
}

// Rejects a value that is missing, not an integer or outside [min, max] with one message naming
// both bounds.
Result<int> countParam(const Json& params, const char* name, std::int64_t min, std::int64_t max) {
  auto value = requireInteger(params, name);
  if (!value || *value < min || *value > max)
    return badParams("\"" + std::string(name) + "\" must be a whole number from " +
                     std::to_string(min) + " to " + std::to_string(max));
  return static_cast<int>(*value);
}

Result<r::CostStyle> styleParam(const Json& params) {
  auto text = requireString(params, "profile");
  auto style = text ? r::parseEnum<r::CostStyle>(*text) : std::nullopt;
  if (!style) return badParams("\"profile\" must be saving, balanced, comfort or premium");
  return *style;
}

// Checks run in a fixed order: days, adults, children, profile, contingency, currency. Only the
// first failure is reported.
Result<EstimateRequest> requestOf(const Json& params) {
  EstimateRequest request;
  auto days = countParam(params, "days", 1, kMaxDays);
  if (!days) return days.error();
  auto adults = countParam(params, "adults", 0, kMaxTravellers);
  if (!adults) return adults.error();
  auto children = countParam(params, "children", 0, kMaxTravellers);
  if (!children) return children.error();
  auto style = styleParam(params);
  if (!style) return style.error();
  // contingency_pct is required and must be a finite number in 0..100. A null or missing value
  // fails the same way as an out-of-range one.
  const Json* pct = has(params, "contingency_pct") ? &params["contingency_pct"] : nullptr;
  if (!pct || !pct->is_number() || !std::isfinite(pct->get<double>()) || pct->get<double>() < 0 ||
      pct->get<double>() > 100)
    return badParams("\"contingency_pct\" must be a number from 0 to 100");
  // The currency defaults to VND and is replaced below only when a valid code is supplied.
  request = {*days, *adults, *children, *style, pct->get<double>(), "VND"};
  if (has(params, "currency")) {
    if (!params["currency"].is_string() || !isCode(params["currency"].get<std::string>()))
      return badParams("\"currency\" must be a three-letter currency code");
    request.currency = params["currency"].get<std::string>();
  }
  return request;
}

// The fees of the traveller's assessment of the destination; none without a traveller.
Result<std::optional<FeeBasis>> travellerFees(const Json& params, const r::Adapter& adapter,
                                              const r::RuleStore& store, Instant now) {
  // Without a traveller there is no fee basis, and the estimate is built without official fees.
  if (!has(params, "traveller")) return std::optional<FeeBasis>();
  Json input = params["traveller"];
  const std::string& iso3 = adapter.country.iso3;
  // A traveller without a destination_country is assessed for this adapter's country. An explicit
  // destination is kept as given.
  if (!input.contains("destination_country") || input["destination_country"].is_null())
    input["destination_country"] = iso3;
  auto profile = engine::validateProfile(input);
  if (!profile) return profile.error();
  // The assessment may cover several destinations, so the entry for this adapter's iso3 is
  // searched for.
  const engine::TripAssessment trip = engine::assessTrip(*profile, store, now);
  for (const auto& d : trip.destinations) {
    if (d.destination.iso3 != iso3) continue;
    // The source lookup captures `store` by reference and is used only within the billedFees call
    // below.
    const engine::Context context{*profile, trip.evaluated_for_date, now,
                                  [&store](std::string_view id) { return store.getSource(id); }};
    return std::optional<FeeBasis>(billedFees(adapter, d, context));
  }
  // Reached when the traveller names a destination other than the requested one.
  return badParams("\"traveller\" does not travel to \"destination\"");
}

Result<std::string> tripIdParam(const Json& params) {
  auto id = requireString(params, "trip_id");
  if (!id || id->empty()) return badParams("\"trip_id\" must be a non-empty string");
  return *id;
}

}  // namespace

Result<Json> estimateBudgetAnswer(const Json& params, const r::RuleStore& store, Instant now) {
  if (!params.is_object()) return badParams("expected an object");
  auto destination = requireString(params, "destination");
  if (!destination || !isCode(*destination))
    return badParams("\"destination\" must be an ISO3 country code");
  auto request = requestOf(params);
  if (!request) return request.error();
  // The traveller's type is checked here, before the adapter lookup, so a malformed traveller is
  // an error even for a destination without an adapter.
  if (has(params, "traveller") && !params["traveller"].is_object())
    return badParams("\"traveller\" must be a JSON object");
  // The lookup comes only after every parameter has been validated. A well-formed request for a
  // country without an adapter therefore yields null rather than an error.
  const r::Adapter* adapter = store.getAdapter(*destination);
  if (!adapter) return Json(nullptr);
  auto fees = travellerFees(params, *adapter, store, now);
  if (!fees) return fees.error();
  return toJson(estimateBudget(*adapter, *fees ? &**fees : nullptr, *request));
}

void registerBudgetMethods(api::Dispatcher& dispatcher, Trips& trips) {
  // Every handler captures `trips` by reference, so the Trips object must outlive the dispatcher's
  // use of these handlers.
  dispatcher.add("estimateBudget", [&trips](const Json& params) -> Result<Json> {
    auto now = nowParam(params);
    if (!now) return now.error();
    // Holding the shared_ptr keeps this store alive for the call even if the active set changes
    // meanwhile.
    std::shared_ptr<const r::RuleStore> store = trips.rules().store();
    return estimateBudgetAnswer(params, *store, *now);
  });
  dispatcher.add("tripBudget", [&trips](const Json& params) -> Result<Json> {
    auto id = tripIdParam(params);
    if (!id) return id.error();
    auto style = styleParam(params);
    if (!style) return style.error();
    auto now = nowParam(params);
    if (!now) return now.error();
    std::shared_ptr<const r::RuleStore> store = trips.rules().store();
    auto answer = tripBudget(trips.repository(), *store, *id, *style, *now);
    if (!answer) return answer.error();
    // An empty optional means no such trip and is answered with null, not an error.
    return answer->has_value() ? std::move(**answer) : Json(nullptr);
  });
  dispatcher.add("seedBudgetFromEstimate", [&trips](const Json& params) -> Result<Json> {
    auto id = tripIdParam(params);
    if (!id) return id.error();
    auto style = styleParam(params);
    if (!style) return style.error();
    auto now = nowParam(params);
    if (!now) return now.error();
    std::shared_ptr<const r::RuleStore> store = trips.rules().store();
    return seedBudgetFromEstimate(trips.repository(), *store, *id, *style, *now);
  });
}

}  // namespace korvane::trips
