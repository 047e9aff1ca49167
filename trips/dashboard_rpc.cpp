/*
 * Registers the three dashboard RPC methods on the dispatcher. Each is a lambda holding a
 * reference to the Trips service. Each method validates its parameters first and returns the error
 * before doing any work, so a malformed call stores nothing. generateAlerts and dashboardData read
 * an optional instant through nowParam. markAlertsRead passes the parsed id list to the repository
 * and answers with its count.
 */
#include "trips/dashboard_rpc.h"

#include "base/now_param.h"
#include "trips/alerts.h"
#include "trips/dashboard.h"

namespace korvane::trips {
namespace {

Error badParams(std::string message) {
  return makeError("bad_params", std::move(message));
}

// Accepts only an array of non-empty strings. One bad element refuses the whole list, so no
// partial set of ids reaches the repository. An empty array passes and yields an empty list.
Result<std::vector<std::string>> idsOf(const Json& params) {
  auto ids = params.find("ids");
  if (ids == params.end() || !ids->is_array())
    return badParams("invalid params: \"ids\" must be an array of strings");
  std::vector<std::string> out;
  for (const Json& id : *ids) {
    if (!id.is_string() || id.get_ref<const std::string&>().empty())
      return badParams("invalid params: \"ids\" must be an array of strings");
    out.push_back(id.get<std::string>());
  }
  return out;
}

}  // namespace

void registerDashboardMethods(api::Dispatcher& dispatcher, Trips& trips) {
  dispatcher.add("generateAlerts", [&trips](const Json& params) -> Result<Json> {
    auto now = nowParam(params);
    if (!now) return now.error();
    auto count = generateAlerts(trips, *now);
    if (!count) return count.error();
    return Json(*count);
  });
  dispatcher.add("dashboardData", [&trips](const Json& params) -> Result<Json> {
    auto now = nowParam(params);
    if (!now) return now.error();
    return dashboardData(trips, *now);
  });
  dispatcher.add("markAlertsRead", [&trips](const Json& params) -> Result<Json> {
    auto ids = idsOf(params);
    if (!ids) return ids.error();
    auto count = trips.repository().markAlertsRead(*ids);
    if (!count) return count.error();
    return Json(*count);
  });
}

}  // namespace korvane::trips
