#include "trips/emergency_rpc.h"

#include <vector>

#include "base/dates.h"
#include "trips/emergency.h"
#include "trips/records.h"

namespace korvane::trips {
namespace {

Result<std::optional<std::string>> choiceParam(const Json& params) {
  if (!params.is_object() || !params.contains("iso3") || params["iso3"].is_null())
    return std::optional<std::string>();
  if (!params["iso3"].is_string() || !isCode(params["iso3"].get_ref<const std::string&>()))
    return makeError("bad_params", "iso3 must be an ISO3 code");
  return std::optional<std::string>(params["iso3"].get<std::string>());
}

Result<std::string> todayParam(const Json& params) {
  if (!params.is_object() || !params.contains("today") || params["today"].is_null())
    return todayIso();
  const Json& today = params["today"];
  if (!today.is_string() || !parseIsoDate(today.get_ref<const std::string&>()))
    return makeError("bad_params", "today must be a date YYYY-MM-DD");
  return today.get<std::string>();
}

Result<std::vector<std::string>> destinationsParam(const Json& params) {
  if (!params.is_object() || !params.contains("destinations") || !params["destinations"].is_array())
    return makeError("bad_params", "destinations must be a list of ISO3 codes");
  std::vector<std::string> codes;
  for (const Json& code : params["destinations"]) {
    if (!code.is_string())
      return makeError("bad_params", "destinations must be a list of ISO3 codes");
    codes.push_back(code.get<std::string>());
  }
  return codes;
}

Result<const Json*> emergencyParam(const Json& params) {
  if (!params.is_object() || !params.contains("emergency") || params["emergency"].is_null())
    return static_cast<const Json*>(nullptr);
  if (!params["emergency"].is_object())
    return makeError("bad_params", "emergency must be an object");
  return &params["emergency"];
}

}  // namespace

Result<Json> emergencyScreenAnswer(Trips& trips, const rules::RuleStore& store,
                                   const std::optional<std::string>& choice,
                                   std::string_view today) {
  const auto& guides = emergencyGuides();
  if (!guides) return guides.error();
  auto list = trips.listTrips();
  if (!list) return list.error();
  return emergencyScreen(store, *list, choice, today, **guides);
}

void registerEmergencyMethods(api::Dispatcher& dispatcher, Trips& trips,
                              const rules::ActiveSet& set) {
  dispatcher.add("emergencyPanel", [&set](const Json& params) -> Result<Json> {
    auto destinations = destinationsParam(params);
    if (!destinations) return destinations.error();
    auto emergency = emergencyParam(params);
    if (!emergency) return emergency.error();
    const auto& guides = emergencyGuides();
    if (!guides) return guides.error();
    std::shared_ptr<const rules::RuleStore> store = set.store();
    return emergencyPanel(*store, *destinations, *emergency, **guides);
  });

  dispatcher.add("emergencyScreen", [&trips, &set](const Json& params) -> Result<Json> {
    auto choice = choiceParam(params);
    if (!choice) return choice.error();
    auto today = todayParam(params);
    if (!today) return today.error();
    std::shared_ptr<const rules::RuleStore> store = set.store();
    return emergencyScreenAnswer(trips, *store, *choice, *today);
  });
}

}  // namespace korvane::trips
