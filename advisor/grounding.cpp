/*
 * Decides whether a model's answer may be shown, by matching its text against the reviewed
 * FactSet. The answer is first made valid UTF-8 in NFC. Fixed patterns then find numbers with
 * units, amounts after a currency, visa-free or visa-needed claims, condition words, fact
 * citations and approval-odds phrases. Each finding that the facts do not bear out becomes a
 * Violation, appended in the order of the checks. A matcher error becomes a `block` violation of
 * the same code, and any `block` clears `ok`. The patterns are compiled once in a function-local
 * static shared by every call.
 */
#include "advisor/grounding.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/locale_number.h"
#include "base/utf8.h"

namespace korvane::advisor {

// Every subject below is normalizedText's, valid UTF-8.
constexpr Regex::Utf8 kValid = Regex::Utf8::kKnownValid;

// Invalid input is repaired before anything else. Pure ASCII is returned at once, since it is
// already NFC. Otherwise ICU's NFC quick check answers in place, and only text that is not
// composed is converted to UTF-16, normalized and written back as UTF-8.
std::string normalizedText(std::string_view text) {
  std::string valid = isValidUtf8(text) ? std::string(text) : repairUtf8(text);
  bool ascii = true;
  for (char c : valid)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return valid;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  // Without an NFC instance the repaired but unnormalized text is matched, rather than failing the
  // whole check.
  if (U_FAILURE(status)) return valid;
  // Model answers are nearly always composed already: checked in place, without a copy.
  if (nfc->isNormalizedUTF8(icu::StringPiece(valid.data(), static_cast<int32_t>(valid.size())),
                            status) &&
      U_SUCCESS(status))
    return valid;
  // ICU calls do nothing when handed a failed status, so the status must be reset before normalize
  // runs after the check above.
  status = U_ZERO_ERROR;
  icu::UnicodeString composed = nfc->normalize(icu::UnicodeString::fromUTF8(valid), status);
  // A failed normalization falls back to the repaired text, as above.
  if (U_FAILURE(status)) return valid;
  std::string out;
  composed.toUTF8String(out);
  return out;
}

namespace {

// Step 1 reads the whole run of digits and separators before the unit ("1.200.000 VND" is
// 1200000, not 200000). The look-behinds only skip starts inside a run: the attempt at the run's
// first digit already reached the same end, so a later start could not match where it failed, and
// a long run of digits without a unit costs one pass instead of one pass per digit.
constexpr const char* kNumberWithUnit =
    R"((?<!\d)(?<!\d[.,])(\d++(?:[.,]\d++)*+)\s*(ngày|days?|tháng|months?|giờ|hours?|h\b|năm|years?|USD|EUR|GBP|JPY|AUD|CAD|NZD|SGD|KRW|CNY|TWD|HKD|THB|MYR|IDR|AED|TRY|VND|€|\$|£|¥|đồng|đ\b))";
// A currency code or symbol, then at most one whitespace character, then a digit run; group 2 is
// the number. For example, "USD 1,200" gives "1,200", which reads as 1200.
constexpr const char* kAmountAfterCurrency =
    R"((USD|EUR|GBP|AUD|CAD|NZD|SGD|€|\$|£|¥)\s?(\d++(?:[.,]\d++)*+))";
// The claim phrases are Vietnamese and English; the Vietnamese form "không cần visa" also contains
// the visa-needed phrase "cần visa", which kNotNeeded below accounts for.
constexpr const char* kVisaFreeClaim =
    R"((miễn (thị thực|visa)|không cần (xin )?visa|visa[- ]free|no visa (is )?required))";
constexpr const char* kVisaNeededClaim = R"((cần (xin )?visa|phải xin visa|visa (is )?required))";
// Negated forms that contain a visa-needed phrase: "no visa required" contains "visa required".
constexpr const char* kNotNeeded = R"(không cần (xin )?visa|no visa (is )?required)";
// Searched over the whole answer, not just near the claim; the trailing space in "if " keeps it
// from matching inside words such as "iffy".
constexpr const char* kCondition = R"(trừ khi|nếu|unless|if )";
// Compiled without the caseless flag, so only three capital letters count as a country; group 1 is
// the fact id, compared exactly with the FactSet's ids.
constexpr const char* kCitation = R"(\[([A-Z]{3}\.[a-z0-9_.-]+)\])";
constexpr const char* kApprovalOdds =
    R"((tỉ lệ|tỷ lệ|xác suất|khả năng)\s*(đậu|được cấp|thành công)|approval (rate|probability|chance))";
// Detects whether any citation is present at all; it is used only for the missing-citation
// warning.
constexpr const char* kAnyCitation = R"(\[[A-Z]{3}\.)";

// kWords adds caseless matching for the phrase patterns; the citation patterns use kExact, so
// their letter case is significant.
struct Patterns {
  // Limited: an answer that makes the matcher work without end is withheld, not waved through.
  static constexpr unsigned kWords = Regex::kCaseless | Regex::kLimited;
  static constexpr unsigned kExact = Regex::kLimited;
  Regex number_with_unit{kNumberWithUnit, kWords};
  Regex amount_after_currency{kAmountAfterCurrency, kWords};
  Regex visa_free{kVisaFreeClaim, kWords};
  Regex visa_needed{kVisaNeededClaim, kWords};
  Regex not_needed{kNotNeeded, kWords};
  Regex condition{kCondition, kWords};
  Regex citation{kCitation, kExact};
  Regex approval_odds{kApprovalOdds, kWords};
  Regex any_citation{kAnyCitation, kExact};
};

// Compiled on the first call; C++ makes that initialization happen once even when several threads
// call at the same time.
const Patterns& patterns() {
  static const Patterns compiled;
  return compiled;
}

Violation block(std::string code, std::string detail) {
  return {std::move(code), "block", std::move(detail)};
}

// Turns a matcher error into a block of the step that could not run, with the error's message in
// the detail.
Violation unchecked(std::string code, const Error& error) {
  return block(std::move(code), "Không kiểm tra được câu trả lời (" + error.message +
                                    ") nên câu trả lời không được hiển thị.");
}

// Numbers carry no sign here, so "other than 0" and "above 0" are the same test.
bool unsourced(std::string_view written, const FactSet& facts) {
  // readLocaleNumber applies the locale rule, so "1.200.000" reads as 1200000. Text it cannot
  // read, a non-finite value and zero are never reported; any other value is reported unless the
  // facts allow it.
  auto value = readLocaleNumber(written);
  if (!value || !std::isfinite(*value) || *value == 0) return false;
  return !facts.allows(*value);
}

struct VisaClaims {
  bool free = false;
  bool needed = false;
};

// A negated phrase anywhere in the answer clears every visa-needed claim. For "No visa required",
// free is true, the raw needed match is true and negated is true, so needed ends false. The first
// matcher error is returned instead of claims.
Result<VisaClaims> visaClaims(std::string_view text) {
  const Patterns& p = patterns();
  auto free = p.visa_free.tryMatches(text, kValid);
  if (!free) return free.error();
  auto needed = p.visa_needed.tryMatches(text, kValid);
  if (!needed) return needed.error();
  auto negated = p.not_needed.tryMatches(text, kValid);
  if (!negated) return negated.error();
  return VisaClaims{*free, *needed && !*negated};
}

}  // namespace

// Runs the checks in a fixed order: numbers with units, amounts after a currency, visa status,
// citations, approval odds, and the missing-citation warning. Each check appends its own
// violations, and a failed match is reported without stopping the later checks.
GroundingResult checkGrounding(std::string_view answer, const FactSet& facts) {
  const Patterns& p = patterns();
  const std::string text = normalizedText(answer);
  std::vector<Violation> out;

  // For each number with a unit, group 1 is tested and the detail quotes the whole match, e.g. "45
  // ngày" when 45 is not an allowed number.
  auto numbers = p.number_with_unit.tryForEach(text, [&](const RegexMatch& m) {
    if (unsourced(m.group(text, 1), facts))
      out.push_back(block("unsourced_number", "Giá trị \"" + std::string(m.group(text, 0)) +
                                                  "\" không có trong quy tắc đã duyệt."));
  }, kValid);
  if (!numbers) out.push_back(unchecked("unsourced_number", numbers.error()));

  auto amounts = p.amount_after_currency.tryForEach(text, [&](const RegexMatch& m) {
    if (unsourced(m.group(text, 2), facts))
      out.push_back(block("unsourced_number", "Số tiền \"" + std::string(m.group(text, 0)) +
                                                  "\" không có trong quy tắc đã duyệt."));
  }, kValid);
  if (!amounts) out.push_back(unchecked("unsourced_number", amounts.error()));

  // Computed once and used both by the verdict loop and by the missing-citation check below.
  auto claims = visaClaims(text);
  if (!claims) {
    out.push_back(unchecked("contradicts_visa_status", claims.error()));
  } else {
    // Stays empty until a destination needs it, then caches the answer so the condition pattern
    // runs at most once.
    std::optional<bool> conditional;  // asked only when a visa-free claim meets visa_required
    // Checked against each destination's verdict, so one claim can add a violation per
    // destination. A visa-free claim against visa_required is excused by any condition word. A
    // visa-needed claim is refused against a visa-free verdict only when it is the sole
    // destination, since with two destinations the claim may be about the other. Against conflict,
    // any claim is refused.
    for (const auto& item : facts.overall) {
      if (item.status == "visa_required" && claims->free) {
        if (!conditional) {
          auto found = p.condition.tryMatches(text, kValid);
          if (!found) {
            out.push_back(unchecked("contradicts_visa_status", found.error()));
            // One unchecked block already withholds the answer, so the other destinations are not
            // examined.
            break;
          }
          conditional = *found;
        }
        if (!*conditional)
          out.push_back(block("contradicts_visa_status",
                              "Câu trả lời nói miễn visa trong khi quy tắc yêu cầu visa."));
      } else if ((item.status == "visa_free" || item.status == "visa_free_with_registration") &&
                 claims->needed && facts.overall.size() == 1) {
        out.push_back(block("contradicts_visa_status",
                            "Câu trả lời nói cần visa trong khi quy tắc cho miễn visa."));
      } else if (item.status == "conflict" && (claims->free || claims->needed)) {
        out.push_back(block("contradicts_visa_status",
                            "Nguồn đang mâu thuẫn — AI không được chọn một giá trị."));
      }
    }
  }

  // Every citation whose id matches no fact adds its own violation, so a repeated unknown id is
  // reported each time it appears.
  auto citations = p.citation.tryForEach(text, [&](const RegexMatch& m) {
    const std::string_view id = m.group(text, 1);
    const bool known = std::any_of(facts.facts.begin(), facts.facts.end(),
                                   [&](const Fact& fact) { return fact.id == id; });
    if (!known)
      out.push_back(
          block("unknown_citation", "Trích dẫn [" + std::string(id) + "] không tồn tại."));
  }, kValid);
  if (!citations) out.push_back(unchecked("unknown_citation", citations.error()));

  auto odds = p.approval_odds.tryMatches(text, kValid);
  if (!odds)
    out.push_back(unchecked("approval_probability", odds.error()));
  else if (*odds)
    out.push_back(block("approval_probability", "Không được đưa ra tỉ lệ/xác suất được cấp visa."));

  // Only a legal claim needs a source. The warning does not clear `ok`, and when the claims could
  // not be read, that failure is already a block.
  if (claims && (claims->free || claims->needed)) {
    auto cited = p.any_citation.tryMatches(text, kValid);
    if (!cited)
      out.push_back(unchecked("missing_citation", cited.error()));
    else if (!*cited)
      out.push_back({"missing_citation", "warn", "Khẳng định pháp lý thiếu mã nguồn."});
  }

  // `ok` starts true and is cleared by any block; warnings leave it true.
  GroundingResult result;
  for (const auto& violation : out)
    if (violation.severity == "block") result.ok = false;
  result.violations = std::move(out);
  return result;
}

Json toJson(const Violation& violation) {
  return Json{
      {"code", violation.code}, {"severity", violation.severity}, {"detail", violation.detail}};
}

Json toJson(const GroundingResult& result) {
  Json violations = Json::array();
  for (const auto& violation : result.violations) violations.push_back(toJson(violation));
  return Json{{"ok", result.ok}, {"violations", std::move(violations)}};
}

}  // namespace korvane::advisor
