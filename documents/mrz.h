// The machine-readable zone (MRZ) of passports, visas and identity cards (ICAO Doc 9303): line
// normalisation, OCR digit repair, check digits, dates, names, and finding a TD3 (2 × 44) or TD1
// (3 × 30) zone in recognised text.
//
// A zone whose check digits fail still gives a record (with `valid` false) so that the user sees
// and corrects its values. Two-line 36-character zones (TD2, MRV-B) are not read. Birth dates
// need the current UTC year to choose the century; everything else depends on the text alone.
// Pure functions; thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/dates.h"
#include "base/json.h"

namespace korvane::documents {

struct MrzChecks {
  bool document_number = false;
  bool birth_date = false;
  bool expiry_date = false;
  bool composite = false;
  std::optional<bool> personal_number;  // nullopt: not tested
};

struct MrzRecord {
  std::string format;  // "TD3" or "TD1"
  std::string document_code;
  std::string issuing_state;
  std::string surname;
  std::string given_names;
  std::string document_number;
  std::string nationality;
  std::optional<std::string> birth_date;  // YYYY-MM-DD
  std::string sex;                        // "M", "F" or "X"
  std::optional<std::string> expiry_date;
  std::string personal_number;
  MrzChecks checks;
  bool valid = false;
  // Set by the repair pass over a misread zone (never by findMrz): the review says so, and the
  // user still confirms every field.
  bool mrz_repaired = false;
};

// Upper case, white space removed, look-alikes of "<" made fillers, everything outside A–Z, 0–9
// and "<" dropped.
std::string normaliseMrzLine(std::string_view line);
// OCR look-alikes of digits (O, Q, D, I, L, Z, S, B, G) as the digits they stand for; only for
// fields that can hold nothing but digits.
std::string repairDigits(std::string_view field);
// The ICAO 7-3-1 check digit of a field (digits 0–9, A–Z 10–35, anything else 0).
int checkDigit(std::string_view field);
// The field against its check character: a digit equal to checkDigit, or a filler when the field
// holds nothing but fillers.
bool checkDigitHolds(std::string_view field, char check);
// YYMMDD (digit-repaired) as YYYY-MM-DD, or nullopt. Expiry dates are 20YY; birth dates 19YY
// when YY is after the current year's last two digits, else 20YY.
std::optional<std::string> mrzDate(std::string_view field, bool birth, int current_year);

struct MrzName {
  std::string surname;
  std::string given_names;
};
// Split at the first "<<"; filler runs become single spaces.
MrzName readMrzName(std::string_view field);

// The first MRZ in the text: a TD3 pair of consecutive zone-like lines anywhere before any TD1
// triple.
std::optional<MrzRecord> findMrz(std::string_view text, int current_year);

// The UTC calendar year of an instant.
int utcYear(Instant now);

// {format, document_code, issuing_state, surname, given_names, document_number, nationality,
//  birth_date, sex, expiry_date, personal_number, checks{...}, valid}; dates null when unread;
//  mrz_repaired: true added only for a repaired zone.
Json mrzToJson(const MrzRecord& record);

}  // namespace korvane::documents
