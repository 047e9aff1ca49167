// Primitive text formats of rule documents (country codes, dates, ids, URLs) and the message a
// data editor sees when a value does not match.
//
// Dates are checked as calendar dates as well as for their fixed-width form, so that text order
// stays calendar order and nothing downstream meets a 30 February. URLs are checked the way a
// WHATWG URL parser decides failure (absolute, valid host and port for special schemes; host names
// through ICU's UTS #46 mapping). Pure functions; thread-safe.
#pragma once

#include <string_view>

namespace korvane::rules {

enum class Format {
  kIso3,         // ^[A-Z]{3}$
  kIso2,         // ^[A-Z]{2}$
  kIata,         // ^[A-Z]{3}$
  kDate,         // YYYY-MM-DD, a real calendar date
  kTimestamp,    // RFC 3339 with a mandatory offset; seconds and fraction optional
  kCurrency,     // ^[A-Z]{3}$
  kKeySlug,      // ^[a-z0-9_]+$
  kCountrySlug,  // ^[a-z0-9-]+$
  kSourceId,     // ^[A-Z]{3}\.[a-z0-9_]+$
  kRuleId,       // ^[A-Z]{3}\.[a-z0-9_.-]+$
  kUrl,          // absolute URL
  kPlugType,     // one letter A–O
};

bool matchesFormat(Format format, std::string_view text);

// The rejection message for a string of the wrong form ("ISO3 country code (e.g. VNM)", ...).
std::string_view formatMessage(Format format);

bool isCalendarDate(std::string_view text);
bool isAbsoluteUrl(std::string_view text);

}  // namespace korvane::rules
