// The page around the offline pack's sections: document head, the embedded style sheet and the
// footer. No script and no outside resource, so the page works from a file without a network.
// Pure; thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace korvane::trips {

// `title` is raw text (escaped here); `body` is markup already escaped by the caller.
std::string packPage(std::string_view title, std::string_view body);

}  // namespace korvane::trips
