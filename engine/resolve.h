// Resolution: turning a set of competing rules of one kind into one rule, a conditional answer, a
// conflict or nothing; plus the rule identities (signature, key, history) it relies on.
//
// Equally ranked official sources that disagree are never reconciled silently: they give
// `conflict`. Results point into the rules they were given. Pure functions; thread-safe.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/matching.h"

namespace korvane::engine {

enum class ResolutionStatus { kResolved, kConditional, kConflict, kNoRule };
std::string_view toText(ResolutionStatus status);

struct RuleWithProvenance {
  const rules::Rule* rule = nullptr;
  Provenance provenance;
};

struct Alternative {
  const rules::Rule* rule = nullptr;
  Provenance provenance;
  std::vector<ConditionResult> conditions;
};

struct Resolution {
  ResolutionStatus status = ResolutionStatus::kNoRule;
  const rules::Rule* rule = nullptr;     // null unless resolved, or conditional with a base rule
  std::optional<Provenance> provenance;  // of rule
  std::vector<ConditionResult> rule_conditions;  // how the resolved rule's conditions were met
  std::vector<Alternative> conditional_alternatives;  // most specific first
  std::vector<RuleWithProvenance> conflicting;
  std::vector<std::string> notes_vi;
  std::vector<Question> questions;
};

// A rule kind where several rules may apply side by side.
struct ApplicableRule {
  const rules::Rule* rule = nullptr;
  Provenance provenance;
  std::vector<ConditionResult> conditions;
  ConditionState state = ConditionState::kMet;  // met or unknown
};

using RuleKeyFunction = std::function<std::string(const rules::Rule&)>;
using GroupedResolutions = std::vector<std::pair<std::string, Resolution>>;

Resolution resolveRules(const RuleList& rules, const Context& context);
// Groups in order of first appearance of their key.
GroupedResolutions resolveGrouped(const RuleList& rules, const RuleKeyFunction& key,
                                  const Context& context);
std::vector<ApplicableRule> applicableRules(const RuleList& rules, const Context& context,
                                            const RuleKeyFunction& key);
// The key function that puts every rule in its own group.
std::string eachRuleItsOwnGroup(const rules::Rule& rule);

// The values two rules of one type must share to say the same thing.
Json ruleSignature(const rules::Rule& rule);
// The identity shared by the versions of one rule.
Json ruleKey(const rules::Rule& rule);
// The versions of `rule` among `all_rules` (the adapter's all-rules sequence), newest first.
RuleList ruleHistory(const rules::Rule& rule, const RuleList& all_rules);

Json toJson(const Resolution& resolution);
Json toJson(const RuleWithProvenance& item);
Json toJson(const ApplicableRule& item);

}  // namespace korvane::engine
