// Advisor facts: the reviewed statements a language model may use, drawn from the engine's trip
// assessment, and the rule-based explanation shown whenever no model answer may be shown.
//
// Facts cite the rule they come from by its rule id; `allowed_numbers` is every number a grounded
// answer may mention (the facts' values plus every number written in the fact texts and in the
// open questions). Nothing here decides anything: it only restates the assessment.
//
// Pure functions; the fact set owns its text (it keeps no pointer into the rule store), so it may
// outlive the assessment. Thread-safe.
#pragma once

#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "engine/assessment.h"

namespace korvane::advisor {

struct Fact {
  std::string id;  // the rule id, cited in square brackets
  std::string text_vi;
  std::vector<double> values;
};

struct OverallVerdict {
  std::string iso3;
  std::string status;  // the verdict code (visa_free, visa_required, conflict ...)
};

struct FactSet {
  std::vector<Fact> facts;
  std::vector<double> allowed_numbers;  // ascending, without duplicates
  std::vector<OverallVerdict> overall;
  std::string evaluated_for_date;

  bool allows(double number) const;
};

FactSet buildFacts(const engine::TripAssessment& assessment);
// Lines joined with line feeds; every legal statement ends with its rule id in square brackets.
std::string deterministicAnswer(const engine::TripAssessment& assessment);

// Every maximal run of digits with "." or "," between them, read by the locale number rule
// (runs that do not read as a number are skipped). `text` must be valid UTF-8.
std::vector<double> numbersIn(std::string_view text);

// {facts: [{id, text_vi, values}], allowed_numbers, overall: [{iso3, status}],
//  evaluated_for_date}; whole numbers are written without a fraction.
Json toJson(const FactSet& facts);
// The same form back; an error names the member that is wrong. Allowed numbers are taken as
// given (a caller that narrows them only makes the check stricter).
Result<FactSet> factSetFromJson(const Json& value);

}  // namespace korvane::advisor
