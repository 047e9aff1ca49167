/*
 * Registers four advisor RPC methods on the dispatcher and adapts their JSON params. buildFacts
 * and deterministicAnswer go through withAssessment. It validates the profile and the optional
 * now, assesses the trip against the active set's current store and hands the assessment to the
 * method. checkGrounding and looksSensitive read only text params and need no rules.
 */
#include "advisor/facts_rpc.h"

#include "advisor/facts.h"
#include "advisor/grounding.h"
#include "advisor/prompt.h"
#include "base/dates.h"
#include "engine/assess.h"

namespace korvane::advisor {
namespace {

Error badParams(std::string message) {
  return makeError("bad_params", std::move(message));
}

// An absent or null now becomes an empty optional, leaving the default to the assessment; a
// non-string, or text that parseTimestamp rejects, is an error.
Result<std::optional<Instant>> optionalNow(const Json& params) {
  if (!params.contains("now") || params["now"].is_null()) return std::optional<Instant>();
  if (params["now"].is_string())
    if (auto stamp = parseTimestamp(params["now"].get<std::string>()))
      return std::optional<Instant>(*stamp);
  return badParams("now must be a UTC time stamp");
}

// Calls `use` with the assessment of the params' profile; the rule store stays held meanwhile,
// since the assessment points into it.
template <class Use>
Result<Json> withAssessment(const rules::ActiveSet& set, const Json& params, Use use) {
  // Parameter errors come before any store access, so a malformed call never assesses.
  if (!params.is_object() || !params.contains("profile")) return badParams("missing profile");
  auto now = optionalNow(params);
  if (!now) return now.error();
  // The store is taken once per call, so the whole assessment reads a single store.
  std::shared_ptr<const rules::RuleStore> store = set.store();
  auto trip = engine::assessTrip(params["profile"], *store, *now);
  if (!trip) return trip.error();
  return use(*trip);
}

Result<std::string> textParam(const Json& params, const char* name) {
  if (!params.is_object() || !params.contains(name) || !params[name].is_string())
    return badParams(std::string(name) + " must be text");
  return params[name].get<std::string>();
}

}  // namespace

void registerAdvisorFactMethods(api::Dispatcher& dispatcher, const rules::ActiveSet& set) {
  // Handlers capture the active set by reference, so it must outlive every call through the
  // dispatcher.
  dispatcher.add("buildFacts", [&set](const Json& params) {
    return withAssessment(set, params, [](const engine::TripAssessment& trip) {
      return Result<Json>(toJson(buildFacts(trip)));
    });
  });
  dispatcher.add("deterministicAnswer", [&set](const Json& params) {
    return withAssessment(set, params, [](const engine::TripAssessment& trip) {
      return Result<Json>(Json(deterministicAnswer(trip)));
    });
  });
  dispatcher.add("checkGrounding", [](const Json& params) -> Result<Json> {
    auto text = textParam(params, "text");
    if (!text) return text.error();
    // Presence is checked here so the error names facts; its shape is left to factSetFromJson.
    if (!params.contains("facts")) return badParams("missing facts");
    auto facts = factSetFromJson(params["facts"]);
    if (!facts) return facts.error();
    return toJson(checkGrounding(*text, *facts));
  });
  dispatcher.add("looksSensitive", [](const Json& params) -> Result<Json> {
    auto text = textParam(params, "text");
    if (!text) return text.error();
    return Json(looksSensitive(*text));
  });
}

}  // namespace korvane::advisor
