// The grounding check: a model's answer is shown only when every legal number, amount and rule
// citation in it is among the reviewed facts, it does not contradict the destinations' visa
// verdicts, and it promises no approval odds.
//
// The answer is repaired (invalid UTF-8 becomes U+FFFD) and put in NFC before matching, so a
// decomposed "ngày" reads like a composed one. Matching fails closed: a PCRE2 error or a hit of
// the match limit withholds the answer as a `block` violation of the step that could not run,
// never lets it through.
//
// Patterns are compiled once (UTF + UCP, JIT where available) and shared read-only; every call
// uses its own match data. Pure; thread-safe.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "advisor/facts.h"
#include "base/json.h"
#include "base/regex.h"
#include "base/result.h"

namespace korvane::advisor {

struct Violation {
  std::string code;      // unsourced_number, contradicts_visa_status, unknown_citation,
                         // approval_probability, missing_citation
  std::string severity;  // block or warn
  std::string detail;    // Vietnamese
};

struct GroundingResult {
  bool ok = true;                     // no violation of severity block
  std::vector<Violation> violations;  // in the order of the checks
};

GroundingResult checkGrounding(std::string_view answer, const FactSet& facts);

Json toJson(const Violation& violation);
Json toJson(const GroundingResult& result);

// The answer as the checks read it: valid UTF-8 in NFC.
std::string normalizedText(std::string_view text);

}  // namespace korvane::advisor
