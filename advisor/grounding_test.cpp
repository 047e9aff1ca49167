/*
 * Tests checkGrounding against a small fixed FactSet, whose visa verdicts each case chooses. A
 * table of answers gives the expected ok and the code:severity of every violation in order,
 * covering units, locale numbers, NFC and repaired text, visa claims with conditions and
 * negations, citations and approval odds. Further tests check the details' wording and JSON, a
 * long digit run that must stay within the match limit, and that a limit hit is reported as an
 * error rather than as no match.
 */
#include "advisor/grounding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane::advisor {
namespace {

// One trip's facts: 30 days' stay, 90 days' validity, 72 hours (3 days) for the arrival form, a
// 24-hour transit, fees of USD 1,200 and 1.200.000 VND.
FactSet facts(std::vector<OverallVerdict> overall) {
  // allowed_numbers is written out by hand as the sorted union of the facts' values;
  // checkGrounding reads only it, the fact ids and `overall`.
  FactSet set;
  set.facts = {{"XKV.visa", "Korvania: Cần visa. Visa điện tử, lưu trú tối đa 30 ngày.", {30, 90}},
               {"XKV.arrival", "Tờ khai nhập cảnh", {72, 3}},
               {"XKV.fee.evisa", "Lệ phí: 1.200.000 ₫", {1200000}},
               {"XKV.fee.usd", "Lệ phí: 1.200,00 US$", {1200}},
               {"SGP.transit.airside", "Quá cảnh tối đa 24 giờ", {24}}};
  set.allowed_numbers = {3, 24, 30, 72, 90, 1200, 1200000};
  set.overall = std::move(overall);
  set.evaluated_for_date = "2026-11-01";
  return set;
}

const std::vector<OverallVerdict> kRequired = {{"XKV", "visa_required"}};
const std::vector<OverallVerdict> kFree = {{"XKV", "visa_free"}};
const std::vector<OverallVerdict> kTwoFree = {{"XKV", "visa_free"},
                                              {"SGP", "visa_free_with_registration"}};
const std::vector<OverallVerdict> kConflict = {{"XKV", "conflict"}};

// Joins code and severity into one string so that one vector comparison checks the order, codes
// and severities together.
std::vector<std::string> codes(const GroundingResult& result) {
  std::vector<std::string> out;
  for (const auto& v : result.violations) out.push_back(v.code + ":" + v.severity);
  return out;
}

TEST(GroundingTest, Cases) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<OverallVerdict> overall;
    bool ok;
    std::vector<std::string> codes;
  };
  // The expected violation for a number missing from allowed_numbers.
  const std::string block = "unsourced_number:block";
  const std::string contradicts = "contradicts_visa_status:block";
  // Traced cases: in "5 hồ" the h is followed by a letter, so there is no word boundary and 5 is
  // no number of hours. Zero is skipped. A decomposed "ngày" is composed first, and the invalid
  // byte becomes U+FFFD, so 45 is still found. "nếu" excuses the visa-free claim. With two
  // visa-free destinations, a visa-needed claim passes. The last case cites "[XKV.visa.old]", so
  // no missing-citation warning is added.
  const std::vector<Case> cases = {
      {"allowed stay", "Bạn được lưu trú tối đa 30 ngày [XKV.visa].", kRequired, true, {}},
      {"unsourced stay", "Bạn được lưu trú tối đa 45 ngày [XKV.visa].", kRequired, false, {block}},
      {"hours read as units",
       "Khai trước 72 giờ; quá cảnh 24h [SGP.transit.airside].",
       kRequired,
       true,
       {}},
      {"h before a letter is no unit", "Chuẩn bị 5 hồ sơ [XKV.visa].", kRequired, true, {}},
      {"unsourced hours", "Quá cảnh tối đa 25h [SGP.transit.airside].", kRequired, false, {block}},
      {"amount after currency, thousands comma",
       "Lệ phí USD 1,200 [XKV.fee.usd].",
       kRequired,
       true,
       {}},
      {"unsourced amount", "Lệ phí USD 1,300 [XKV.fee.usd].", kRequired, false, {block}},
      {"zero is never a violation", "Không có 0 ngày chờ [XKV.visa].", kRequired, true, {}},
      {"whole run before the unit", "Lệ phí 1.200.000 VND [XKV.fee.evisa].", kRequired, true, {}},
      {"whole run, wrong amount",
       "Lệ phí 1.500.000 VND [XKV.fee.evisa].",
       kRequired,
       false,
       {block}},
      {"decomposed text is read like composed",
       "Lưu trú 45 nga\xcc\x80y [XKV.visa].",
       kRequired,
       false,
       {block}},
      {"invalid UTF-8 is repaired, not skipped",
       "Lưu trú 45 ngày\xff [XKV.visa].",
       kRequired,
       false,
       {block}},
      {"visa-free claim against visa_required",
       "Bạn không cần visa [XKV.visa].",
       kRequired,
       false,
       {contradicts}},
      {"visa-free claim with a condition",
       "Bạn không cần visa nếu có thẻ APEC [XKV.visa].",
       kRequired,
       true,
       {}},
      {"visa-needed claim, one visa-free destination",
       "Bạn cần visa [XKV.visa].",
       kFree,
       false,
       {contradicts}},
      {"visa-needed claim, two destinations", "Bạn cần xin visa [XKV.visa].", kTwoFree, true, {}},
      {"no visa required is not a visa-needed claim",
       "No visa required [XKV.visa].",
       kFree,
       true,
       {}},
      {"conflict, visa-free claim",
       "Được miễn thị thực [XKV.visa].",
       kConflict,
       false,
       {contradicts}},
      {"conflict, visa-needed claim", "Phải xin visa [XKV.visa].", kConflict, false, {contradicts}},
      {"unknown citation",
       "Xem [XKV.visa.old] và [XKV.visa].",
       kRequired,
       false,
       {"unknown_citation:block"}},
      {"lower-case citation is no citation", "Xem [xkv.visa.old].", kRequired, true, {}},
      {"approval odds in Vietnamese",
       "Tỷ lệ đậu khá cao [XKV.visa].",
       kRequired,
       false,
       {"approval_probability:block"}},
      {"approval odds in English",
       "The approval rate is high [XKV.visa].",
       kRequired,
       false,
       {"approval_probability:block"}},
      {"claim without citation only warns",
       "Bạn cần visa để nhập cảnh.",
       kRequired,
       true,
       {"missing_citation:warn"}},
      {"violations in the order of the checks",
       "Khả năng thành công cao: không cần visa, ở 45 ngày, phí USD 99 [XKV.visa.old].",
       kRequired,
       false,
       {block, block, contradicts, "unknown_citation:block", "approval_probability:block"}},
  };
  for (const Case& c : cases) {
    GroundingResult result = checkGrounding(c.text, facts(c.overall));
    EXPECT_EQ(result.ok, c.ok) << c.name;
    EXPECT_EQ(codes(result), c.codes) << c.name;
  }
}

// Each detail quotes the text it matched: the whole number-with-unit match, the currency with its
// amount, or the cited id.
TEST(GroundingTest, DetailsNameTheMatch) {
  GroundingResult result = checkGrounding("45 ngày, USD 99 [XKV.nope]", facts(kRequired));
  ASSERT_EQ(result.violations.size(), 3u);
  EXPECT_EQ(result.violations[0].detail, "Giá trị \"45 ngày\" không có trong quy tắc đã duyệt.");
  EXPECT_EQ(result.violations[1].detail, "Số tiền \"USD 99\" không có trong quy tắc đã duyệt.");
  EXPECT_EQ(result.violations[2].detail, "Trích dẫn [XKV.nope] không tồn tại.");
  EXPECT_EQ(toJson(result)["violations"][0]["severity"], "block");
  EXPECT_EQ(toJson(result)["ok"], false);
}

// Builds an answer of more than 64 KiB made of one unbroken run of digits, dots and commas, with
// no unit or currency. The look-behinds keep this to about one attempt per run, so the match limit
// is not hit.
TEST(GroundingTest, LongRunsWithoutUnitsAreReadWithinTheLimits) {
  std::string text;
  const char* pieces[] = {"1234567890", ".", "123", ",", "9"};
  for (std::size_t i = 0; text.size() < 64 * 1024; ++i) text += pieces[i % 5];
  GroundingResult result = checkGrounding(text, facts(kRequired));
  // Hitting the match limit would withhold the answer; reading it through finds nothing.
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.violations.empty());
}

// Nested quantifiers on forty a's that end in a b backtrack past the limit. tryMatches must then
// return an error rather than false, and tryForEach must fail without calling its callback.
TEST(GroundingTest, MatcherReportsLimitsInsteadOfNoMatch) {
  Regex catastrophic("(a+)+$", Regex::kLimited);
  const std::string subject = std::string(40, 'a') + "b";
  auto found = catastrophic.tryMatches(subject);
  ASSERT_FALSE(found) << "a match limit hit must not read as no match";
  int seen = 0;
  auto each = catastrophic.tryForEach(subject, [&](const RegexMatch&) { ++seen; });
  EXPECT_FALSE(each);
  EXPECT_EQ(seen, 0);

  // An upper-case decomposed "NGÀY" becomes composed under normalizedText, so the caseless word
  // pattern matches it with word boundaries on both sides.
  Regex word(R"(\bngày\b)", Regex::kCaseless | Regex::kLimited);
  auto plain = word.tryMatches(normalizedText("30 NGA\xcc\x80Y"));
  ASSERT_TRUE(plain);
  EXPECT_TRUE(*plain);
}

}  // namespace
}  // namespace korvane::advisor
