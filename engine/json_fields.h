// Small encoders for optional fields of engine results: absent values become JSON null.
// Header-only; pure.
#pragma once

#include <optional>

#include "base/json.h"
#include "rules/adapter_json.h"

namespace korvane::engine {

template <class T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json();
}

// Enumerations are written as their vocabulary text.
template <class E>
Json enumOrNull(const std::optional<E>& value) {
  return value ? Json(rules::toText(*value)) : Json();
}

}  // namespace korvane::engine
