// HttpClient: the one client for every outbound request of the program (libcurl).
//
// Every address is checked against the AllowList before connecting, and again for every
// redirect: redirects are followed here, hop by hop (at most 5), never by curl itself. A redirect
// to another origin drops the caller's headers except Accept, so a key meant for one server never
// reaches another. Proxies from the environment are not used: the allow-list names the servers
// the program talks to, not a middle-man.
//
// Limits: `start_timeout` runs until the response has started (status and headers received;
// 20 s by default) and then stops counting, so a long download is not cut off; a transfer that
// stalls (no byte for `stall_timeout`) ends with an error; the body is capped at `max_body`
// bytes. A request can be cancelled from any thread through its CancelFlag.
//
// Errors are Result errors with English messages (for logs) and these codes: "not_allowed",
// "timeout", "cancelled", "too_large", "network", and, from fetchJson only, "http_status"
// ("HTTP <status>") and "bad_json" (the parser's message). httpErrorVi() gives the Vietnamese
// text for the user. Any status, 4xx and 5xx included, is a response for fetch().
//
// Threading: fetch() blocks; call it off the core thread (Executor::offload). The client may
// serve several threads at once; cancelAll() (any thread, e.g. at shutdown) ends every request
// in flight and refuses later ones.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "host/allow_list.h"

namespace korvane::host {

inline constexpr std::size_t kDefaultMaxBody = 64u * 1024u * 1024u;
inline constexpr std::chrono::milliseconds kDefaultStartTimeout{20000};
inline constexpr std::chrono::milliseconds kDefaultStallTimeout{60000};
inline constexpr int kMaxRedirects = 5;

// Set from any thread to stop a request; a request checks it before starting and while running.
class CancelFlag {
 public:
  void cancel() { cancelled_.store(true); }
  bool cancelled() const { return cancelled_.load(); }

 private:
  std::atomic<bool> cancelled_{false};
};

using Header = std::pair<std::string, std::string>;

struct HttpRequest {
  std::string url;
  std::string method = "GET";  // GET or POST
  std::vector<Header> headers;
  std::string body;  // sent with POST
  std::chrono::milliseconds start_timeout = kDefaultStartTimeout;
  std::chrono::milliseconds stall_timeout = kDefaultStallTimeout;
  std::size_t max_body = kDefaultMaxBody;
  std::shared_ptr<CancelFlag> cancel;
  // Called on the requesting thread: once the final response has started, with the announced
  // body length (0 when unknown), then with the length of every received piece of the body.
  std::function<void(std::uint64_t content_length)> on_started;
  std::function<void(std::size_t chunk_length)> on_progress;
};

struct HttpResponse {
  int status = 0;
  std::string url;  // after redirects
  std::vector<Header> headers;
  std::string body;
};

class HttpClient {
 public:
  explicit HttpClient(AllowList allow_list = AllowList::standard());

  Result<HttpResponse> fetch(const HttpRequest& request) const;
  // GET with "Accept: application/json"; non-2xx is "HTTP <status>"; the body must be JSON.
  Result<Json> fetchJson(const std::string& url,
                         std::chrono::milliseconds start_timeout = kDefaultStartTimeout,
                         std::shared_ptr<CancelFlag> cancel = nullptr) const;

  void cancelAll() const { closing_->cancel(); }
  // True once cancelAll() was called: callers waiting between requests stop waiting.
  bool closing() const { return closing_->cancelled(); }

  const AllowList& allowList() const { return allow_list_; }

 private:
  AllowList allow_list_;
  std::shared_ptr<CancelFlag> closing_ = std::make_shared<CancelFlag>();
};

// The Vietnamese text for a failed request, for messages the user reads.
std::string httpErrorVi(const Error& error);

}  // namespace korvane::host
