#include "rules/formats.h"

#include <gtest/gtest.h>

namespace korvane::rules {
namespace {

TEST(Formats, PatternsOfCodesIdsAndDates) {
  struct Case {
    Format format;
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {Format::kIso3, "VNM", true},
      {Format::kIso3, "VN", false},
      {Format::kIso3, "vnm", false},
      {Format::kIso3, "VNMM", false},
      {Format::kIso2, "VN", true},
      {Format::kIata, "LHR", true},
      {Format::kIata, "LH1", false},
      {Format::kCurrency, "EUR", true},
      {Format::kKeySlug, "jvac_2", true},
      {Format::kKeySlug, "j-vac", false},
      {Format::kKeySlug, "", false},
      {Format::kCountrySlug, "south-korea", true},
      {Format::kCountrySlug, "South", false},
      {Format::kSourceId, "JPN.mofa_visa", true},
      {Format::kSourceId, "EU.visa", false},
      {Format::kSourceId, "JPN.", false},
      {Format::kSourceId, "JPN.mofa.visa", false},
      {Format::kRuleId, "JPN.visa.vnm_ordinary_tourism", true},
      {Format::kRuleId, "DEU.fee.visa_adult.v2", true},
      {Format::kRuleId, "THA.visa-60d", true},
      {Format::kRuleId, "JPN.Visa", false},
      {Format::kDate, "2026-10-08", true},
      {Format::kDate, "2024-02-29", true},
      {Format::kDate, "2000-02-29", true},
      {Format::kDate, "1900-02-29", false},
      {Format::kDate, "2026-13-01", false},
      {Format::kDate, "2026-04-31", false},
      {Format::kDate, "2026-10-8", false},
      {Format::kDate, "2026-10-08T00:00", false},
      {Format::kTimestamp, "2026-10-08T09:30Z", true},
      {Format::kTimestamp, "2026-10-08T09:30:15Z", true},
      {Format::kTimestamp, "2026-10-08T09:30:15.123456+07:00", true},
      {Format::kTimestamp, "2026-10-08T09:30:15-03:30", true},
      {Format::kTimestamp, "2026-10-08T09:30:15", false},
      {Format::kTimestamp, "2026-10-08 09:30:15Z", false},
      {Format::kTimestamp, "2026-10-08T09:30:15.Z", false},
      {Format::kTimestamp, "2026-10-08T24:00Z", false},
      {Format::kTimestamp, "2026-10-08T09:30+0700", false},
      {Format::kPlugType, "O", true},
      {Format::kPlugType, "P", false},
  };
  for (const Case& c : cases) EXPECT_EQ(matchesFormat(c.format, c.text), c.ok) << c.text;
}

TEST(Formats, UrlsFailWhereAWhatwgParserFails) {
  const char* accepted[] = {
      "https://www.mofa.go.jp/j_info/visit/visa/",
      "http://example.org:8080/a?b#c",
      "HTTPS://EXAMPLE.ORG",
      "https://user:pw@example.org/",
      "https://bộngoạigiao.vn/thị-thực",
      "https://xn--bngoigiao-k1a.vn/",
      "https://192.168.0.1/",
      "https://[2001:db8::1]:443/",
      "https://example.org/a b",  // the path is percent-encoded, not refused
      "https:example.org",        // missing slashes are tolerated for special schemes
      "https:///example.org/",    // and so are extra ones
      "mailto:visa@example.org",
      "tel:+84-24-1234",
      "file:///C:/data/a.pdf",
      "  https://example.org/  ",
  };
  for (const char* url : accepted) EXPECT_TRUE(isAbsoluteUrl(url)) << url;
  const char* refused[] = {
      "",
      "example.org/visa",
      "/relative/path",
      "https://",
      "https://?q=1",
      "https://:443/",
      "https://exa mple.org/",
      "https://example.org:99999/",
      "https://example.org:8o/",
      "https://999.1.1.1/",
      "https://1.2.3.4.5/",
      "https://[2001:db8::1/",
      "https://[::1::2]/",
      "https://exa<mple.org/",
      "https://%zz.org/",
      "1http://example.org",
  };
  for (const char* url : refused) EXPECT_FALSE(isAbsoluteUrl(url)) << url;
}

}  // namespace
}  // namespace korvane::rules
