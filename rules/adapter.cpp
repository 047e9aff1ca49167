/*
 * Picks the daily costs for a cost style and flattens every rule section of an adapter into one
 * list of pointers.
 */
#include "rules/adapter.h"

namespace korvane::rules {

const DailyCosts& BudgetRanges::forStyle(CostStyle style) const {
  switch (style) {
    case CostStyle::kSaving:
      return saving;
    case CostStyle::kBalanced:
      return balanced;
    case CostStyle::kComfort:
      return comfort;
    case CostStyle::kPremium:
      return premium;
  }
  // Reached only for a value outside the four named styles.
  return balanced;
}

std::vector<const Rule*> allRules(const Adapter& adapter) {
  std::vector<const Rule*> rules;
  for (const RuleSection& section : kRuleSections)
    for (const Rule& rule : adapter.*section.rules) rules.push_back(&rule);
  return rules;
}

}  // namespace korvane::rules
