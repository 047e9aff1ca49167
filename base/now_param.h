// The `now` member of an RPC call, shared by the methods whose answer depends on the date.
//
// Absent or null reads as the current instant; otherwise it must be a UTC time stamp (tests fix the
// evaluation instant with it). A pure function; thread-safe.
#pragma once

#include "base/dates.h"
#include "base/json.h"

namespace korvane {

// Error code "bad_params", message naming "now".
Result<Instant> nowParam(const Json& params);

}  // namespace korvane
