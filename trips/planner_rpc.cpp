/*
 * Registers three RPC methods on the dispatcher. planDestinations parses the filters and an
 * optional `now`, asks one DestinationPlanner for a run against the active set's current store,
 * and rebuilds its JSON only when the planner hands back a different run object.
 * compareDestinations checks the codes and options, then builds and serialises a new comparison on
 * every call. difficultyLevels lists levels 1 to 4. The only state kept between calls is the
 * PlannerState owned by the planDestinations closure.
 */
#include "trips/planner_rpc.h"

#include "base/now_param.h"
#include <memory>

#include "engine/profile.h"
#include "engine/verdict.h"
#include "trips/planner.h"

namespace korvane::trips {
namespace {

namespace r = rules;

// A comparison table shows a handful of columns; the bound keeps one call from assessing
// thousands of repeated codes.
constexpr std::size_t kMaxCompareCodes = 20;

Result<std::vector<std::string>> codesParam(const Json& params) {
  // Every failure of the list gets the same message: a missing member, a non-list, more than
  // kMaxCompareCodes entries, or any element that is not an ISO3 string.
  const char* message = "codes must be a list of at most 20 ISO3 codes";
  if (!params.contains("codes") || !params["codes"].is_array() ||
      params["codes"].size() > kMaxCompareCodes)
    return makeError("bad_params", message);
  std::vector<std::string> codes;
  // Duplicate codes are accepted and give duplicate columns; an empty list passes here and gives a
  // table with no columns.
  for (const Json& code : params["codes"]) {
    if (!code.is_string() || !engine::isIso3(code.get<std::string>()))
      return makeError("bad_params", message);
    codes.push_back(code.get<std::string>());
  }
  return codes;
}

// The comparison reads the same members as the planner's filters.
Result<ComparisonOptions> comparisonOptions(const Json& params) {
  // Only these four members are copied, so plannerFiltersFromJson applies its checks and defaults
  // to them (month is required there); any other member of params, such as budget_profile, is
  // ignored.
  Json filters = Json::object();
  for (const char* name : {"passport_country", "residence_country", "month", "days"})
    if (params.contains(name)) filters[name] = params[name];
  auto parsed = plannerFiltersFromJson(filters);
  if (!parsed) return parsed.error();
  return ComparisonOptions{parsed->passport_country, parsed->residence_country, parsed->month,
                           parsed->days};
}

// last_run and last_json let a repeated request return the stored JSON without serialising every
// result again.
struct PlannerState {
  DestinationPlanner planner;
  std::shared_ptr<const PlannerRun> last_run;
  Json last_json;
};

}  // namespace

void registerPlannerMethods(api::Dispatcher& dispatcher, const r::ActiveSet& set) {
  // The state is shared because the lambda stored in the dispatcher keeps it; `set` is captured by
  // reference and must outlive the dispatcher's use of these methods.
  auto state = std::make_shared<PlannerState>();
  dispatcher.add("planDestinations", [&set, state](const Json& params) -> Result<Json> {
    if (!params.is_object() || !params.contains("filters"))
      return makeError("bad_params", "missing filters");
    auto filters = plannerFiltersFromJson(params["filters"]);
    if (!filters) return filters.error();
    auto now = nowParam(params);
    if (!now) return now.error();
    // The store is read from the set on each call, so once a new store becomes active the planner
    // drops the entries of the old one.
    auto run = state->planner.plan(*filters, set.store(), *now);
    // This compares pointers: a cache hit returns the very same shared_ptr, so the stored JSON is
    // reused; any other run replaces both members.
    if (run != state->last_run) {
      Json out = Json::array();
      for (const PlannerResult& result : run->results)
        out.push_back(toJson(result, run->evaluation_date));
      state->last_run = run;
      state->last_json = std::move(out);
    }
    // The result is a copy of the stored JSON.
    return state->last_json;
  });

  dispatcher.add("compareDestinations", [&set](const Json& params) -> Result<Json> {
    if (!params.is_object()) return makeError("bad_params", "params must be an object");
    auto codes = codesParam(params);
    if (!codes) return codes.error();
    auto options = comparisonOptions(params);
    if (!options) return options.error();
    auto now = nowParam(params);
    if (!now) return now.error();
    // The store is kept in a local shared_ptr for the whole call because the columns point into
    // its adapters until toJson has finished.
    std::shared_ptr<const r::RuleStore> store = set.store();
    return toJson(compareDestinations(*codes, *store, *options, *now));
  });

  dispatcher.add("difficultyLevels", [](const Json&) -> Result<Json> {
    Json levels = Json::array();
    // Levels 1 to 4, the same range plannerFiltersFromJson accepts for max_complexity.
    for (int level = 1; level <= 4; ++level)
      levels.push_back({{"level", level},
                        {"label_vi", engine::difficultyLabelVi(level)},
                        {"description_vi", engine::difficultyDescriptionVi(level)}});
    return levels;
  });
}

}  // namespace korvane::trips
