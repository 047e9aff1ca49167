// Row stamps and record ids of the workspace.
//
// Stamps are ISO 8601 texts in UTC with milliseconds ("2026-10-08T09:15:00.123Z"), so comparing
// them as text orders them in time. stampNow() never hands out the same or an earlier stamp
// twice in one process: records stored within one millisecond still list newest first (at the
// cost of running up to a few milliseconds ahead of the clock during a burst of writes).
// Ids are random version-4 UUIDs (36 characters, lower-case hex). Thread-safe.
#pragma once

#include <string>

#include "base/result.h"

namespace korvane::store {

// The current time as a stamp, strictly later than every stamp this process handed out before.
std::string stampNow();

// A new random version-4 UUID; fails only when the system's random source does.
Result<std::string> newRecordId();

}  // namespace korvane::store
