// Media type of a file by its name's extension (the lower-cased text after the last ".").
// Pure; thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace korvane {

std::string mediaTypeOf(std::string_view file_name);

}  // namespace korvane
