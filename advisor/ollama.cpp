/*
 * Talks to a local model service over HTTP through the program's HttpClient. testOllama fetches
 * the tags list and keeps each model's non-empty name. askOllama posts one non-streamed chat
 * request with a system and a user message and returns the message content. Both build their
 * address from the base URL and set a fixed timeout and a cap on the response body. Replies that
 * cannot be parsed mean no list for the test and an error for the chat; well-formed JSON of
 * another shape gives an empty result.
 */
#include "advisor/ollama.h"

namespace korvane::advisor {
namespace {

// A model list is a few kilobytes; anything near this is not one.
constexpr std::size_t kMaxTagsBody = 4u * 1024u * 1024u;

}  // namespace

// Only one trailing slash is dropped, so a base ending in "//" still gives a doubled slash before
// "api/tags".
std::string ollamaTagsUrl(std::string_view base_url) {
  std::string url(base_url);
  if (!url.empty() && url.back() == '/') url.pop_back();
  return url + "/api/tags";
}

std::optional<std::vector<std::string>> testOllama(const host::HttpClient& http,
                                                   std::string_view base_url) {
  host::HttpRequest request;
  request.url = ollamaTagsUrl(base_url);
  request.headers = {{"Accept", "application/json"}};
  request.start_timeout = kOllamaTestTimeout;
  request.stall_timeout = kOllamaTestTimeout;
  request.max_body = kMaxTagsBody;
  auto response = http.fetch(request);
  // Failure to connect, a timeout, a body over the cap and any status outside 200-299 all report
  // the service as unavailable.
  if (!response || response->status < 200 || response->status > 299) return std::nullopt;

  auto parsed = parseJson(response->body);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const Json& answer = *parsed;
  std::vector<std::string> names;
  auto models = answer.find("models");
  // A reachable service without a `models` key, or with a null one, reports no models rather than
  // being unavailable.
  if (models == answer.end() || models->is_null()) return names;
  if (!models->is_array()) return std::nullopt;
  for (const Json& model : *models) {
    // An entry without a usable name cannot be chosen; the others still can.
    if (!model.is_object()) continue;
    auto name = model.find("name");
    if (name != model.end() && name->is_string() && !name->get<std::string>().empty())
      names.push_back(name->get<std::string>());
  }
  return names;
}

std::string ollamaChatUrl(std::string_view base_url) {
  std::string url(base_url);
  if (!url.empty() && url.back() == '/') url.pop_back();
  return url + "/api/chat";
}

Result<std::string> askOllama(const host::HttpClient& http, std::string_view base_url,
                              std::string_view model, const PromptPair& prompt,
                              std::shared_ptr<host::CancelFlag> cancel) {
  // stream false asks for one complete JSON body rather than a series of chunks; the low
  // temperature of 0.2 makes answers vary less between runs.
  Json body{{"model", model},
            {"stream", false},
            {"options", {{"temperature", 0.2}}},
            {"messages",
             Json::array({Json{{"role", "system"}, {"content", prompt.system}},
                          Json{{"role", "user"}, {"content", prompt.user}}})}};
  host::HttpRequest request;
  request.url = ollamaChatUrl(base_url);
  request.method = "POST";
  request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
  request.body = dumpJson(body);
  request.start_timeout = kModelTimeout;
  request.stall_timeout = kModelTimeout;
  request.max_body = kMaxModelAnswer;
  request.cancel = std::move(cancel);
  auto response = http.fetch(request);
  // A transport failure keeps the client's error code, with the Vietnamese text from httpErrorVi
  // as its message.
  if (!response) return makeError(response.error().code, host::httpErrorVi(response.error()));
  if (response->status < 200 || response->status > 299)
    return makeError("http_status", "Ollama HTTP " + std::to_string(response->status));

  auto parsed = parseJson(response->body);
  if (!parsed) return makeError("bad_json", "Ollama trả về dữ liệu không đọc được.");
  const Json& answer = *parsed;
  // Valid JSON in any other shape is a successful empty answer, not an error.
  if (!answer.is_object()) return std::string();
  auto message = answer.find("message");
  if (message == answer.end() || !message->is_object()) return std::string();
  auto content = message->find("content");
  if (content == message->end() || !content->is_string()) return std::string();
  return content->get<std::string>();
}

}  // namespace korvane::advisor
