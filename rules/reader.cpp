#include "rules/reader.h"

#include <limits>

namespace korvane::rules::detail {

std::string renderPath(const PathNode* node) {
  std::vector<const PathNode*> chain;
  for (; node; node = node->parent)
    if (node->is_index || !node->key.empty()) chain.push_back(node);  // the root has no key
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path.push_back('.');
    if ((*it)->is_index)
      path += std::to_string((*it)->index);
    else
      path += (*it)->key;
  }
  return path;
}

void IssueSink::add(const PathNode* at, std::string message) {
  ++reported_;
  if (capped_) return;
  if (issues_.size() + 1 == kMaxIssues) {
    capped_ = true;
    issues_.push_back(
        {"", "Too many issues; only the first " + std::to_string(kMaxIssues - 1) + " are listed"});
    return;
  }
  issues_.push_back({renderPath(at), std::move(message)});
}

std::string quoteValue(std::string_view text) {
  constexpr std::size_t kMaxShown = 60;
  std::string out = "\"";
  std::size_t shown = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (shown >= kMaxShown && (c & 0xC0) != 0x80) {
      out += "…";
      break;
    }
    if (c < 0x20 || c == 0x7F) {
      static const char* kHex = "0123456789abcdef";
      out += "\\u00";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(c));
    }
    if ((c & 0xC0) != 0x80) ++shown;
  }
  out += "\"";
  return out;
}

std::string_view jsonTypeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean";
    case Json::value_t::string:
      return "string";
    case Json::value_t::array:
      return "array";
    case Json::value_t::object:
      return "object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "number";
    default:
      return "unsupported value";
  }
}

void typeMismatch(IssueSink& sink, const PathNode& at, std::string_view want, const Json& value) {
  sink.add(&at, "Expected " + std::string(want) + ", received " + std::string(jsonTypeName(value)));
}

void enumMismatch(IssueSink& sink, const PathNode& at, std::string_view value,
                  const std::vector<std::string_view>& choices) {
  std::string message = "Invalid value " + quoteValue(value) + "; expected one of: ";
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i) message += ", ";
    message += choices[i];
  }
  sink.add(&at, std::move(message));
}

namespace {

std::size_t codePoints(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

bool checkBound(Bound bound, double value, const PathNode& at, IssueSink& sink) {
  if (bound == Bound::kPositive && !(value > 0)) {
    sink.add(&at, "Must be greater than 0");
    return false;
  }
  if (bound == Bound::kNonNegative && !(value >= 0)) {
    sink.add(&at, "Must be 0 or greater");
    return false;
  }
  return true;
}

}  // namespace

bool Text::operator()(const Json& v, const PathNode& at, IssueSink& sink, std::string& out) const {
  if (!v.is_string()) {
    typeMismatch(sink, at, "string", v);
    return false;
  }
  out = v.get_ref<const std::string&>();
  if (codePoints(out) < min_chars) {
    sink.add(&at, "Must be at least " + std::to_string(min_chars) + " characters");
    return false;
  }
  return true;
}

bool Formatted::operator()(const Json& v, const PathNode& at, IssueSink& sink,
                           std::string& out) const {
  if (!v.is_string()) {
    typeMismatch(sink, at, "string", v);
    return false;
  }
  const auto& text = v.get_ref<const std::string&>();
  if (!matchesFormat(format, text)) {
    sink.add(&at, std::string(formatMessage(format)));
    return false;
  }
  out = text;
  return true;
}

bool Integer::operator()(const Json& v, const PathNode& at, IssueSink& sink, Int& out) const {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned() &&
        v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
      sink.add(&at, "Number is too large");
      return false;
    }
    out = v.get<Int>();
  } else if (v.is_number_float()) {
    // 3.0 is a whole number in JSON terms; 3.5 and out-of-range values are not.
    double d = v.get<double>();
    if (!std::isfinite(d) || d != std::floor(d)) {
      sink.add(&at, "Expected integer, received " +
                        std::string(std::isfinite(d) ? "fraction" : "non-finite number"));
      return false;
    }
    if (d < -9.0e15 || d > 9.0e15) {
      sink.add(&at, "Number is too large");
      return false;
    }
    out = static_cast<Int>(d);
  } else {
    typeMismatch(sink, at, "integer", v);
    return false;
  }
  if (!checkBound(bound, static_cast<double>(out), at, sink)) return false;
  if ((min && out < *min) || (max && out > *max)) {
    sink.add(&at, "Must be between " + std::to_string(min.value_or(0)) + " and " +
                      std::to_string(max.value_or(0)));
    return false;
  }
  return true;
}

bool Number::operator()(const Json& v, const PathNode& at, IssueSink& sink, double& out) const {
  if (!v.is_number()) {
    typeMismatch(sink, at, "number", v);
    return false;
  }
  out = v.get<double>();
  if (!std::isfinite(out)) {
    sink.add(&at, "Expected finite number");
    return false;
  }
  return checkBound(bound, out, at, sink);
}

bool Boolean::operator()(const Json& v, const PathNode& at, IssueSink& sink, bool& out) const {
  if (!v.is_boolean()) {
    typeMismatch(sink, at, "boolean", v);
    return false;
  }
  out = v.get<bool>();
  return true;
}

ObjectReader::ObjectReader(const Json& value, const PathNode& at, IssueSink& sink)
    : at_(at), sink_(sink) {
  if (value.is_object())
    object_ = &value;
  else
    typeMismatch(sink, at, "object", value);
}

const Json* ObjectReader::find(std::string_view key) const {
  if (!object_) return nullptr;
  auto it = object_->find(key);
  return it == object_->end() ? nullptr : &*it;
}

void readMoney(ObjectReader& r, Money& out) {
  r.required("amount", out.amount, kNonNegativeNumber);
  r.required("currency", out.currency, kCurrency);
}

}  // namespace korvane::rules::detail
