// Money and date-time texts over ICU, written exactly as the interface's Intl formatters write
// them, so a figure in a core-built page (offline pack, comparison table, advisor facts) reads the
// same as on screen. base/testdata/date_money_cases.json holds the cases both sides pass.
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <mutex>

#include "base/dates.h"
#include "base/money.h"

namespace korvane {
namespace {

namespace number = icu::number;

std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Intl takes any three ASCII letters as a currency code (case-insensitively); ICU does the same
// once the code is upper-cased.
std::optional<std::string> currencyCode(std::string_view currency) {
  if (currency.size() != 3) return std::nullopt;
  std::string code;
  for (char c : currency) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return std::nullopt;
    code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return code;
}

std::string formatNumber(number::LocalizedNumberFormatter formatter, double amount) {
  UErrorCode status = U_ZERO_ERROR;
  number::FormattedNumber formatted = formatter.formatDouble(amount, status);
  if (U_FAILURE(status)) return std::to_string(amount);
  icu::UnicodeString text = formatted.toString(status);
  return U_FAILURE(status) ? std::to_string(amount) : toUtf8(text);
}

}  // namespace

std::string formatMoney(double amount, std::string_view currency, std::string_view locale) {
  const bool whole = isWholeUnitCurrency(currency) || std::trunc(amount) == amount;
  const int digits = whole ? 0 : 2;
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale where = icu::Locale::forLanguageTag(std::string(locale).c_str(), status);
  if (U_FAILURE(status)) where = icu::Locale("vi", "VN");
  auto formatter = number::NumberFormatter::withLocale(where)
                       .precision(number::Precision::fixedFraction(digits))
                       .roundingMode(UNUM_ROUND_HALFUP);
  if (auto code = currencyCode(currency)) {
    UErrorCode unit_status = U_ZERO_ERROR;
    icu::CurrencyUnit unit(icu::StringPiece(*code), unit_status);
    if (U_SUCCESS(unit_status)) return formatNumber(formatter.unit(unit), amount);
  }
  return formatNumber(formatter, amount) + " " + std::string(currency);
}

std::string formatDateTime(std::string_view stamp) {
  if (stamp.empty()) return "—";
  auto instant = parseTimestamp(stamp);
  if (!instant) return std::string(stamp);
  // One formatter for the program: creating it loads locale data (about a millisecond), and ICU
  // formatters are not safe to share between threads without a lock.
  static std::mutex mutex;
  static std::unique_ptr<icu::DateFormat> format = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> made(icu::DateFormat::createInstanceForSkeleton(
        "ddMMyyyyHHmm", icu::Locale("vi", "VN"), status));
    if (U_FAILURE(status)) made.reset();
    if (made) made->adoptTimeZone(icu::TimeZone::createTimeZone("Asia/Ho_Chi_Minh"));
    return made;
  }();
  if (!format) return std::string(stamp);
  std::lock_guard lock(mutex);
  icu::UnicodeString text;
  format->format(static_cast<UDate>(instant->time_since_epoch().count()), text);
  return toUtf8(text);
}

}  // namespace korvane
