/*
 * Turns the JSON params of three RPC methods into packing-list or connectivity answers.
 * buildPackingList takes every input from params, while tripPackingList takes only the user's
 * choices and the instant from params and gets month, days, children and adapter from the stored
 * trip and its members, plus the ticks of the first member. Both list paths share readChoices and
 * listOrNull, so a destination without an installed adapter answers null rather than an error.
 * Each handler fetches the rule store's shared_ptr when called and holds it for the call, which
 * keeps the adapter pointer valid while the list is built.
 */
#include "trips/packing_rpc.h"

#include "base/now_param.h"
#include "trips/packing.h"
#include "trips/records.h"

namespace korvane::trips {
namespace {

// Upper bound of the days parameter. The check runs on the int64 value before buildFromParams
// narrows it to int, so a value such as 2^63 is rejected instead of wrapping.
constexpr std::int64_t kMaxDays = 3660;

// Every message gets the "invalid params: " prefix under the "bad_params" code.
Error badParams(std::string message) {
  return makeError("bad_params", "invalid params: " + std::move(message));
}

// A params value that is not an object makes every parameter absent, and an explicit null counts
// as absent too.
bool present(const Json& params, const char* name) {
  return params.is_object() && params.contains(name) && !params[name].is_null();
}

Result<bool> flag(const Json& params, const char* name) {
  // Absent or null means false; a non-boolean such as 1 is an error, not a truthy value.
  if (!present(params, name)) return false;
  if (!params[name].is_boolean())
    return badParams(std::string("\"") + name + "\" must be a boolean");
  return params[name].get<bool>();
}

Result<std::vector<Activity>> activitiesParam(const Json& params) {
  std::vector<Activity> out;
  // Absent means no activities; duplicates in a given list are kept in order.
  if (!present(params, "activities")) return out;
  const Json& list = params["activities"];
  if (!list.is_array()) return badParams("\"activities\" must be a list of activity keys");
  for (const Json& key : list) {
    auto activity = key.is_string() ? parseActivity(key.get<std::string>()) : std::nullopt;
    // A non-string element and an unknown key fail the same way, and either one rejects the whole
    // list.
    if (!activity) return badParams("\"activities\" holds an unknown activity key");
    out.push_back(*activity);
  }
  return out;
}

Result<std::int64_t> boundedInteger(const Json& params, const char* name, std::int64_t low,
                                    std::int64_t high) {
  auto value = requireInteger(params, name);
  // A value requireInteger rejects and an out-of-range one give the same message, e.g. month 13
  // gives "\"month\" must be a whole number from 1 to 12".
  if (!value || *value < low || *value > high)
    return badParams(std::string("\"") + name + "\" must be a whole number from " +
                     std::to_string(low) + " to " + std::to_string(high));
  return *value;
}

// The user's choices shared by both list methods.
Status readChoices(const Json& params, PackingInput& input) {
  // All three are parsed before input is written, so an error leaves input unchanged.
  auto activities = activitiesParam(params);
  if (!activities) return activities.error();
  auto medication = flag(params, "takes_medication");
  if (!medication) return medication.error();
  auto carry_on = flag(params, "carry_on_only");
  if (!carry_on) return carry_on.error();
  input.activities = std::move(*activities);
  input.takes_medication = *medication;
  input.carry_on_only = *carry_on;
  return {};
}

Result<Json> listOrNull(const PackingInput& input) {
  // A missing adapter is a normal null answer; only errors from buildPackingList itself pass
  // through.
  if (!input.adapter) return Json(nullptr);
  auto list = buildPackingList(input);
  if (!list) return list.error();
  return toJson(*list);
}

Result<Json> buildFromParams(const rules::RuleStore& store, const Json& params) {
  // Parameters are checked in order (destination, month, days, with_children, then the choices)
  // and the first failure is returned, all before the store is consulted.
  auto destination = requireString(params, "destination");
  if (!destination || !isCode(*destination))
    return badParams("\"destination\" must be an ISO3 code");
  auto month = boundedInteger(params, "month", 1, 12);
  if (!month) return month.error();
  auto days = boundedInteger(params, "days", 1, kMaxDays);
  if (!days) return days.error();
  auto children = flag(params, "with_children");
  if (!children) return children.error();
  PackingInput input;
  if (Status s = readChoices(params, input); !s) return s.error();
  // getAdapter yields null for a destination without an installed adapter, and listOrNull then
  // answers null.
  input.adapter = store.getAdapter(*destination);
  input.month = static_cast<int>(*month);
  input.days = static_cast<int>(*days);
  input.with_children = *children;
  return listOrNull(input);
}

// Ticks belong to the first member; without one (or one without an id) nobody can own them, and
// a mark must never be stored for an empty member id.
Json tickOwner(const std::vector<Json>& members) {
  if (members.empty() || !members.front().is_object()) return Json();
  // A missing id becomes a null Json, which fails the is_string check below.
  const Json& id = members.front().contains("id") ? members.front()["id"] : Json();
  if (!id.is_string() || id.get_ref<const std::string&>().empty()) return Json();
  return id;
}

Result<Json> tripList(Trips& trips, const Json& params) {
  auto id = requireString(params, "trip_id");
  if (!id) return id.error();
  PackingInput input;
  // Choices and now are validated before the trip is read, so malformed params fail even for an
  // unknown trip id.
  if (Status s = readChoices(params, input); !s) return s.error();
  auto now = nowParam(params);
  if (!now) return now.error();

  auto trip = trips.getTrip(*id);
  if (!trip) return trip.error();
  // An unknown trip answers null for the whole result, not an error.
  if (!trip->has_value()) return Json(nullptr);
  auto members = trips.repository().listMembers(*id);
  if (!members) return members.error();
  auto marks = trips.repository().listMarks(*id);
  if (!marks) return marks.error();

  // Holding the shared_ptr keeps the adapter that firstInstalledAdapter returns alive until
  // listOrNull has finished with it.
  std::shared_ptr<const rules::RuleStore> store = trips.rules().store();
  TripPackingFacts facts = tripPackingFacts(**trip, *members, *now);
  input.adapter = firstInstalledAdapter(**trip, *store);
  input.month = facts.month;
  input.days = facts.days;
  input.with_children = facts.with_children;
  auto list = listOrNull(input);
  if (!list) return list.error();
  Json owner = tickOwner(*members);
  // Without an owner the ticks are an empty object and owner_member_id stays null.
  Json ticked = owner.is_string() ? packingTicks(*marks, owner.get<std::string>()) : Json::object();
  return Json{
      {"list", std::move(*list)}, {"ticked", std::move(ticked)}, {"owner_member_id", owner}};
}

Result<std::vector<std::string>> destinationsParam(const Json& params) {
  // The list is required; codes are not checked as ISO3 here, and tripConnectivityJson leaves out
  // those without an installed adapter.
  if (!present(params, "destinations") || !params["destinations"].is_array())
    return badParams("\"destinations\" must be a list of ISO3 codes");
  std::vector<std::string> codes;
  for (const Json& code : params["destinations"]) {
    if (!code.is_string()) return badParams("\"destinations\" must be a list of ISO3 codes");
    codes.push_back(code.get<std::string>());
  }
  return codes;
}

}  // namespace

void registerPackingMethods(api::Dispatcher& dispatcher, Trips& trips) {
  dispatcher.add("buildPackingList", [&trips](const Json& params) -> Result<Json> {
    // The store is read per call, so a store swapped between calls is picked up.
    std::shared_ptr<const rules::RuleStore> store = trips.rules().store();
    return buildFromParams(*store, params);
  });
  dispatcher.add("tripPackingList",
                 [&trips](const Json& params) -> Result<Json> { return tripList(trips, params); });
  dispatcher.add("tripConnectivity", [&trips](const Json& params) -> Result<Json> {
    auto codes = destinationsParam(params);
    if (!codes) return codes.error();
    std::shared_ptr<const rules::RuleStore> store = trips.rules().store();
    return tripConnectivityJson(*store, *codes);
  });
}

}  // namespace korvane::trips
