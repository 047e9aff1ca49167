/*
 * Sends one prompt to a hosted model's messages endpoint through the injected HTTP client and
 * turns the reply into answer text or a typed error. ask checks the key, then builds the JSON body
 * and headers once and loops. A 2xx reply goes to readAnswer. A network or timeout failure, or a
 * 408, 409, 429 or 5xx status, is retried up to kClaudeRetries more times. Any other result ends
 * the call through statusError or the client's error text. Between tries it waits for the server's
 * retry-after or a doubling back-off, in slices that stop early on cancellation or client
 * shutdown.
 */
#include "advisor/claude.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <thread>

#include "advisor/ollama.h"
#include "base/text.h"

namespace korvane::advisor {
namespace {

using std::chrono::milliseconds;

// Output ceiling sent as max_tokens in every request body.
constexpr int kMaxTokens = 4000;
// Back-off before the second try; it doubles per attempt, giving 500, 1000 and 2000 ms after
// attempts 0, 1 and 2, unless the server names its own wait.
constexpr milliseconds kFirstBackoff{500};
// Waits are taken in slices so a cancelled call does not sit out a long retry-after.
constexpr milliseconds kWaitSlice{50};

// Statuses worth another try are timeout, conflict, rate limit and every server error; any other
// non-2xx code, such as 400, 403 or 404, ends the call at once.
bool transientStatus(int status) {
  return status == 408 || status == 409 || status == 429 || status >= 500;
}

bool transientFailure(const Error& error) {
  return error.code == "network" || error.code == "timeout";
}

// Case-insensitive lookup, but only the header's key is lowered, so name must be passed in lower
// case; the first matching header wins.
std::optional<std::string_view> header(const host::HttpResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (std::equal(key.begin(), key.end(), name.begin(), name.end(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        }))
      return value;
  }
  return std::nullopt;
}

// The wait the server asks for (`retry-after-ms`, else `retry-after` in seconds), capped; none
// when it asks for nothing usable (an HTTP date counts as nothing: the back-off serves).
std::optional<milliseconds> retryAfter(const host::HttpResponse& response) {
  // Accepts only a whole non-negative number text: "1.5" reads as 1.5, while "5s", "-1" or an HTTP
  // date read as nothing; !(value >= 0) also rejects NaN.
  auto read = [](std::string_view text) -> std::optional<double> {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !(value >= 0)) return std::nullopt;
    return value;
  };
  std::optional<double> ms;
  if (auto h = header(response, "retry-after-ms")) ms = read(*h);
  // Seconds are consulted only when the millisecond header is absent or unreadable, so
  // "retry-after: 2" alone gives 2000 ms.
  if (!ms)
    if (auto h = header(response, "retry-after"))
      if (auto seconds = read(*h)) ms = *seconds * 1000;
  if (!ms) return std::nullopt;
  // The cap is applied while still a double, so a huge value cannot overflow the integer count.
  if (*ms >= static_cast<double>(kMaxRetryAfter.count())) return kMaxRetryAfter;
  return milliseconds(static_cast<milliseconds::rep>(*ms));
}

// The key as it may be sent: surrounding white space (a paste's line break) dropped; anything
// that is not a visible ASCII character inside it would corrupt the request headers.
std::optional<std::string> sendableKey(std::string_view key) {
  std::string_view trimmed = trimSpace(key);
  // Rejects space, control bytes, DEL and every byte above 0x7e, so a key with an inner space or
  // any non-ASCII letter is refused rather than altered.
  if (std::any_of(trimmed.begin(), trimmed.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x21 || c == 0x7f ||
                                      static_cast<unsigned char>(c) > 0x7e; }))
    return std::nullopt;
  return std::string(trimmed);
}

Error statusError(int status) {
  // Only 401 and 429 get their own codes; any other status, e.g. 403, becomes http_status with the
  // number appended to the message.
  if (status == 401) return makeError("unauthorized", kClaudeBadKeyVi);
  if (status == 429) return makeError("rate_limited", kClaudeRateLimitedVi);
  return makeError("http_status", std::string(kClaudeErrorVi) + " " + std::to_string(status));
}

Result<std::string> readAnswer(const std::string& body) {
  auto parsed = parseJson(body);
  if (!parsed || !parsed->is_object()) return makeError("bad_json", kClaudeErrorVi);
  const Json& message = *parsed;
  auto stop = message.find("stop_reason");
  // A refusal stop reason is an error even when text blocks came with it.
  if (stop != message.end() && *stop == "refusal") return makeError("refusal", kClaudeRefusalVi);
  std::string text;
  auto content = message.find("content");
  if (content != message.end() && content->is_array()) {
    // Text blocks are joined in order, and other block kinds or malformed blocks are skipped, so a
    // reply with no text yields an empty string, not an error.
    for (const Json& block : *content) {
      if (!block.is_object() || block.value("type", Json()) != "text") continue;
      auto part = block.find("text");
      if (part != block.end() && part->is_string()) text += part->get_ref<const std::string&>();
    }
  }
  return std::string(trimSpace(text));
}

}  // namespace

Claude::Claude(const host::HttpClient& http, std::string base_url, Sleep sleep)
    : http_(http), base_url_(std::move(base_url)), sleep_(std::move(sleep)) {
  // The sleep is injectable so retries can be driven without real waiting; a null one falls back
  // to a real thread sleep.
  if (!sleep_) sleep_ = [](milliseconds wait) { std::this_thread::sleep_for(wait); };
}

Result<std::string> Claude::ask(std::string_view api_key, std::string_view cloud_model,
                                const PromptPair& prompt,
                                std::shared_ptr<host::CancelFlag> cancel) const {
  // An empty or all-space key is reported as missing, distinct from a key that has text but cannot
  // be sent.
  if (trimSpace(api_key).empty()) return makeError("no_key", kClaudeNoKeyVi);
  auto key = sendableKey(api_key);
  if (!key) return makeError("unauthorized", kClaudeBadKeyVi);

  Json body{{"model", cloud_model.empty() ? std::string_view(kDefaultCloudModel) : cloud_model},
            {"max_tokens", kMaxTokens},
            {"output_config", {{"effort", "medium"}}},
            {"fallbacks", "default"},
            {"system", prompt.system},
            {"messages", Json::array({Json{{"role", "user"}, {"content", prompt.user}}})}};
  host::HttpRequest request;
  std::string base = base_url_;
  if (!base.empty() && base.back() == '/') base.pop_back();
  request.url = base + "/v1/messages?beta=true";
  request.method = "POST";
  request.headers = {{"x-api-key", *key},
                     {"anthropic-version", "2023-06-01"},
                     {"anthropic-beta", "server-side-fallback-2026-07-01"},
                     {"content-type", "application/json"},
                     {"accept", "application/json"}};
  request.body = dumpJson(body);
  request.start_timeout = kModelTimeout;
  request.stall_timeout = kModelTimeout;
  request.max_body = kMaxModelAnswer;
  request.cancel = cancel;

  // At most kClaudeRetries + 1 fetches; the same request, body and cancel flag are reused on each.
  for (int attempt = 0;; ++attempt) {
    auto response = http_.fetch(request);
    bool retry = false;
    std::optional<milliseconds> asked;
    if (!response) {
      retry = transientFailure(response.error());
    } else if (response->status < 200 || response->status > 299) {
      retry = transientStatus(response->status);
      asked = retryAfter(*response);
    } else {
      return readAnswer(response->body);
    }
    // On the last allowed attempt a retryable failure is reported like a final one.
    if (!retry || attempt == kClaudeRetries) {
      if (response) return statusError(response->status);
      // Client errors (English, with the address) stay out of the note; their Vietnamese text
      // says enough.
      return makeError(response.error().code, std::string(kClaudeErrorVi) + ": " +
                                                  host::httpErrorVi(response.error()));
    }
    // A server-named wait replaces the back-off entirely, up to the cap in retryAfter.
    milliseconds wait = asked.value_or(kFirstBackoff * (1 << attempt));
    while (wait > milliseconds::zero()) {
      // Cancellation or shutdown only cuts the wait short; the loop still goes on to the next
      // fetch with the same request.
      if ((cancel && cancel->cancelled()) || http_.closing()) break;
      milliseconds slice = std::min(wait, kWaitSlice);
      sleep_(slice);
      wait -= slice;
    }
  }
}

}  // namespace korvane::advisor
