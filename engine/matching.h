// Matching: which rules are in force on a date, the three-valued evaluation of conditions against
// a traveller profile, the follow-up question for every unknown fact, and whether one rule
// applies to the profile.
//
// The engine never guesses: a missing fact is `unknown` and becomes a question, never `met`.
// Results point at the rules they were computed from (Match::rule) and own copies of the
// conditions they evaluated. Pure functions of their arguments; thread-safe.
#pragma once

#include <string>
#include <vector>

#include "base/dates.h"
#include "engine/profile.h"
#include "engine/provenance.h"
#include "rules/adapter.h"

namespace korvane::engine {

using RuleList = std::vector<const rules::Rule*>;

// What one evaluation works on. `date` is the travel date or today; `now` drives review
// freshness.
struct Context {
  Profile profile;
  std::string date;
  Instant now;
  SourceFinder sources;
};

enum class ConditionState { kMet, kNotMet, kUnknown };
std::string_view toText(ConditionState state);  // met, not_met, unknown

struct ConditionResult {
  rules::Condition condition;
  ConditionState state = ConditionState::kUnknown;
  std::string label_vi;
};

// A request for one missing fact; `key` identifies it across rules.
struct Question {
  std::string key;
  std::string field;
  std::string prompt_vi;
  std::vector<std::string> affects;  // rule ids
};

struct Match {
  const rules::Rule* rule = nullptr;
  std::vector<ConditionResult> results;
  ConditionState state = ConditionState::kMet;
  int specificity = 0;
  Provenance provenance;
};

struct DatePartition {
  RuleList effective, upcoming, suspended, planned;
};

DatePartition splitByDate(const RuleList& rules, const std::string& date);

ConditionResult evaluateCondition(const rules::Condition& condition, const Context& context);
ConditionState combineStates(const std::vector<ConditionResult>& results);
std::string conditionLabel(const rules::Condition& condition);
// Only meaningful for `unknown` results; passport-type and purpose conditions are never unknown.
Question questionFor(const rules::Condition& condition, const std::string& rule_id);
std::vector<Question> mergeQuestions(const std::vector<Question>& questions);
// The questions of the unknown results, each affecting `rule_id`.
std::vector<Question> questionsOf(const std::vector<ConditionResult>& results,
                                  const std::string& rule_id);

// Nothing when the rule does not apply to the profile (passport, type, purpose or residence
// mismatch, or an exception holds).
std::optional<Match> matchRule(const rules::Rule& rule, const Context& context);

// Pointers to every rule of a section.
RuleList pointersOf(const std::vector<rules::Rule>& rules);
// The rules of `rules` with the given type.
RuleList ofType(const std::vector<rules::Rule>& rules, rules::RuleType type);

Json toJson(const ConditionResult& result);
Json toJson(const Question& question);
Json toJson(const std::vector<ConditionResult>& results);
Json toJson(const std::vector<Question>& questions);

}  // namespace korvane::engine
