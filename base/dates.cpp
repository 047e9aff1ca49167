#include "base/dates.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

namespace korvane {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

bool isDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return !text.empty();
}

int digitsValue(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

Error invalidDate(std::string_view date) {
  return makeError("invalid_date", "invalid date: \"" + std::string(date.substr(0, 40)) + "\"");
}

Result<sys_days> dayOf(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-' || !isDigits(date.substr(0, 4)) ||
      !isDigits(date.substr(5, 2)) || !isDigits(date.substr(8, 2)))
    return invalidDate(date);
  std::chrono::year_month_day ymd{std::chrono::year{digitsValue(date.substr(0, 4))},
                                  std::chrono::month{unsigned(digitsValue(date.substr(5, 2)))},
                                  std::chrono::day{unsigned(digitsValue(date.substr(8, 2)))}};
  if (!ymd.ok()) return invalidDate(date);
  return sys_days{ymd};
}

std::string twoDigits(unsigned value) {
  char buf[3] = {char('0' + value / 10 % 10), char('0' + value % 10), 0};
  return buf;
}

std::string yearText(int year) {
  char buf[16];
  std::snprintf(buf, sizeof buf, year < 0 ? "%05d" : "%04d", year);
  return buf;
}

// Dates the core writes must read back as "YYYY-MM-DD".
Result<std::string> dateText(sys_days day) {
  std::chrono::year_month_day ymd{day};
  int year = int(ymd.year());
  if (year < 0 || year > 9999) return makeError("invalid_date", "date out of range");
  return yearText(year) + "-" + twoDigits(unsigned(ymd.month())) + "-" +
         twoDigits(unsigned(ymd.day()));
}

std::string numberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";  // also -0, as the interface prints it
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace

Instant nowInstant() {
  return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

std::string isoOf(Instant instant) {
  sys_days day = std::chrono::floor<days>(instant);
  std::chrono::year_month_day ymd{day};
  return yearText(int(ymd.year())) + "-" + twoDigits(unsigned(ymd.month())) + "-" +
         twoDigits(unsigned(ymd.day()));
}

std::string todayIso(Instant now) {
  return isoOf(now);
}

Result<Instant> parseIsoDate(std::string_view date) {
  auto day = dayOf(date);
  if (!day) return day.error();
  return Instant{*day};
}

namespace {

// The zone designator: "Z" or a numeric offset "+HH:MM" / "-HH:MM". Returns the offset in minutes
// east of UTC and the length of the designator, or nothing when the end of the stamp is neither.
std::optional<std::pair<int, std::size_t>> zoneOf(std::string_view stamp) {
  if (!stamp.empty() && stamp.back() == 'Z') return std::pair{0, std::size_t{1}};
  if (stamp.size() < 6) return std::nullopt;
  std::string_view zone = stamp.substr(stamp.size() - 6);
  if ((zone[0] != '+' && zone[0] != '-') || zone[3] != ':' || !isDigits(zone.substr(1, 2)) ||
      !isDigits(zone.substr(4, 2)))
    return std::nullopt;
  int hours = digitsValue(zone.substr(1, 2)), minutes = digitsValue(zone.substr(4, 2));
  if (hours > 23 || minutes > 59) return std::nullopt;
  int offset = hours * 60 + minutes;
  return std::pair{zone[0] == '-' ? -offset : offset, std::size_t{6}};
}

}  // namespace

Result<Instant> parseTimestamp(std::string_view stamp) {
  auto bad = [&] {
    return makeError("invalid_timestamp",
                     "invalid time stamp: \"" + std::string(stamp.substr(0, 40)) + "\"");
  };
  auto zone = zoneOf(stamp);
  if (!zone || stamp.size() < 16 + zone->second || stamp[10] != 'T') return bad();
  auto day = dayOf(stamp.substr(0, 10));
  if (!day) return bad();
  std::string_view clock = stamp.substr(11, stamp.size() - 11 - zone->second);  // hh:mm[:ss[.fff]]
  if (clock.size() < 5 || clock[2] != ':' || !isDigits(clock.substr(0, 2)) ||
      !isDigits(clock.substr(3, 2)))
    return bad();
  int hours = digitsValue(clock.substr(0, 2)), minutes = digitsValue(clock.substr(3, 2));
  int seconds = 0, millis = 0;
  if (clock.size() > 5) {
    if (clock.size() < 8 || clock[5] != ':' || !isDigits(clock.substr(6, 2))) return bad();
    seconds = digitsValue(clock.substr(6, 2));
  }
  if (hours > 23 || minutes > 59 || seconds > 59) return bad();
  if (clock.size() > 8) {
    std::string_view fraction = clock.substr(9);
    if (clock[8] != '.' || fraction.empty() || !isDigits(fraction) || fraction.size() > 9)
      return bad();
    std::string padded = std::string(fraction.substr(0, 3));
    padded.resize(3, '0');
    millis = digitsValue(padded);
  }
  return Instant{*day} + std::chrono::hours{hours} + std::chrono::minutes{minutes} +
         std::chrono::seconds{seconds} + std::chrono::milliseconds{millis} -
         std::chrono::minutes{zone->first};
}

std::string timestampOf(Instant instant) {
  sys_days day = std::chrono::floor<days>(instant);
  auto ms = (instant - Instant{day}).count();
  char clock[32];
  std::snprintf(clock, sizeof clock, "T%02lld:%02lld:%02lld.%03lldZ", (long long)(ms / 3600000),
                (long long)(ms / 60000 % 60), (long long)(ms / 1000 % 60), (long long)(ms % 1000));
  return isoOf(instant) + clock;
}

Result<std::string> addDays(std::string_view date, std::int64_t n) {
  auto day = dayOf(date);
  if (!day) return day.error();
  // Beyond this any result leaves the four-digit years; the bound also keeps the sum exact.
  if (n > 4'000'000 || n < -4'000'000) return makeError("invalid_date", "date out of range");
  return dateText(*day + days{n});
}

Result<std::int64_t> daysBetween(std::string_view a, std::string_view b) {
  auto from = dayOf(a);
  if (!from) return from.error();
  auto to = dayOf(b);
  if (!to) return to.error();
  return std::int64_t{(*to - *from).count()};
}

Result<int> monthOf(std::string_view date) {
  auto day = dayOf(date);
  if (!day) return day.error();
  return digitsValue(date.substr(5, 2));
}

Result<std::string> businessDaysBefore(std::string_view date, std::int64_t n) {
  auto day = dayOf(date);
  if (!day) return day.error();
  if (n <= 0) return std::string(date);
  if (n > 2'000'000) return makeError("invalid_date", "date out of range");
  // Seven days back always pass exactly five working days, so whole weeks are skipped at once;
  // at least one working day is left for the walk so that it stops where a day-by-day walk would.
  std::int64_t weeks = (n - 1) / 5;
  sys_days at = *day - days{7 * weeks};
  std::int64_t left = n - 5 * weeks;
  while (left > 0) {
    at -= days{1};
    unsigned weekday = std::chrono::weekday{at}.c_encoding();  // 0 = Sunday
    if (weekday != 0 && weekday != 6) --left;
  }
  return dateText(at);
}

std::string monthLabel(double m) {
  static constexpr std::array<const char*, 12> kLabels = {
      "Th1", "Th2", "Th3", "Th4", "Th5", "Th6", "Th7", "Th8", "Th9", "Th10", "Th11", "Th12"};
  if (std::isfinite(m) && m == std::floor(m) && m >= -11 && m < 1e15)
    return kLabels[static_cast<std::size_t>((static_cast<long long>(m) - 1 + 12) % 12)];
  return "Th " + numberText(m);
}

std::string formatDate(std::string_view date_or_stamp) {
  if (date_or_stamp.empty()) return "—";
  std::string_view head = date_or_stamp.substr(0, 10);
  if (head.size() != 10 || head[4] != '-' || head[7] != '-' || !isDigits(head.substr(0, 4)) ||
      !isDigits(head.substr(5, 2)) || !isDigits(head.substr(8, 2)))
    return std::string(date_or_stamp);
  return std::string(head.substr(8, 2)) + "/" + std::string(head.substr(5, 2)) + "/" +
         std::string(head.substr(0, 4));
}

}  // namespace korvane
