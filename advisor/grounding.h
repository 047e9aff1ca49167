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

// A compiled pattern whose matching reports failure instead of reading it as "no match": the
// guards built on it must refuse when they cannot tell. `\d` means the ASCII digits, as in
// base/regex.h. Subjects must be valid UTF-8 (normalizedText gives that).
class CheckedRegex {
 public:
  explicit CheckedRegex(std::string_view pattern, bool caseless);
  ~CheckedRegex();
  CheckedRegex(const CheckedRegex&) = delete;
  CheckedRegex& operator=(const CheckedRegex&) = delete;

  // Calls visit for every non-overlapping match, left to right; an error when matching failed
  // (the matches visited before it stand).
  template <class Visit>
  Result<void> forEach(std::string_view subject, Visit visit) const {
    MatchData data(*this);
    std::size_t start = 0;
    while (start <= subject.size()) {
      auto match = next(subject, start, data);
      if (!match) return match.error();
      if (!*match) return {};
      const RegexMatch& m = **match;
      visit(m);
      start = m.end() > m.begin() ? m.end() : advance(subject, m.end());
    }
    return {};
  }
  Result<bool> matches(std::string_view subject) const;

 private:
  // One scan's PCRE2 match data, reused from match to match.
  struct MatchData {
    explicit MatchData(const CheckedRegex& regex);
    ~MatchData();
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
    void* data;
  };
  Result<std::optional<RegexMatch>> next(std::string_view subject, std::size_t start,
                                         MatchData& data) const;
  static std::size_t advance(std::string_view subject, std::size_t at);
  struct Code;
  std::unique_ptr<Code> code_;
};

}  // namespace korvane::advisor
