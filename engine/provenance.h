// Provenance: what the user sees about a rule's origin, and how fresh its review is.
//
// A Provenance points into the rule store it was built from (the rule's sources); it is valid as
// long as that store lives. Pure functions of their arguments; thread-safe.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/dates.h"
#include "base/json.h"
#include "rules/adapter.h"

namespace korvane::engine {

// Resolves a cited source id; null for an id the store does not hold.
using SourceFinder = std::function<const rules::SourceRecord*(std::string_view)>;

struct Provenance {
  std::string rule_id;
  rules::Int version = 1;
  rules::ReviewStatus review_status = rules::ReviewStatus::kUnverified;
  rules::ReviewStatus effective_review_status = rules::ReviewStatus::kUnverified;
  std::string valid_from;
  std::optional<std::string> valid_until;
  std::optional<std::string> reviewed_at;
  std::vector<const rules::SourceRecord*> sources;  // found ones, in citation order
  rules::SourceTier best_tier = rules::SourceTier::kE;
};

// The authored status, demoted to `official_outdated_risk` when a verified rule's official sources
// are unreachable, changed, or not checked within the re-review period of its priority.
rules::ReviewStatus effectiveReviewStatus(const rules::Rule& rule,
                                          const std::vector<const rules::SourceRecord*>& cited,
                                          Instant now);

Provenance buildProvenance(const rules::Rule& rule, const SourceFinder& sources, Instant now);

Json toJson(const Provenance& provenance);

}  // namespace korvane::engine
