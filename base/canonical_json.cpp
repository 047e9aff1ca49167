#include "base/canonical_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "base/utf8.h"

namespace korvane {
namespace {

void appendNumberLayout(std::string& out, bool negative, std::string_view digits, int n) {
  const int k = static_cast<int>(digits.size());
  if (negative) out.push_back('-');
  if (k <= n && n <= 21) {
    out.append(digits);
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out.append(digits.substr(0, n));
    out.push_back('.');
    out.append(digits.substr(n));
  } else if (-6 < n && n <= 0) {
    out.append("0.");
    out.append(static_cast<std::size_t>(-n), '0');
    out.append(digits);
  } else {
    out.push_back(digits[0]);
    if (k > 1) {
      out.push_back('.');
      out.append(digits.substr(1));
    }
    out.push_back('e');
    out.push_back(n - 1 >= 0 ? '+' : '-');
    out.append(std::to_string(std::abs(n - 1)));
  }
}

Status appendNumber(std::string& out, double value) {
  if (!std::isfinite(value)) return makeError("bad_number", "a non-finite number has no JSON text");
  if (value == 0) {
    out.push_back('0');
    return {};
  }
  // Shortest round-trip digits in scientific form: "d[.ddd]e±x".
  char buffer[64];
  auto done = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                            std::chars_format::scientific);
  std::string_view text(buffer, done.ptr - buffer);
  std::size_t e_at = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e_at))
    if (c != '.') digits.push_back(c);
  int exponent = 0;
  std::string_view exp_text = text.substr(e_at + 1);
  if (!exp_text.empty() && exp_text[0] == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  appendNumberLayout(out, value < 0, digits, exponent + 1);
  return {};
}

Status appendString(std::string& out, const std::string& text) {
  if (!isValidUtf8(text)) return makeError("bad_text", "a JSON string is not valid UTF-8");
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\f':
        out.append("\\f");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      default:
        if (byte < 0x20) {
          out.append("\\u00");
          out.push_back(kHex[byte >> 4]);
          out.push_back(kHex[byte & 15]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
  return {};
}

// A JavaScript array index: "0" or digits without a leading zero, at most 2^32 - 2.
std::optional<std::uint32_t> arrayIndex(const std::string& name) {
  if (name.empty() || name.size() > 10 || (name.size() > 1 && name[0] == '0')) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (n > 4294967294ull) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

std::u16string utf16Of(const std::string& utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t cp = length == 1   ? b
                  : length == 2 ? (b & 0x1F)
                  : length == 3 ? (b & 0x0F)
                                : (b & 0x07);
    for (int j = 1; j < length && i + j < utf8.size(); ++j)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + j]) & 0x3F);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += length;
  }
  return out;
}

using Member = Json::const_iterator;

std::vector<Member> orderedMembers(const Json& object, MemberOrder order) {
  std::vector<Member> members;
  members.reserve(object.size());
  for (auto it = object.begin(); it != object.end(); ++it) members.push_back(it);
  if (order == MemberOrder::kSorted) {
    std::sort(members.begin(), members.end(),
              [](const Member& a, const Member& b) { return utf16Of(a.key()) < utf16Of(b.key()); });
    return members;
  }
  // Indices first (ascending), then the rest in the order read.
  if (std::none_of(members.begin(), members.end(),
                   [](const Member& m) { return arrayIndex(m.key()).has_value(); }))
    return members;
  std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
    auto ia = arrayIndex(a.key()), ib = arrayIndex(b.key());
    if (ia && ib) return *ia < *ib;
    return ia.has_value() && !ib.has_value();
  });
  return members;
}

Status appendValue(std::string& out, const Json& value, MemberOrder order, int depth);

Status appendObject(std::string& out, const Json& object, MemberOrder order, int depth) {
  out.push_back('{');
  bool first = true;
  for (const Member& member : orderedMembers(object, order)) {
    if (!first) out.push_back(',');
    first = false;
    if (auto s = appendString(out, member.key()); !s) return s;
    out.push_back(':');
    if (auto s = appendValue(out, member.value(), order, depth + 1); !s) return s;
  }
  out.push_back('}');
  return {};
}

Status appendValue(std::string& out, const Json& value, MemberOrder order, int depth) {
  if (depth > kMaxJsonDepth) return makeError("too_deep", "JSON nested too deeply");
  switch (value.type()) {
    case Json::value_t::null:
      out.append("null");
      return {};
    case Json::value_t::boolean:
      out.append(value.get<bool>() ? "true" : "false");
      return {};
    case Json::value_t::number_integer:
      return appendNumber(out, static_cast<double>(value.get<std::int64_t>()));
    case Json::value_t::number_unsigned:
      return appendNumber(out, static_cast<double>(value.get<std::uint64_t>()));
    case Json::value_t::number_float:
      return appendNumber(out, value.get<double>());
    case Json::value_t::string:
      return appendString(out, value.get_ref<const std::string&>());
    case Json::value_t::array: {
      out.push_back('[');
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i) out.push_back(',');
        if (auto s = appendValue(out, value[i], order, depth + 1); !s) return s;
      }
      out.push_back(']');
      return {};
    }
    case Json::value_t::object:
      return appendObject(out, value, order, depth);
    default:
      return makeError("bad_value", "a JSON value of this kind has no canonical text");
  }
}

}  // namespace

Result<std::string> canonicalJson(const Json& value, MemberOrder order) {
  std::string out;
  if (auto s = appendValue(out, value, order, 0); !s) return s.error();
  return out;
}

Result<std::string> canonicalNumber(double value) {
  std::string out;
  if (auto s = appendNumber(out, value); !s) return s.error();
  return out;
}

}  // namespace korvane
