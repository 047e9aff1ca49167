#include "engine/rpc.h"

#include "engine/assess.h"
#include "engine/reference.h"

namespace korvane::engine {

void registerEngineMethods(api::Dispatcher& dispatcher, const rules::ActiveSet& set) {
  dispatcher.add("assessTrip", [&set](const Json& params) -> Result<Json> {
    if (!params.is_object() || !params.contains("profile"))
      return makeError("bad_params", "missing profile");
    std::optional<Instant> now;
    if (params.contains("now") && !params["now"].is_null()) {
      auto stamp = params["now"].is_string() ? parseTimestamp(params["now"].get<std::string>())
                                             : Result<Instant>(makeError("bad_params", ""));
      if (!stamp) return makeError("bad_params", "now must be a UTC time stamp");
      now = *stamp;
    }
    // Held for the call: a data pack installed meanwhile cannot free the rules we point into.
    std::shared_ptr<const rules::RuleStore> store = set.store();
    auto trip = assessTrip(params["profile"], *store, now);
    if (!trip) return trip.error();
    return toJson(*trip);
  });
  dispatcher.add("countryCards", [&set](const Json&) -> Result<Json> {
    std::shared_ptr<const rules::RuleStore> store = set.store();
    return countryCards(*store, nowInstant());
  });
  dispatcher.add("ruleHistory", [&set](const Json& params) -> Result<Json> {
    if (!params.is_object() || !params.contains("rule_id") || !params["rule_id"].is_string())
      return makeError("bad_params", "invalid params: \"rule_id\" must be a string");
    std::shared_ptr<const rules::RuleStore> store = set.store();
    auto answer = ruleHistoryAnswer(*store, params["rule_id"].get<std::string>(), nowInstant());
    return answer ? std::move(*answer) : Json(nullptr);
  });
}

}  // namespace korvane::engine
