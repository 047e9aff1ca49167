// gzip decompression (zlib) for embedded files and other packed data.
// Pure; thread-safe.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "base/result.h"

namespace korvane {

// Inflates one gzip member. Truncated or corrupt input, and output beyond max_size, are errors.
Result<std::string> gunzip(std::string_view packed,
                           std::size_t max_size = std::numeric_limits<std::size_t>::max());

}  // namespace korvane
