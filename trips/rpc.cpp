#include "trips/rpc.h"

#include "base/now_param.h"
#include "engine/airports.h"
#include "trips/bookings.h"
#include "trips/itinerary.h"
#include "trips/members.h"
#include "trips/record_rules.h"

namespace korvane::trips {
namespace {

Error badParams(std::string message) {
  return makeError("bad_params", std::move(message));
}

// An optional text member: absent or null reads as empty; another type is refused.
Result<std::string> optionalText(const Json& params, const char* name) {
  if (!params.contains(name) || params[name].is_null()) return std::string();
  if (!params[name].is_string())
    return badParams(std::string("invalid params: \"") + name + "\" must be a string");
  return params[name].get<std::string>();
}

Result<Json> optionalAnswer(Result<std::optional<Json>> answer) {
  if (!answer) return answer.error();
  return answer->has_value() ? std::move(**answer) : Json(nullptr);
}

Json airportList() {
  Json out = Json::array();
  for (const engine::Airport& airport : engine::airports()) {
    out.push_back(Json{{"iata", airport.iata},
                       {"name", airport.name},
                       {"city", airport.city},
                       {"country", airport.country}});
  }
  return out;
}

// A refusal the user can act on is an answer, not a failure: the form shows `error_vi` and keeps
// its working copy. Store failures stay errors.
Result<Json> saveAnswer(Result<Json> saved, const char* member = "record") {
  if (saved) return Json{{"ok", true}, {member, std::move(saved).value()}};
  if (saved.error().code == kInvalidRecord || saved.error().code == "not_found")
    return Json{{"ok", false}, {"error_vi", saved.error().message}};
  return saved.error();
}

Result<Json> objectParam(const Json& params, const char* name) {
  if (!params.is_object() || !params.contains(name) || !params[name].is_object())
    return badParams(std::string("invalid params: \"") + name + "\" must be a JSON object");
  return params[name];
}

void registerRecordMethods(api::Dispatcher& dispatcher, Trips& trips) {
  dispatcher.add("saveMember", [&trips](const Json& params) -> Result<Json> {
    auto member = objectParam(params, "member");
    if (!member) return member.error();
    return saveAnswer(saveMember(trips.repository(), *member));
  });
  dispatcher.add("saveBooking", [&trips](const Json& params) -> Result<Json> {
    auto booking = objectParam(params, "booking");
    if (!booking) return booking.error();
    return saveAnswer(saveBooking(trips.repository(), *booking));
  });
  dispatcher.add("saveItineraryItem", [&trips](const Json& params) -> Result<Json> {
    auto item = objectParam(params, "item");
    if (!item) return item.error();
    return saveAnswer(saveItineraryItem(trips.repository(), *item));
  });
  dispatcher.add("sampleItineraries", [&trips](const Json& params) -> Result<Json> {
    auto id = requireString(params, "trip_id");
    if (!id) return id.error();
    return optionalAnswer(sampleItineraries(trips.repository(), *trips.rules().store(), *id));
  });
  dispatcher.add("applySampleItinerary", [&trips](const Json& params) -> Result<Json> {
    auto id = requireString(params, "trip_id");
    if (!id) return id.error();
    auto choice = requireString(params, "choice");
    if (!choice) return choice.error();
    auto added = applySampleItinerary(trips.repository(), *trips.rules().store(), *id, *choice);
    if (!added) return saveAnswer(added.error());
    return Json{{"ok", true}, {"count", *added}};
  });
}

}  // namespace

void registerTripMethods(api::Dispatcher& dispatcher, Trips& trips) {
  dispatcher.add("listTrips", [&trips](const Json&) -> Result<Json> {
    auto list = trips.listTrips();
    if (!list) return list.error();
    return Json(std::move(list).value());
  });
  dispatcher.add("tripSummaries", [&trips](const Json&) { return trips.tripSummaries(); });
  dispatcher.add("getTrip", [&trips](const Json& params) -> Result<Json> {
    auto id = requireString(params, "id");
    if (!id) return id.error();
    return optionalAnswer(trips.getTrip(*id));
  });
  dispatcher.add("createTrip", [&trips](const Json& params) -> Result<Json> {
    if (!params.is_object()) return badParams("invalid params: expected an object");
    return trips.createTrip(params);
  });
  dispatcher.add("updateTrip", [&trips](const Json& params) -> Result<Json> {
    if (!params.is_object() || !params.contains("trip") || !params["trip"].is_object())
      return badParams("invalid params: \"trip\" must be a JSON object");
    if (Status s = trips.updateTrip(params["trip"]); !s) return s.error();
    return Json(nullptr);
  });
  dispatcher.add("deleteTrip", [&trips](const Json& params) -> Result<Json> {
    auto id = requireString(params, "id");
    if (!id) return id.error();
    if (Status s = trips.deleteTrip(*id); !s) return s.error();
    return Json(nullptr);
  });
  dispatcher.add("tripContext", [&trips](const Json& params) -> Result<Json> {
    auto id = requireString(params, "trip_id");
    if (!id) return id.error();
    auto now = nowParam(params);
    if (!now) return now.error();
    return optionalAnswer(trips.tripContext(*id, *now));
  });
  dispatcher.add("tripTimeline", [&trips](const Json& params) -> Result<Json> {
    auto id = requireString(params, "trip_id");
    if (!id) return id.error();
    auto now = nowParam(params);
    if (!now) return now.error();
    auto member = optionalText(params, "member_id");
    if (!member) return member.error();
    auto destination = optionalText(params, "destination");
    if (!destination) return destination.error();
    return optionalAnswer(trips.tripTimeline(*id, {*member, *destination}, *now));
  });
  dispatcher.add("listAirports", [](const Json&) -> Result<Json> { return airportList(); });
  registerRecordMethods(dispatcher, trips);
}

}  // namespace korvane::trips
