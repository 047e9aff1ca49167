// The budget of a stored trip: the group the estimate is made for, the estimate itself, the
// tracking totals of the budget lines and the bookings, and the seeding of budget lines from the
// estimate.
//
// Budget lines are records of the `budget` table: `id`, `trip_id`, `group` (a cost group key),
// `label`, `currency` (default VND) and the optional amounts `estimated`, `booked`, `paid`,
// `actual` in the line's currency. Every sum here is in VND through the reference rates; an
// amount in a currency outside them, or a value that is not a number, counts 0.
//
// The pure helpers are thread-safe. tripBudget and seedBudgetFromEstimate read (and seed writes)
// the repository and so follow its thread contract (the core thread); the rule store must stay
// alive during the call.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/dates.h"
#include "base/json.h"
#include "base/result.h"
#include "rules/rule_store.h"
#include "store/repository.h"
#include "trips/budget.h"

namespace korvane::trips {

struct BudgetGroup {
  int adults = 1;                        // members aged 12 or more (30 when unknown), at least 1
  int children = 0;                      // the other members
  int days = 7;                          // return - departure + 1 (at least 1) when both are set
  std::vector<std::optional<int>> ages;  // one per member, in member order
};

BudgetGroup budgetGroupOf(const Json& trip, const std::vector<Json>& members);

struct TrackingTotals {
  double estimated = 0, booked = 0, paid = 0, actual = 0;  // VND, rounded to 1000
};
TrackingTotals trackingTotals(const std::vector<Json>& lines);
// Every booking's `cost` in VND, rounded to 1000.
double bookingsTotalVnd(const std::vector<Json>& bookings);

// The estimate of the trip's budget tab (result in VND, contingency 10 %): nothing when the trip
// has no destination or its first destination no adapter. The fees are those of the first
// member's assessment for that destination, each counted over the members' ages.
std::optional<Estimate> tripEstimate(const Json& trip, const std::vector<Json>& members,
                                     const rules::RuleStore& store, rules::CostStyle style,
                                     Instant now);

// {adults, children, days, estimate|null, tracking {estimated, booked, paid, actual},
// bookings_vnd, cost_groups [{key, label_vi, description_vi}], styles [{key, label_vi}]};
// nothing when the trip is not stored.
Result<std::optional<Json>> tripBudget(store::Repository& repository, const rules::RuleStore& store,
                                       std::string_view trip_id, rules::CostStyle style,
                                       Instant now);

// One line per group of the trip's estimate (group label, VND, `estimated` = the group total
// rounded to 1000), stored in one transaction with one change notification. {ok, count}; a
// refusal ({ok: false, error_vi}) when the trip is not stored or already has a budget line;
// count 0 when there is no estimate.
Result<Json> seedBudgetFromEstimate(store::Repository& repository, const rules::RuleStore& store,
                                    std::string_view trip_id, rules::CostStyle style, Instant now);

}  // namespace korvane::trips
