// Passport validity and the documents of a destination.
//
// checkPassport computes the last day the passport must still be valid and compares it with the
// traveller's expiry; a missing fact gives `passes` null and a message that states the
// requirement. destinationDocuments selects the document rules that concern the routes open to
// the traveller. Pure functions; results point into the adapter. Thread-safe.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/assessment.h"
#include "rules/adapter.h"

namespace korvane::engine {

// `stay_fallback_days`: the granting route's max_stay_days, else the visa rule's, else none; it
// stands in for the stay when the basis is the departure and no return date is known.
PassportCheck checkPassport(const rules::Adapter& adapter, const Context& context,
                            std::optional<rules::Int> stay_fallback_days);

std::vector<DocumentItem> destinationDocuments(const rules::Adapter& adapter,
                                               const Context& context,
                                               const std::vector<std::string>& open_route_keys);

}  // namespace korvane::engine
