#include "documents/mrz.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "documents/unicode_text.h"

namespace korvane::documents {
namespace {

constexpr char kFiller = '<';

bool isFillerLookAlike(UChar32 c) {
  switch (c) {
    case 0x00AB:  // «
    case 0x2039:  // ‹
    case 0xFF1C:  // full-width <
    case '{':
    case '}':
    case '[':
    case ']':
    case '(':
    case ')':
    case '|':
      return true;
    default:
      return false;
  }
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string withoutFillers(std::string_view field) {
  std::string out;
  for (char c : field)
    if (c != kFiller) out += c;
  return out;
}

bool onlyFillers(std::string_view field) {
  return std::all_of(field.begin(), field.end(), [](char c) { return c == kFiller; });
}

char repairDigit(char c) {
  return repairDigits(std::string_view(&c, 1))[0];
}

// Filler runs as single spaces, trimmed.
std::string spacedName(std::string_view part) {
  std::string out;
  for (char c : part) {
    if (c != kFiller)
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string sexOf(char c) {
  return c == 'M' || c == 'F' ? std::string(1, c) : "X";
}

// Padded with fillers or cut to exactly n characters.
std::string fitted(const std::string& line, std::size_t n) {
  std::string out = line.substr(0, n);
  out.resize(n, kFiller);
  return out;
}

MrzRecord readTd3(const std::string& l1, const std::string& l2, int year) {
  MrzRecord r;
  r.format = "TD3";
  r.document_code = withoutFillers(l1.substr(0, 2));
  r.issuing_state = withoutFillers(l1.substr(2, 3));
  MrzName name = readMrzName(l1.substr(5, 39));
  r.surname = std::move(name.surname);
  r.given_names = std::move(name.given_names);

  const std::string number = l2.substr(0, 9);
  const char number_check = repairDigit(l2[9]);
  const std::string birth = repairDigits(l2.substr(13, 6));
  const char birth_check = repairDigit(l2[19]);
  const std::string expiry = repairDigits(l2.substr(21, 6));
  const char expiry_check = repairDigit(l2[27]);
  const std::string personal = l2.substr(28, 14);
  const char personal_check = l2[42];  // compared as read: a filler is its usual value
  const char composite_check = repairDigit(l2[43]);

  r.document_number = withoutFillers(number);
  r.nationality = withoutFillers(l2.substr(10, 3));
  r.birth_date = mrzDate(birth, true, year);
  r.sex = sexOf(l2[20]);
  r.expiry_date = mrzDate(expiry, false, year);
  r.personal_number = withoutFillers(personal);

  r.checks.document_number = checkDigitHolds(number, number_check);
  r.checks.birth_date = checkDigitHolds(birth, birth_check);
  r.checks.expiry_date = checkDigitHolds(expiry, expiry_check);
  if (!onlyFillers(personal)) r.checks.personal_number = checkDigitHolds(personal, personal_check);
  // The composite covers the check characters too, read as the digits they stand for.
  const std::string composite = number + number_check + birth + birth_check + expiry +
                                expiry_check + personal + personal_check;
  r.checks.composite = checkDigitHolds(composite, composite_check);
  r.valid = r.checks.document_number && r.checks.birth_date && r.checks.expiry_date &&
            r.checks.composite && r.checks.personal_number != false;
  return r;
}

MrzRecord readTd1(const std::string& l1, const std::string& l2, const std::string& l3, int year) {
  MrzRecord r;
  r.format = "TD1";
  r.document_code = withoutFillers(l1.substr(0, 2));
  r.issuing_state = withoutFillers(l1.substr(2, 3));

  const std::string number = l1.substr(5, 9);
  const char number_check = repairDigit(l1[14]);
  const std::string optional = l1.substr(15, 15);
  const std::string birth = repairDigits(l2.substr(0, 6));
  const char birth_check = repairDigit(l2[6]);
  const std::string expiry = repairDigits(l2.substr(8, 6));
  const char expiry_check = repairDigit(l2[14]);
  const char composite_check = repairDigit(l2[29]);

  r.document_number = withoutFillers(number);
  r.personal_number = withoutFillers(optional);
  r.birth_date = mrzDate(birth, true, year);
  r.sex = sexOf(l2[7]);
  r.expiry_date = mrzDate(expiry, false, year);
  r.nationality = withoutFillers(l2.substr(15, 3));
  MrzName name = readMrzName(l3);
  r.surname = std::move(name.surname);
  r.given_names = std::move(name.given_names);

  r.checks.document_number = checkDigitHolds(number, number_check);
  r.checks.birth_date = checkDigitHolds(birth, birth_check);
  r.checks.expiry_date = checkDigitHolds(expiry, expiry_check);
  const std::string composite = number + number_check + optional + birth + birth_check + expiry +
                                expiry_check + l2.substr(18, 11);
  r.checks.composite = checkDigitHolds(composite, composite_check);
  r.valid =
      r.checks.document_number && r.checks.birth_date && r.checks.expiry_date && r.checks.composite;
  return r;
}

// Most lines of a document are prose: only a line with a filler or one of its look-alikes can
// become a zone line, and normalising never makes a line longer than its bytes.
bool mayHoldZone(std::string_view raw) {
  if (raw.size() < 28) return false;
  if (raw.find_first_of("<{}[]()|") != std::string_view::npos) return true;
  for (std::string_view look_alike : {"\xC2\xAB", "\xE2\x80\xB9", "\xEF\xBC\x9C"})
    if (raw.find(look_alike) != std::string_view::npos) return true;
  return false;
}

// Normalised lines that look like zone lines: long enough and holding a filler.
std::vector<std::string> zoneLines(std::string_view text) {
  std::vector<std::string> kept;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(start, end - start);
    if (mayHoldZone(raw)) {
      std::string line = normaliseMrzLine(raw);
      if (line.size() >= 28 && line.find(kFiller) != std::string::npos) kept.push_back(line);
    }
    start = end + 1;
  }
  return kept;
}

}  // namespace

std::string normaliseMrzLine(std::string_view line) {
  const std::string upper = upperCase(line);
  const auto* bytes = reinterpret_cast<const uint8_t*>(upper.data());
  const int32_t length = static_cast<int32_t>(upper.size());
  std::string out;
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == kFiller)
      out += static_cast<char>(c);
    else if (isFillerLookAlike(c))
      out += kFiller;
  }
  return out;
}

std::string repairDigits(std::string_view field) {
  std::string out(field);
  for (char& c : out) {
    switch (c) {
      case 'O':
      case 'Q':
      case 'D':
        c = '0';
        break;
      case 'I':
      case 'L':
        c = '1';
        break;
      case 'Z':
        c = '2';
        break;
      case 'S':
        c = '5';
        break;
      case 'B':
        c = '8';
        break;
      case 'G':
        c = '6';
        break;
      default:
        break;
    }
  }
  return out;
}

int checkDigit(std::string_view field) {
  static constexpr int kWeights[3] = {7, 3, 1};
  int sum = 0;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    int value = 0;
    if (isDigit(c))
      value = c - '0';
    else if (c >= 'A' && c <= 'Z')
      value = c - 'A' + 10;
    sum += value * kWeights[i % 3];
  }
  return sum % 10;
}

bool checkDigitHolds(std::string_view field, char check) {
  if (check == kFiller) return onlyFillers(field);
  return isDigit(check) && check - '0' == checkDigit(field);
}

std::optional<std::string> mrzDate(std::string_view field, bool birth, int current_year) {
  const std::string digits = repairDigits(field);
  if (digits.size() != 6 || !std::all_of(digits.begin(), digits.end(), isDigit))
    return std::nullopt;
  const int yy = std::stoi(digits.substr(0, 2));
  const int month = std::stoi(digits.substr(2, 2));
  const int day = std::stoi(digits.substr(4, 2));
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  const int now_yy = ((current_year % 100) + 100) % 100;
  const int year = birth && yy > now_yy ? 1900 + yy : 2000 + yy;
  char out[11];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", year, month, day);
  return std::string(out);
}

MrzName readMrzName(std::string_view field) {
  const std::size_t split = field.find("<<");
  if (split == std::string_view::npos) return {spacedName(field), ""};
  return {spacedName(field.substr(0, split)), spacedName(field.substr(split + 2))};
}

std::optional<MrzRecord> findMrz(std::string_view text, int current_year) {
  // Invalid bytes need no repair here: normalisation drops everything but A–Z, 0–9 and fillers.
  const std::vector<std::string> lines = zoneLines(text);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& first = lines[i];
    const std::string& second = lines[i + 1];
    if (first.size() >= 43 && second.size() >= 43 &&
        (first[0] == 'P' || first[0] == 'V' || first[0] == 'A'))
      return readTd3(fitted(first, 44), fitted(second, 44), current_year);
  }
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    auto td1_sized = [](const std::string& line) { return line.size() >= 29 && line.size() <= 31; };
    if (td1_sized(lines[i]) && td1_sized(lines[i + 1]) && td1_sized(lines[i + 2]) &&
        (lines[i][0] == 'I' || lines[i][0] == 'A' || lines[i][0] == 'C'))
      return readTd1(fitted(lines[i], 30), fitted(lines[i + 1], 30), fitted(lines[i + 2], 30),
                     current_year);
  }
  return std::nullopt;
}

int utcYear(Instant now) {
  const auto day = std::chrono::floor<std::chrono::days>(now);
  return static_cast<int>(std::chrono::year_month_day(day).year());
}

Json mrzToJson(const MrzRecord& r) {
  auto date = [](const std::optional<std::string>& d) { return d ? Json(*d) : Json(nullptr); };
  Json checks{{"document_number", r.checks.document_number},
              {"birth_date", r.checks.birth_date},
              {"expiry_date", r.checks.expiry_date},
              {"composite", r.checks.composite},
              {"personal_number",
               r.checks.personal_number ? Json(*r.checks.personal_number) : Json(nullptr)}};
  Json out{{"format", r.format},
           {"document_code", r.document_code},
           {"issuing_state", r.issuing_state},
           {"surname", r.surname},
           {"given_names", r.given_names},
           {"document_number", r.document_number},
           {"nationality", r.nationality},
           {"birth_date", date(r.birth_date)},
           {"sex", r.sex},
           {"expiry_date", date(r.expiry_date)},
           {"personal_number", r.personal_number},
           {"checks", std::move(checks)},
           {"valid", r.valid}};
  if (r.mrz_repaired) out["mrz_repaired"] = true;
  return out;
}

}  // namespace korvane::documents
