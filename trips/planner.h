// The season and destination planner: where a traveller could go in a given month, what a few
// candidate destinations look like side by side, and the trip cost per person both use.
//
// planDestinations runs the requirement engine for one synthetic traveller against every
// installed adapter (on the 15th of the chosen month) and joins the verdict with the adapter's
// travel knowledge: climate, best months, flight hours, interests and reference budgets.
// compareDestinations turns the same inputs into rows of ready Vietnamese texts.
//
// Results point into the rule store they were computed from (adapters, rules of the
// assessments): hold the store's shared_ptr while reading them. Everything here is pure except
// DestinationPlanner, a small cache that owns its entries and the stores they point into.
// Thread contract: the pure functions are thread-safe; a DestinationPlanner is used from one
// thread at a time (the core thread).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/dates.h"
#include "base/json.h"
#include "base/result.h"
#include "engine/assessment.h"
#include "rules/adapter.h"
#include "rules/rule_store.h"

namespace korvane::trips {

// "YYYY-MM-15" of month 1–12: this UTC year, or next year when the month has already passed.
std::string evaluationDate(int month, Instant now);

// Whole US dollars for one traveller (no child factors, no contingency): the flight of the
// style, max(1, days − 1) nights, daily food, local transport and attractions, one eSIM per
// started week, plus `fees_usd`. None when the adapter carries no reference budget.
std::optional<double> tripCostPerPerson(const rules::Adapter& adapter, int days,
                                        rules::CostStyle style, double fees_usd);

// The official and service administrative costs of an assessment in US dollars; an amount in a
// currency without a reference rate counts 0.
double adminCostUsd(const engine::DestinationAssessment& destination);

struct PlannerFilters {
  std::string passport_country = "VNM";
  std::string residence_country = "VNM";
  int month = 1;
  int days = 7;
  rules::CostStyle budget_profile = rules::CostStyle::kBalanced;
  int max_complexity = 4;
  std::vector<rules::Interest> interests;
  std::string origin = "SGN";
  std::optional<double> budget_vnd;  // per person

  bool operator==(const PlannerFilters&) const = default;
};

// Reads the RPC form of the filters; every member but `month` may be left out (defaults above).
// Errors ("bad_params") name the member: codes of three capital letters, month 1–12, days a whole
// number 1–366, a known spending style, max_complexity 1–4, known interests, budget_vnd ≥ 0.
Result<PlannerFilters> plannerFiltersFromJson(const Json& filters);

struct MonthClimate {
  double min = 0;
  double max = 0;
  rules::RainLevel rain = rules::RainLevel::kLow;
};

struct PlannerResult {
  const rules::Adapter* adapter = nullptr;
  engine::DestinationAssessment assessment;
  std::optional<int> complexity;
  std::optional<double> est_cost_usd;
  std::optional<double> est_cost_vnd;
  std::optional<MonthClimate> climate;
  std::optional<double> flight_hours;
  std::vector<rules::Interest> matched_interests;
  bool in_best_season = false;
  std::vector<std::string> reasons_vi;
  std::vector<std::string> fails_vi;
  bool matches = false;
};

struct PlannerRun {
  // Set by DestinationPlanner: a cached run keeps the rules its results point into alive.
  std::shared_ptr<const rules::RuleStore> store;
  std::string evaluation_date;
  std::vector<PlannerResult> results;  // sorted: matching first, then fewer fails, ...
};

PlannerRun planDestinations(const PlannerFilters& filters, const rules::RuleStore& store,
                            Instant now);

// {destination {iso3, name_vi, flag, slug}, overall, complexity, est_cost_usd, est_cost_vnd,
//  climate {min, max, rain}, flight_hours, matched_interests, in_best_season, reasons_vi,
//  fails_vi, matches, evaluation_date}; absent values are null.
Json toJson(const PlannerResult& result, const std::string& evaluation_date);

// Remembers the last few runs per (filters, store, evaluation date). A run keeps its store alive;
// a call with another store drops every entry of the old one.
class DestinationPlanner {
 public:
  static constexpr std::size_t kCapacity = 8;

  std::shared_ptr<const PlannerRun> plan(const PlannerFilters& filters,
                                         std::shared_ptr<const rules::RuleStore> store,
                                         Instant now);

 private:
  struct Entry {
    PlannerFilters filters;
    std::string evaluation_date;
    std::shared_ptr<const PlannerRun> run;
  };
  std::shared_ptr<const rules::RuleStore> store_;
  std::vector<Entry> entries_;  // most recently used last
};

struct ComparisonOptions {
  std::string passport_country = "VNM";
  std::string residence_country = "VNM";
  int month = 1;
  int days = 7;
};

struct ComparisonColumn {
  const rules::Adapter* adapter = nullptr;
  engine::DestinationAssessment assessment;
};

struct ComparisonRow {
  std::string key;
  std::string label_vi;
  std::vector<std::string> values;  // one per column
};

struct Comparison {
  std::string evaluation_date;
  std::vector<ComparisonColumn> columns;
  std::vector<ComparisonRow> rows;
};

// Codes without an installed adapter are skipped; the others keep the given order.
Comparison compareDestinations(const std::vector<std::string>& codes, const rules::RuleStore& store,
                               const ComparisonOptions& options, Instant now);

// {evaluation_date, columns: [{destination {iso3, name_vi, flag, slug}, overall}],
//  rows: [{key, label_vi, values}]}
Json toJson(const Comparison& comparison);

}  // namespace korvane::trips
