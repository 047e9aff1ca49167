// The `now` member of an RPC call, shared by the methods whose answer depends on the date, and the
// `--now` option of the command-line tools.
//
// Absent or null reads as the current instant; otherwise it must be a UTC time stamp (tests fix the
// evaluation instant with it). A pure function; thread-safe.
#pragma once

#include "base/dates.h"
#include "base/json.h"

namespace korvane {

// Error code "bad_params", message naming "now".
Result<Instant> nowParam(const Json& params);

// korvane-tool's `--now` value: a UTC time stamp, or a date YYYY-MM-DD read as its midnight UTC.
// Error code "bad_now", with a message for the command's standard error.
Result<Instant> nowArgument(std::string_view text);

}  // namespace korvane
