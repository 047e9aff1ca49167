// Application routes, their fee lines and the stay check of one destination.
//
// Pure functions over one adapter and an evaluation context; results point into the adapter.
// Thread-safe.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/assessment.h"
#include "rules/adapter.h"

namespace korvane::engine {

// `visa`: the resolved visa rule or null; its route_keys restrict the routes considered, except
// light-entry routes, which are always considered. Ordered applicable, possible, not applicable;
// official routes first within each.
std::vector<RouteAssessment> listRoutes(const rules::Adapter& adapter, const rules::Rule* visa,
                                        const Context& context);

// The fee lines of a route (route_key null: the general lines only).
std::vector<FeeItem> routeFees(const RuleList& fee_rules,
                               const std::optional<std::string>& route_key, const Context& context);

StayCheck checkStay(const rules::Adapter& adapter, const Context& context, const rules::Rule* visa,
                    const rules::Rule* granting_route);

// Trip days counting both the travel and the return day; none unless both dates are known.
std::optional<rules::Int> tripDays(const Profile& profile);

}  // namespace korvane::engine
