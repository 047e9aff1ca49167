// UTF-8 repair: invalid sequences become U+FFFD, as a text decoder in replacement mode does.
// Pure; thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace korvane {

bool isValidUtf8(std::string_view bytes);
std::string repairUtf8(std::string_view bytes);

}  // namespace korvane
