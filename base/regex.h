// Regex: Unicode-aware regular expressions for reading recognised text (PCRE2, 8-bit).
//
// Patterns are compiled in UTF mode with Unicode properties, so `\b`, `\w` and `\s` know letters
// of every script (Vietnamese letters with diacritics are word characters) and caseless matching
// uses Unicode simple case folding. `\d` is rewritten to the ASCII digits before compiling: with
// Unicode properties PCRE2 would also take Arabic-Indic or full-width digits, which no date or
// amount reader here can use. (Inside a character class `\D` cannot be rewritten; such a pattern
// is refused.)
//
// Subjects must be valid UTF-8; an invalid subject matches nothing. Validating is the larger part
// of a scan over plain text, so a caller that repaired its text once (repairUtf8) and cuts it only
// at character boundaries passes Utf8::kKnownValid and skips it; a subject that is not valid in
// that mode is undefined behaviour. Offsets are byte offsets into the subject.
//
// A Regex is immutable after construction: one compiled pattern may be shared by any number of
// threads (each match allocates its own match data). Patterns are written by this program, so a
// pattern that does not compile is a programming error: compile() reports it, and the
// constructor used for constants throws std::logic_error at first use.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace korvane {

struct RegexMatch {
  struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  // groups[0] is the whole match; an unset group is nullopt.
  std::vector<std::optional<Span>> groups;

  std::size_t begin() const { return groups[0]->begin; }
  std::size_t end() const { return groups[0]->end; }
  // The text of group i in `subject` (the text that was matched); empty when unset.
  std::string_view group(std::string_view subject, std::size_t i) const;
  bool has(std::size_t i) const { return i < groups.size() && groups[i].has_value(); }
};

class Regex {
 public:
  enum class Utf8 { kCheck, kKnownValid };
  enum Flag : unsigned {
    kNone = 0,
    kCaseless = 1u << 0,
    kMultiline = 1u << 1,  // ^ and $ also at line feeds
    // Matching gives up past a fixed amount of work (a pattern that backtracks without end on a
    // crafted subject); the try* calls then report it. For guards that must refuse when they
    // cannot tell, rather than read a failed match as "no match".
    kLimited = 1u << 2,
  };

  static Result<Regex> compile(std::string_view pattern, unsigned flags = kNone);
  // For constant patterns of the program; throws std::logic_error when the pattern is invalid.
  explicit Regex(std::string_view pattern, unsigned flags = kNone);

  // The first match at or after byte offset `start`.
  std::optional<RegexMatch> find(std::string_view subject, std::size_t start = 0,
                                 Utf8 utf8 = Utf8::kCheck) const;
  // Every non-overlapping match, left to right (after an empty match the search moves on by one
  // character).
  std::vector<RegexMatch> findAll(std::string_view subject, Utf8 utf8 = Utf8::kCheck) const;
  std::size_t count(std::string_view subject, Utf8 utf8 = Utf8::kCheck) const;
  bool matches(std::string_view subject, Utf8 utf8 = Utf8::kCheck) const {
    return find(subject, 0, utf8).has_value();
  }
  // Each non-overlapping match replaced by `replacement` (literal text).
  std::string replaceAll(std::string_view subject, std::string_view replacement,
                         Utf8 utf8 = Utf8::kCheck) const;

  // As matches and findAll, but a match that failed (a limit of kLimited reached, no memory, a
  // subject that is not valid UTF-8) is an error instead of "no match"; the matches visited
  // before the failure stand.
  Result<bool> tryMatches(std::string_view subject, Utf8 utf8 = Utf8::kCheck) const;
  Result<void> tryForEach(std::string_view subject,
                          const std::function<void(const RegexMatch&)>& visit,
                          Utf8 utf8 = Utf8::kCheck) const;

 private:
  struct Code;
  explicit Regex(std::shared_ptr<const Code> code) : code_(std::move(code)) {}
  template <class Visit>
  void scan(std::string_view subject, Utf8 utf8, Visit visit) const;

  std::shared_ptr<const Code> code_;
};

// The pattern with `\d` written as ASCII digits (exposed for tests); an error for `\D` inside a
// character class.
Result<std::string> asciiDigitPattern(std::string_view pattern);

}  // namespace korvane
