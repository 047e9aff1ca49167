// JSON form of the typed adapter model: the validated document with every default filled, unknown
// members gone and members in the format's order. Validating this output again yields the same
// adapter. Nullable members appear as null; optional members appear only when present. Whole
// numbers stored as doubles (amounts) are written as integers. Pure; thread-safe.
#pragma once

#include "base/json.h"
#include "rules/adapter.h"

namespace korvane::rules {

Json toJson(const Adapter& adapter);
Json toJson(const Rule& rule);
Json toJson(const SourceRecord& source);
Json toJson(const Condition& condition);
Json toJson(const Money& money);

}  // namespace korvane::rules
