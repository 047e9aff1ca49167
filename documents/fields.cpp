#include "documents/fields.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "base/locale_number.h"
#include "documents/mrz.h"
#include "documents/unicode_text.h"

namespace korvane::documents {
namespace {

// Every text scanned here was repaired on entry and is cut only at character boundaries.
constexpr Regex::Utf8 kValid = Regex::Utf8::kKnownValid;
constexpr std::size_t kLabelWindow = 80;  // characters from the start of a label
constexpr std::size_t kMaxFlightNumbers = 8;

enum class Order { kYmd, kDmy, kDayMonthName, kMonthNameDay };

struct DatePattern {
  Regex pattern;
  Order order;
};

const std::array<DatePattern, 5>& datePatterns() {
  static const std::array<DatePattern, 5> patterns{{
      {Regex(R"(\b(\d{4})-(\d{2})-(\d{2})\b)"), Order::kYmd},
      {Regex(R"(\b(\d{1,2})[/.](\d{1,2})[/.](\d{4})\b)"), Order::kDmy},
      {Regex(
           R"(\b(\d{1,2})[\s-]*(jan|feb|mar|apr|may|jun|jul|aug|sept?|oct|nov|dec)[a-z]*[\s,-]*(\d{4}|\d{2})\b)",
           Regex::kCaseless),
       Order::kDayMonthName},
      {Regex(
           R"(\b(jan|feb|mar|apr|may|jun|jul|aug|sept?|oct|nov|dec)[a-z]*\s+(\d{1,2}),?\s+(\d{4})\b)",
           Regex::kCaseless),
       Order::kMonthNameDay},
      {Regex(R"(ngày\s+(\d{1,2})\s+tháng\s+(\d{1,2})\s+năm\s+(\d{4}))", Regex::kCaseless),
       Order::kDmy},
  }};
  return patterns;
}

// Whole amounts as integers ("30000", not "30000.0"), as the interface would write them.
Json numberJson(double value) {
  constexpr double kExact = 9007199254740992.0;  // 2^53
  if (std::floor(value) == value && std::fabs(value) < kExact)
    return Json(static_cast<std::int64_t>(value));
  return Json(value);
}

int number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// 1-12 by the first three letters; caseless matching lets the long s stand for "s" in "ſep".
int monthNumber(std::string_view name) {
  static constexpr std::array<const char*, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                          "jul", "aug", "sep", "oct", "nov", "dec"};
  std::string key;
  for (std::size_t i = 0; i < name.size() && key.size() < 3; ++i) {
    if (name.substr(i, 2) == "\xC5\xBF") {  // U+017F
      key += 's';
      ++i;
      continue;
    }
    char c = name[i];
    key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  for (std::size_t m = 0; m < kMonths.size(); ++m)
    if (key == kMonths[m]) return static_cast<int>(m) + 1;
  return 0;
}

struct Candidate {
  std::size_t position;
  std::string date;
};

std::optional<std::string> candidateDate(const RegexMatch& match, std::string_view text,
                                         Order order) {
  auto g = [&](std::size_t i) { return match.group(text, i); };
  int year = 0, month = 0, day = 0;
  switch (order) {
    case Order::kYmd:
      year = number(g(1)), month = number(g(2)), day = number(g(3));
      break;
    case Order::kDmy:
      day = number(g(1)), month = number(g(2)), year = number(g(3));
      break;
    case Order::kDayMonthName:
      day = number(g(1)), month = monthNumber(g(2)), year = number(g(3));
      if (g(3).size() == 2) year += 2000;
      break;
    case Order::kMonthNameDay:
      month = monthNumber(g(1)), day = number(g(2)), year = number(g(3));
      break;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1900 || year >= 2200)
    return std::nullopt;
  char out[11];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", year, month, day);
  return std::string(out);
}

std::vector<std::string> datesIn(std::string_view text) {
  std::vector<Candidate> candidates;
  for (const DatePattern& p : datePatterns())
    for (const RegexMatch& match : p.pattern.findAll(text, kValid))
      if (auto date = candidateDate(match, text, p.order))
        candidates.push_back({match.begin(), std::move(*date)});
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.position < b.position; });
  std::vector<std::string> dates;
  for (Candidate& c : candidates)
    if (std::find(dates.begin(), dates.end(), c.date) == dates.end())
      dates.push_back(std::move(c.date));
  return dates;
}

// Adds every distinct value in order of first appearance, up to `limit` values.
void addDistinct(std::vector<std::string>& values, std::string value,
                 std::size_t limit = SIZE_MAX) {
  if (values.size() < limit && std::find(values.begin(), values.end(), value) == values.end())
    values.push_back(std::move(value));
}

// The labelled date of text that is already valid UTF-8.
std::optional<std::string> labelledDateIn(std::string_view text, const Regex& label) {
  auto match = label.find(text, 0, kValid);
  if (!match) return std::nullopt;
  std::vector<std::string> dates =
      datesIn(codePointPrefix(text.substr(match->begin()), kLabelWindow));
  if (dates.empty()) return std::nullopt;
  return dates.front();
}

void setDate(Json& fields, const char* key, const std::optional<std::string>& labelled,
             const std::vector<std::string>& dates, std::size_t fallback) {
  if (labelled)
    fields[key] = *labelled;
  else if (dates.size() > fallback)
    fields[key] = dates[fallback];
}

// A one-element list with the trimmed group of the first match, when there is one.
void setNameFromLabel(Json& fields, const Regex& pattern, std::string_view text,
                      std::size_t group) {
  auto match = pattern.find(text, 0, kValid);
  if (!match) return;
  std::string_view name = trimSpace(match->group(text, group));
  if (!name.empty()) fields["passenger_names"] = Json::array({std::string(name)});
}

// "Sum insured: EUR 30.000" also fits the insured-person label, and it often comes first on a
// certificate: a name that is only a currency code is the sum's, so the next label is read.
bool isCurrencyWord(std::string_view name) {
  for (std::string_view code : {"EUR", "USD", "VND"}) {
    if (name.size() != code.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < code.size(); ++i)
      same = same && std::toupper(static_cast<unsigned char>(name[i])) == code[i];
    if (same) return true;
  }
  return false;
}

void setInsuredName(Json& fields, const Regex& pattern, std::string_view text) {
  for (const RegexMatch& match : pattern.findAll(text, kValid)) {
    std::string_view name = trimSpace(match.group(text, 3));
    if (name.empty() || isCurrencyWord(name)) continue;
    fields["passenger_names"] = Json::array({std::string(name)});
    return;
  }
}

void addMrzFields(Json& fields, std::string_view text, int current_year) {
  auto mrz = findMrz(text, current_year);
  if (!mrz) return;
  fields["mrz"] = mrzToJson(*mrz);
  fields["full_name"] = std::string(trimSpace(mrz->surname + " " + mrz->given_names));
  fields["document_number"] = mrz->document_number;
  fields["nationality"] = mrz->nationality;
  if (mrz->birth_date) fields["birth_date"] = *mrz->birth_date;
  if (mrz->expiry_date) fields["expiry_date"] = *mrz->expiry_date;
}

void addFlightFields(Json& fields, std::string_view text, const std::vector<std::string>& dates) {
  static const Regex kFlight(R"(\b([A-Z]{2}|[A-Z]\d|\d[A-Z])\s?(\d{2,4})\b)");
  static const Regex kBookingRef(
      R"((booking reference|PNR|mã đặt chỗ|reservation code)[^A-Z0-9]{0,12}([A-Z0-9]{6})\b)",
      Regex::kCaseless);
  static const Regex kPassenger(
      R"(\b([A-Z]{2,})\/([A-Z]{2,}(?:\s[A-Z]{2,})*)(?:\s(?:MR|MRS|MS|MSTR|MISS))?\b)");
  std::vector<std::string> flights;
  for (const RegexMatch& m : kFlight.findAll(text, kValid))
    addDistinct(flights, std::string(m.group(text, 1)) + std::string(m.group(text, 2)),
                kMaxFlightNumbers);
  if (!flights.empty()) fields["flight_numbers"] = flights;
  if (auto m = kBookingRef.find(text, 0, kValid))
    fields["booking_ref"] = upperCase(m->group(text, 2));
  std::vector<std::string> names;
  for (const RegexMatch& m : kPassenger.findAll(text, kValid))
    addDistinct(names, std::string(m.group(text, 1)) + " " + std::string(m.group(text, 2)));
  if (!names.empty()) fields["passenger_names"] = names;
  if (!dates.empty()) fields["flight_dates"] = dates;
}

void addHotelFields(Json& fields, std::string_view text, const std::vector<std::string>& dates) {
  static const Regex kCheckIn(R"((check-?in|nhận phòng|arrival))", Regex::kCaseless);
  static const Regex kCheckOut(R"((check-?out|trả phòng|departure))", Regex::kCaseless);
  static const Regex kGuest(R"((guest name|tên khách|booked by)[:\s]+([A-ZÀ-Ỹ][A-Za-zÀ-ỹ ]{3,40}))",
                            Regex::kCaseless);
  setDate(fields, "check_in", labelledDateIn(text, kCheckIn), dates, 0);
  setDate(fields, "check_out", labelledDateIn(text, kCheckOut), dates, 1);
  setNameFromLabel(fields, kGuest, text, 2);
}

void addInsuranceFields(Json& fields, std::string_view text,
                        const std::vector<std::string>& dates) {
  static const Regex kPeriod(
      R"((from|từ|period of (insurance|cover))[^\d]{0,20}([\d/.\-a-z ]{8,20})\s*(to|đến|-|–)\s*([\d/.\-a-z ]{8,20}))",
      Regex::kCaseless);
  static const Regex kAmount(R"((EUR|€|USD|\$|VND)\s?([\d.,]{4,})|([\d.,]{4,})\s?(EUR|€|USD|VND))",
                             Regex::kCaseless);
  static const Regex kInsured(
      R"((insured( person)?|người được bảo hiểm)[:\s]+([A-ZÀ-Ỹ][A-Za-zÀ-ỹ ]{3,40}))",
      Regex::kCaseless);

  std::vector<std::string> period;
  if (auto m = kPeriod.find(text, 0, kValid))
    period = datesIn(text.substr(m->begin(), m->end() - m->begin()));
  setDate(fields, "coverage_start",
          period.size() > 0 ? std::optional<std::string>(period[0]) : std::nullopt, dates, 0);
  setDate(fields, "coverage_end",
          period.size() > 1 ? std::optional<std::string>(period[1]) : std::nullopt, dates, 1);

  if (auto m = kAmount.find(text, 0, kValid)) {
    std::string currency(m->has(1) ? m->group(text, 1) : m->group(text, 4));
    if (currency == "€") currency = "EUR";
    if (currency == "$") currency = "USD";
    auto amount = readLocaleNumber(m->has(2) ? m->group(text, 2) : m->group(text, 3));
    if (amount && *amount > 0)
      fields["coverage_amount"] =
          Json{{"amount", numberJson(*amount)}, {"currency", upperCase(currency)}};
  }
  setInsuredName(fields, kInsured, text);
}

void addVisaFields(Json& fields, std::string_view text, const std::vector<std::string>& dates) {
  static const Regex kFrom(R"((valid from|issue date|ngày cấp|from))", Regex::kCaseless);
  static const Regex kUntil(R"((valid until|expiry|until|hết hạn|đến ngày))", Regex::kCaseless);
  setDate(fields, "valid_from", labelledDateIn(text, kFrom), dates, 0);
  setDate(fields, "valid_until", labelledDateIn(text, kUntil), dates, 1);
}

}  // namespace

std::vector<std::string> extractDates(std::string_view text) {
  return datesIn(validUtf8(text));
}

std::optional<std::string> labelledDate(std::string_view text, const Regex& label) {
  return labelledDateIn(validUtf8(text), label);
}

Json extractFields(std::string_view kind, std::string_view raw_text, int current_year) {
  const std::string text = validUtf8(raw_text);
  Json fields = Json::object();
  const std::vector<std::string> dates = datesIn(text);
  if (!dates.empty()) fields["dates"] = dates;
  addMrzFields(fields, text, current_year);
  if (kind == "flight_ticket")
    addFlightFields(fields, text, dates);
  else if (kind == "hotel_booking")
    addHotelFields(fields, text, dates);
  else if (kind == "insurance")
    addInsuranceFields(fields, text, dates);
  else if (kind == "visa")
    addVisaFields(fields, text, dates);
  return fields;
}

std::string maskNumber(std::string_view number) {
  const std::string text = validUtf8(number);
  const std::size_t length = codePointCount(text);
  if (length <= 3) return "•••";
  std::string out;
  for (std::size_t i = 0; i < length - 3; ++i) out += "•";
  out += text.substr(codePointPrefix(text, length - 3).size());
  return out;
}

}  // namespace korvane::documents
