// Standard Base64 (RFC 4648, with padding) for bytes that travel inside JSON.
//
// decodeBase64 is strict: only the standard alphabet, correct padding, no white space; anything
// else is an error, so a corrupted payload is refused rather than silently shortened. Pure.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace korvane {

// Bytes are carried in std::string (any byte value, including NUL).
std::string encodeBase64(std::string_view bytes);
Result<std::string> decodeBase64(std::string_view text);

}  // namespace korvane
