// The local model service: its availability test (which models a local Ollama server offers)
// and the chat call that asks the chosen model one question.
//
// The requests go through the program's HttpClient, so the allow-list decides which addresses
// can be asked at all (normally only the loopback service on port 11434); any other address
// simply fails the test. The result owns nothing beyond its names.
//
// Threading: testOllama() blocks for up to about kOllamaTestTimeout (twice at worst: once before
// the answer starts, once for a stalled body) and askOllama() for up to about kModelTimeout the
// same way; call both off the core thread (Executor::offload). They keep no state and may run on
// several threads at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "advisor/prompt.h"
#include "base/result.h"
#include "host/http_client.h"

namespace korvane::advisor {

inline constexpr std::chrono::milliseconds kOllamaTestTimeout{3000};
// How long either model back-end waits for one answer.
inline constexpr std::chrono::milliseconds kModelTimeout{120000};
// A model answer is a few kilobytes of text; a larger body is refused rather than read.
inline constexpr std::size_t kMaxModelAnswer = 1024u * 1024u;

// The base address with one trailing "/" removed, followed by "/api/tags".
std::string ollamaTagsUrl(std::string_view base_url);

// The `name` of every element of `models` (an empty list when the answer has no `models`), or
// nothing when the service cannot be reached, answers outside 200-299, is too slow, or sends
// something that is not a model list.
std::optional<std::vector<std::string>> testOllama(const host::HttpClient& http,
                                                   std::string_view base_url);

// The base address with one trailing "/" removed, followed by "/api/chat".
std::string ollamaChatUrl(std::string_view base_url);

// Asks `model` at the service `base_url` (the `ollama_url` setting) for one complete, non-streamed
// answer to the prompt pair. The answer is the response's message content, or "" when it has
// none. Errors carry the Vietnamese text the advisor shows in its fallback note: "Ollama HTTP
// <status>" for a status outside 200-299, otherwise the HTTP client's failure (host::httpErrorVi),
// the client's error code kept. `cancel` may end the wait from another thread.
Result<std::string> askOllama(const host::HttpClient& http, std::string_view base_url,
                              std::string_view model, const PromptPair& prompt,
                              std::shared_ptr<host::CancelFlag> cancel = nullptr);

}  // namespace korvane::advisor
