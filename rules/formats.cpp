#include "rules/formats.h"

#include <unicode/idna.h>
#include <unicode/uidna.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace korvane::rules {
namespace {

bool isUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool isLower(char c) {
  return c >= 'a' && c <= 'z';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isAlpha(char c) {
  return isUpper(c) || isLower(c);
}

bool allOf(std::string_view text, bool (*pred)(char)) {
  for (char c : text)
    if (!pred(c)) return false;
  return true;
}

bool upperLetters(std::string_view text, std::size_t n) {
  return text.size() == n && allOf(text, isUpper);
}

bool keyChar(char c) {
  return isLower(c) || isDigit(c) || c == '_';
}
bool slugChar(char c) {
  return isLower(c) || isDigit(c) || c == '-';
}
bool ruleIdChar(char c) {
  return keyChar(c) || c == '.' || c == '-';
}

bool prefixedId(std::string_view text, bool (*tail)(char)) {
  if (text.size() < 5 || !upperLetters(text.substr(0, 3), 3) || text[3] != '.') return false;
  return allOf(text.substr(4), tail);
}

int number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

bool twoDigits(std::string_view text, std::size_t at) {
  return at + 2 <= text.size() && isDigit(text[at]) && isDigit(text[at + 1]);
}

// "+hh:mm" / "-hh:mm" / "Z" at the end of a timestamp.
bool isOffset(std::string_view text) {
  if (text == "Z") return true;
  return text.size() == 6 && (text[0] == '+' || text[0] == '-') && twoDigits(text, 1) &&
         text[3] == ':' && twoDigits(text, 4) && number(text.substr(1, 2)) <= 23 &&
         number(text.substr(4, 2)) <= 59;
}

bool isTimestamp(std::string_view text) {
  if (text.size() < 17 || !isCalendarDate(text.substr(0, 10)) || text[10] != 'T') return false;
  if (!twoDigits(text, 11) || text[13] != ':' || !twoDigits(text, 14)) return false;
  if (number(text.substr(11, 2)) > 23 || number(text.substr(14, 2)) > 59) return false;
  std::size_t at = 16;
  if (at < text.size() && text[at] == ':') {
    if (!twoDigits(text, at + 1) || number(text.substr(at + 1, 2)) > 59) return false;
    at += 3;
    if (at < text.size() && text[at] == '.') {
      std::size_t digits = 0;
      while (at + 1 + digits < text.size() && isDigit(text[at + 1 + digits])) ++digits;
      if (digits == 0) return false;
      at += 1 + digits;
    }
  }
  return isOffset(text.substr(at));
}

// ---- URL: the failure conditions of the WHATWG URL parser, without a base URL ----

bool isSpecialScheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

bool isForbiddenHostChar(unsigned char c) {
  switch (c) {
    case 0:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

bool isForbiddenDomainChar(unsigned char c) {
  return isForbiddenHostChar(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// An IPv4 part: decimal, 0x-hex or 0-octal. Out of range or malformed parts fail.
bool ipv4Number(std::string_view part, std::uint64_t& value) {
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  value = 0;
  for (char c : part) {
    int digit = hexValue(c);
    if (digit < 0 || digit >= radix) return false;
    value = value * radix + digit;
    if (value > 0xFFFFFFFFull) return false;
  }
  return true;
}

bool splitLastLabel(std::string_view host, std::string_view& last) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  auto dot = host.rfind('.');
  last = dot == std::string_view::npos ? host : host.substr(dot + 1);
  return !last.empty();
}

bool endsInNumber(std::string_view host) {
  std::string_view last;
  if (!splitLastLabel(host, last)) return false;
  if (allOf(last, isDigit)) return true;
  std::uint64_t ignored;
  return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
         ipv4Number(last, ignored);
}

bool isIpv4(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  std::uint64_t parts[4];
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    auto dot = host.find('.', start);
    std::string_view part =
        host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
    if (part.empty() || count == 4 || !ipv4Number(part, parts[count])) return false;
    ++count;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  for (std::size_t i = 0; i + 1 < count; ++i)
    if (parts[i] > 255) return false;
  return parts[count - 1] < (1ull << (8 * (5 - count)));
}

bool isIpv6(std::string_view text) {
  if (text.empty()) return false;
  int groups = 0;
  bool compressed = false;
  std::size_t i = 0;
  if (text.starts_with("::")) {
    compressed = true;
    i = 2;
    if (i == text.size()) return true;
  } else if (text[0] == ':') {
    return false;
  }
  while (i < text.size()) {
    std::size_t start = i;
    while (i < text.size() && hexValue(text[i]) >= 0 && i - start < 5) ++i;
    std::size_t length = i - start;
    if (i < text.size() && text[i] == '.') {  // embedded IPv4 ends the address
      if (groups > 6 || !isIpv4(text.substr(start)) || text.substr(start).back() == '.')
        return false;
      std::string_view v4 = text.substr(start);
      if (std::count(v4.begin(), v4.end(), '.') != 3) return false;
      groups += 2;
      i = text.size();
      break;
    }
    if (length == 0 || length > 4) return false;
    ++groups;
    if (i == text.size()) break;
    if (text[i] != ':') return false;
    ++i;
    if (i < text.size() && text[i] == ':') {
      if (compressed) return false;
      compressed = true;
      ++i;
      if (i == text.size()) break;
    } else if (i == text.size()) {
      return false;
    }
  }
  return compressed ? groups <= 7 : groups == 8;
}

const icu::IDNA* uts46() {
  static const std::unique_ptr<icu::IDNA> idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::IDNA> made(icu::IDNA::createUTS46Instance(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return idna.get();
}

// Domain to ASCII as the URL standard does it: UTS #46 without hyphen and length checks.
bool domainToAscii(const std::string& domain, std::string& ascii) {
  const icu::IDNA* idna = uts46();
  if (!idna) return false;
  UErrorCode status = U_ZERO_ERROR;
  icu::IDNAInfo info;
  icu::StringByteSink<std::string> sink(&ascii);
  idna->nameToASCII_UTF8(icu::StringPiece(domain.data(), static_cast<int32_t>(domain.size())), sink,
                         info, status);
  const std::uint32_t ignored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  return U_SUCCESS(status) && (info.getErrors() & ~ignored) == 0 && !ascii.empty();
}

bool isValidHost(std::string_view host, bool special) {
  if (host.starts_with("["))
    return host.size() >= 2 && host.back() == ']' && isIpv6(host.substr(1, host.size() - 2));
  if (!special) {  // opaque host
    for (unsigned char c : host)
      if (isForbiddenHostChar(c)) return false;
    return true;
  }
  if (host.empty()) return false;
  std::string ascii;
  if (!domainToAscii(percentDecode(host), ascii)) return false;
  for (unsigned char c : ascii)
    if (isForbiddenDomainChar(c)) return false;
  return !endsInNumber(ascii) || isIpv4(ascii);
}

bool isValidPort(std::string_view port) {
  if (!allOf(port, isDigit)) return false;
  std::size_t first = port.find_first_not_of('0');
  if (first == std::string_view::npos) return true;
  return port.size() - first <= 5 && number(port.substr(first)) <= 65535;
}

// Checks "[userinfo@]host[:port]".
bool isValidAuthority(std::string_view authority, bool special, bool file) {
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
    if (special && authority.empty()) return false;
  }
  std::string_view host = authority;
  std::string_view port;
  std::size_t close = authority.rfind(']');
  std::size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close)) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    if (file || !isValidPort(port)) return false;
  }
  if (file && (host.empty() || host == "localhost")) return true;
  if (special && host.empty()) return false;
  return isValidHost(host, special);
}

std::string_view trimControlsAndSpaces(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  return text;
}

}  // namespace

bool isCalendarDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  if (!allOf(text.substr(0, 4), isDigit) || !twoDigits(text, 5) || !twoDigits(text, 8))
    return false;
  int year = number(text.substr(0, 4));
  int month = number(text.substr(5, 2));
  int day = number(text.substr(8, 2));
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return !(month == 2 && day == 29 && !leap);
}

bool isAbsoluteUrl(std::string_view raw) {
  std::string cleaned;
  for (char c : trimControlsAndSpaces(raw))
    if (c != '\t' && c != '\n' && c != '\r') cleaned.push_back(c);
  std::string_view text = cleaned;
  if (text.empty() || !isAlpha(text[0])) return false;
  std::size_t colon = 1;
  while (colon < text.size() && (isAlpha(text[colon]) || isDigit(text[colon]) ||
                                 text[colon] == '+' || text[colon] == '-' || text[colon] == '.'))
    ++colon;
  if (colon >= text.size() || text[colon] != ':') return false;
  std::string scheme;
  for (char c : text.substr(0, colon)) scheme.push_back(isUpper(c) ? static_cast<char>(c + 32) : c);
  std::string_view rest = text.substr(colon + 1);
  bool special = isSpecialScheme(scheme);
  bool file = scheme == "file";
  if (special && !file) {
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
  } else if (rest.starts_with("//") || (file && rest.starts_with("\\\\"))) {
    rest.remove_prefix(2);
  } else {
    return true;  // opaque path (mailto:, tel:, file:/path, ...)
  }
  std::size_t end = rest.find_first_of(special ? "/\\?#" : "/?#");
  return isValidAuthority(rest.substr(0, end), special, file);
}

bool matchesFormat(Format format, std::string_view text) {
  switch (format) {
    case Format::kIso3:
    case Format::kIata:
    case Format::kCurrency:
      return upperLetters(text, 3);
    case Format::kIso2:
      return upperLetters(text, 2);
    case Format::kDate:
      return isCalendarDate(text);
    case Format::kTimestamp:
      return isTimestamp(text);
    case Format::kKeySlug:
      return !text.empty() && allOf(text, keyChar);
    case Format::kCountrySlug:
      return !text.empty() && allOf(text, slugChar);
    case Format::kSourceId:
      return prefixedId(text, keyChar);
    case Format::kRuleId:
      return prefixedId(text, ruleIdChar);
    case Format::kUrl:
      return isAbsoluteUrl(text);
    case Format::kPlugType:
      return text.size() == 1 && text[0] >= 'A' && text[0] <= 'O';
  }
  return false;
}

std::string_view formatMessage(Format format) {
  switch (format) {
    case Format::kIso3:
      return "ISO3 country code (e.g. VNM)";
    case Format::kIso2:
      return "ISO2 country code: two capital letters (e.g. VN)";
    case Format::kIata:
      return "IATA airport code (e.g. LHR)";
    case Format::kDate:
      return "Date must be YYYY-MM-DD";
    case Format::kTimestamp:
      return "Timestamp must be YYYY-MM-DDThh:mm[:ss[.fff]] with Z or +hh:mm (e.g. "
             "2026-10-08T09:30:00Z)";
    case Format::kCurrency:
      return "Currency code: three capital letters (e.g. USD)";
    case Format::kKeySlug:
      return "Key must use only a-z, 0-9 and _ (e.g. tourist_visa)";
    case Format::kCountrySlug:
      return "Slug must use only a-z, 0-9 and - (e.g. south-korea)";
    case Format::kSourceId:
      return "Source id must look like JPN.mofa_visa";
    case Format::kRuleId:
      return "rule_id must look like JPN.visa.vnm_tourism";
    case Format::kUrl:
      return "Must be an absolute URL (e.g. https://www.mofa.go.jp/)";
    case Format::kPlugType:
      return "Plug type must be one capital letter A to O";
  }
  return "Invalid format";
}

}  // namespace korvane::rules
