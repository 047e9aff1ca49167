// Structural reading of JSON into typed records, for the adapter validator (internal).
//
// Readers walk a JSON value along the shape they expect, fill a typed record and report every
// mismatch as an issue with its path (`entry_rules.0.title_vi`). Paths are built only when an
// issue is reported, so reading a valid document allocates nothing for paths. Unknown members are
// never visited (they are dropped). After kMaxIssues issues the sink stops recording, so a huge
// document of wrong values cannot exhaust memory. Single-threaded use per sink.
#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "rules/formats.h"
#include "rules/validator.h"
#include "rules/vocabulary.h"

namespace korvane::rules::detail {

inline constexpr std::size_t kMaxIssues = 500;

// One step of a path, living on the reader's stack.
struct PathNode {
  const PathNode* parent = nullptr;
  std::string_view key;  // member name; unused for an index
  std::size_t index = 0;
  bool is_index = false;
};

std::string renderPath(const PathNode* node);

class IssueSink {
 public:
  void add(const PathNode* at, std::string message);
  bool empty() const { return issues_.empty(); }
  // Every issue reported so far, including those past the cap: "did this read fail" is
  // count() before != count() after.
  std::size_t count() const { return reported_; }
  std::vector<Issue> take() { return std::move(issues_); }

 private:
  std::vector<Issue> issues_;
  std::size_t reported_ = 0;
  bool capped_ = false;
};

// Shortens and escapes a value quoted in a message, so a message stays one readable line.
std::string quoteValue(std::string_view text);
std::string_view jsonTypeName(const Json& value);
// "Expected <want>, received <actual type>"
void typeMismatch(IssueSink& sink, const PathNode& at, std::string_view want, const Json& value);

// ---- value specs: bool operator()(const Json&, const PathNode&, IssueSink&, T&) ----

struct Text {
  std::size_t min_chars = 0;
  bool operator()(const Json& v, const PathNode& at, IssueSink& sink, std::string& out) const;
};

struct Formatted {
  Format format;
  bool operator()(const Json& v, const PathNode& at, IssueSink& sink, std::string& out) const;
};

enum class Bound { kAny, kPositive, kNonNegative };

struct Integer {
  Bound bound = Bound::kAny;
  std::optional<Int> min;  // inclusive range, when set
  std::optional<Int> max;
  bool operator()(const Json& v, const PathNode& at, IssueSink& sink, Int& out) const;
};

struct Number {
  Bound bound = Bound::kAny;
  bool operator()(const Json& v, const PathNode& at, IssueSink& sink, double& out) const;
};

struct Boolean {
  bool operator()(const Json& v, const PathNode& at, IssueSink& sink, bool& out) const;
};

// "Invalid value "x"; expected one of: a, b, c"
void enumMismatch(IssueSink& sink, const PathNode& at, std::string_view value,
                  const std::vector<std::string_view>& choices);

template <class E>
struct Enum {
  bool operator()(const Json& v, const PathNode& at, IssueSink& sink, E& out) const {
    if (!v.is_string()) {
      typeMismatch(sink, at, "string", v);
      return false;
    }
    const auto& text = v.get_ref<const std::string&>();
    if (auto parsed = parseEnum<E>(text)) {
      out = *parsed;
      return true;
    }
    std::vector<std::string_view> choices;
    for (const auto& entry : enumEntries<E>()) choices.push_back(entry.text);
    enumMismatch(sink, at, text, choices);
    return false;
  }
};

template <class Spec>
struct ListOf {
  Spec item;
  std::size_t min = 0;
  std::optional<std::size_t> exact;
  std::string_view too_few;  // replaces the generic message for fewer than `min` items

  template <class T>
  bool operator()(const Json& v, const PathNode& at, IssueSink& sink, std::vector<T>& out) const {
    if (!v.is_array()) {
      typeMismatch(sink, at, "array", v);
      return false;
    }
    bool ok = true;
    if (exact && v.size() != *exact) {
      sink.add(&at, "Must contain exactly " + std::to_string(*exact) + " items");
      ok = false;
    } else if (v.size() < min) {
      sink.add(&at, !too_few.empty() ? std::string(too_few)
                    : min == 1       ? std::string("Must contain at least one item")
                                     : "Must contain at least " + std::to_string(min) + " items");
      ok = false;
    }
    out.clear();
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      PathNode child{&at, {}, i, true};
      T value{};
      if (item(v[i], child, sink, value))
        out.push_back(std::move(value));
      else
        ok = false;
    }
    return ok;
  }
};

template <class Spec>
ListOf<Spec> listOf(Spec item, std::size_t min = 0) {
  return ListOf<Spec>{std::move(item), min, std::nullopt, {}};
}

class ObjectReader;

// A record read by a function over its members.
template <class T>
struct Record {
  void (*read)(ObjectReader& reader, T& out);
  bool operator()(const Json& v, const PathNode& at, IssueSink& sink, T& out) const;
};

// Reads the members of one JSON object. Each method reads one member with a value spec and a
// presence rule; problems go to the sink. ok() is false when the value is not an object.
class ObjectReader {
 public:
  ObjectReader(const Json& value, const PathNode& at, IssueSink& sink);

  bool ok() const { return object_ != nullptr; }
  IssueSink& sink() { return sink_; }
  const PathNode& path() const { return at_; }
  const Json* find(std::string_view key) const;

  // Must be present and not null. `missing` replaces the "Required" message.
  template <class T, class Spec>
  bool required(std::string_view key, T& out, const Spec& spec, std::string_view missing = {}) {
    PathNode child{&at_, key};
    const Json* v = find(key);
    if (!v) {
      sink_.add(&child, std::string(missing.empty() ? "Required" : missing));
      return false;
    }
    return spec(*v, child, sink_, out);
  }

  // Must be present; null gives nullopt.
  template <class T, class Spec>
  bool requiredNullable(std::string_view key, std::optional<T>& out, const Spec& spec) {
    PathNode child{&at_, key};
    const Json* v = find(key);
    if (!v) {
      sink_.add(&child, "Required");
      return false;
    }
    return readNullable(*v, child, out, spec);
  }

  // Absent keeps the default already in `out`; null is a type error.
  template <class T, class Spec>
  bool withDefault(std::string_view key, T& out, const Spec& spec) {
    PathNode child{&at_, key};
    const Json* v = find(key);
    return !v || spec(*v, child, sink_, out);
  }

  // Absent or null give nullopt (default null).
  template <class T, class Spec>
  bool nullable(std::string_view key, std::optional<T>& out, const Spec& spec) {
    PathNode child{&at_, key};
    const Json* v = find(key);
    out.reset();
    return !v || readNullable(*v, child, out, spec);
  }

  // Absent stays absent; null is a type error.
  template <class T, class Spec>
  bool optional(std::string_view key, std::optional<T>& out, const Spec& spec) {
    PathNode child{&at_, key};
    const Json* v = find(key);
    out.reset();
    if (!v) return true;
    T value{};
    if (!spec(*v, child, sink_, value)) return false;
    out = std::move(value);
    return true;
  }

 private:
  template <class T, class Spec>
  bool readNullable(const Json& v, const PathNode& at, std::optional<T>& out, const Spec& spec) {
    out.reset();
    if (v.is_null()) return true;
    T value{};
    if (!spec(v, at, sink_, value)) return false;
    out = std::move(value);
    return true;
  }

  const Json* object_ = nullptr;
  const PathNode& at_;
  IssueSink& sink_;
};

template <class T>
bool Record<T>::operator()(const Json& v, const PathNode& at, IssueSink& sink, T& out) const {
  ObjectReader reader(v, at, sink);
  if (!reader.ok()) return false;
  std::size_t before = sink.count();
  read(reader, out);
  return sink.count() == before;
}

// Shared value specs.
inline constexpr Text kText{};
inline constexpr Text kText2{2};
inline constexpr Formatted kIso3{Format::kIso3};
inline constexpr Formatted kDate{Format::kDate};
inline constexpr Formatted kTimestamp{Format::kTimestamp};
inline constexpr Formatted kCurrency{Format::kCurrency};
inline constexpr Formatted kKeySlug{Format::kKeySlug};
inline constexpr Formatted kSourceId{Format::kSourceId};
inline constexpr Formatted kUrl{Format::kUrl};
inline constexpr Integer kPositiveInt{Bound::kPositive, std::nullopt, std::nullopt};
inline constexpr Integer kNonNegativeInt{Bound::kNonNegative, std::nullopt, std::nullopt};
inline constexpr Number kNonNegativeNumber{Bound::kNonNegative};
inline constexpr Number kPositiveNumber{Bound::kPositive};
inline constexpr Boolean kBool{};

void readMoney(ObjectReader& r, Money& out);
inline constexpr Record<Money> kMoney{readMoney};

}  // namespace korvane::rules::detail
