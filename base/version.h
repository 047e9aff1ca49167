// Product identity compiled into every executable.
#pragma once

namespace korvane {

inline constexpr const char* kProductName = "Korvane";
inline constexpr const char* kProductVersion = "0.1.0";

}  // namespace korvane
