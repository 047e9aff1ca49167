// Calendar dates and instants as the core writes them into records and messages.
//
// A date is the text "YYYY-MM-DD" of a day on the UTC calendar; "today" is the UTC date of now,
// never the local one, so every machine agrees on deadlines whatever its time zone or daylight
// saving rules. An instant is milliseconds since the Unix epoch. The interface has its own copy
// of these rules (shell/lib/dates.ts); both pass base/testdata/date_money_cases.json.
//
// Pure functions except todayIso() without an argument, which reads the system clock.
// Thread-safe. Malformed dates are errors, never exceptions.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace korvane {

using Instant = std::chrono::sys_time<std::chrono::milliseconds>;

Instant nowInstant();

// "YYYY-MM-DD" of the instant on the UTC calendar.
std::string isoOf(Instant instant);
std::string todayIso(Instant now = nowInstant());

// The instant of UTC midnight of a "YYYY-MM-DD" date (a real calendar day, years 0000-9999).
Result<Instant> parseIsoDate(std::string_view date);
// An ISO 8601 time stamp "YYYY-MM-DDTHH:MM[:SS[.fff]]" ending in "Z" or an offset "+HH:MM" /
// "-HH:MM": the platform clock writes UTC, adapter data may carry an offset.
Result<Instant> parseTimestamp(std::string_view stamp);
// "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string timestampOf(Instant instant);

// The date n days later (n may be negative); an error when the result leaves years 0000-9999.
Result<std::string> addDays(std::string_view date, std::int64_t n);
// Whole days from a to b; negative when b is earlier.
Result<std::int64_t> daysBetween(std::string_view a, std::string_view b);
// The month number 1-12 of a date.
Result<int> monthOf(std::string_view date);
// Steps back from the date one day at a time, counting Monday to Friday, until n such days are
// counted; n <= 0 gives the date itself.
Result<std::string> businessDaysBefore(std::string_view date, std::int64_t n);

// "Th1" ... "Th12": the label at index (m - 1 + 12) mod 12, so 0 gives "Th12" and 13 "Th1";
// "Th " + m for values that have no label (below -11, or not whole).
std::string monthLabel(double m);
// dd/mm/yyyy from the first ten characters of a date or time stamp; "—" for an empty value. A
// value that does not start with a date is returned unchanged rather than scrambled.
std::string formatDate(std::string_view date_or_stamp);

// "HH:mm dd/MM/yyyy" of a UTC time stamp in Vietnam's time zone, 24-hour, as the interface's
// formatDateTime writes it; "—" when empty; text that is no time stamp stays as it is. Over ICU
// (base/locale_format.cpp).
std::string formatDateTime(std::string_view stamp);

}  // namespace korvane
