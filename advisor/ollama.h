// The local model service's availability test: which models a local Ollama server offers.
//
// The request goes through the program's HttpClient, so the allow-list decides which addresses
// can be asked at all (normally only the loopback service on port 11434); any other address
// simply fails the test. The result owns nothing beyond its names.
//
// Threading: testOllama() blocks for up to about kOllamaTestTimeout (twice at worst: once before
// the answer starts, once for a stalled body); call it off the core thread. It keeps no state
// and may run on several threads at once.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/http_client.h"

namespace korvane::advisor {

inline constexpr std::chrono::milliseconds kOllamaTestTimeout{3000};

// The base address with one trailing "/" removed, followed by "/api/tags".
std::string ollamaTagsUrl(std::string_view base_url);

// The `name` of every element of `models` (an empty list when the answer has no `models`), or
// nothing when the service cannot be reached, answers outside 200-299, is too slow, or sends
// something that is not a model list.
std::optional<std::vector<std::string>> testOllama(const host::HttpClient& http,
                                                   std::string_view base_url);

}  // namespace korvane::advisor
