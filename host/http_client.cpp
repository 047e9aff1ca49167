#include "host/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <optional>

#include "base/version.h"

namespace korvane::host {
namespace {

using Clock = std::chrono::steady_clock;

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

enum class Abort { none, cancelled, timeout, stalled, too_large };

// What one hop collects while curl runs; the callbacks below write into it.
struct Transfer {
  const HttpRequest* request = nullptr;
  const CancelFlag* closing = nullptr;
  CURL* easy = nullptr;
  Clock::time_point begun = Clock::now();
  Clock::time_point last_byte = begun;
  curl_off_t last_dlnow = 0;
  bool started = false;  // status and headers of a final (non-1xx) response are in
  bool redirect = false;
  bool announced = false;  // on_started has been called
  Abort abort = Abort::none;
  int status = 0;
  std::vector<Header> headers;
  std::string body;
};

std::string trim(std::string_view text) {
  std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(begin, end - begin + 1));
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    t.headers.clear();
  } else if (line == "\r\n" || line == "\n") {
    long code = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 200) {
      t.started = true;
      t.status = static_cast<int>(code);
      t.redirect = code >= 300 && code < 400;
      t.last_byte = Clock::now();
    }
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    t.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
  }
  return size * count;
}

void announceStart(Transfer& t) {
  if (t.announced || t.redirect) return;
  t.announced = true;
  if (!t.request->on_started) return;
  curl_off_t length = -1;
  curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  t.request->on_started(length > 0 ? static_cast<std::uint64_t>(length) : 0);
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  size_t n = size * count;
  if (t.body.size() + n > t.request->max_body) {
    t.abort = Abort::too_large;
    return 0;
  }
  if (t.redirect) return n;  // a redirect's body is not the answer
  announceStart(t);
  t.body.append(data, n);
  if (t.request->on_progress) t.request->on_progress(n);
  return n;
}

int onTick(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  auto now = Clock::now();
  if ((t.request->cancel && t.request->cancel->cancelled()) || t.closing->cancelled()) {
    t.abort = Abort::cancelled;
  } else if (!t.started) {
    if (now - t.begun > t.request->start_timeout) t.abort = Abort::timeout;
  } else if (dlnow != t.last_dlnow) {
    t.last_dlnow = dlnow;
    t.last_byte = now;
  } else if (now - t.last_byte > t.request->stall_timeout) {
    t.abort = Abort::stalled;
  }
  return t.abort == Abort::none ? 0 : 1;
}

long millis(std::chrono::milliseconds d) {
  return static_cast<long>(std::max<std::chrono::milliseconds::rep>(d.count(), 1));
}

Error transferError(const Transfer& t, CURLcode code, const char* detail, const std::string& url) {
  const HttpRequest& r = *t.request;
  switch (t.abort) {
    case Abort::cancelled:
      return makeError("cancelled", curl_easy_strerror(CURLE_ABORTED_BY_CALLBACK));
    case Abort::timeout:
      return makeError("timeout", "no response from " + url + " within " +
                                      std::to_string(r.start_timeout.count()) + " ms");
    case Abort::stalled:
      return makeError("timeout", "transfer from " + url + " stalled for " +
                                      std::to_string(r.stall_timeout.count()) + " ms");
    case Abort::too_large:
      return makeError("too_large",
                       "response body larger than " + std::to_string(r.max_body) + " bytes");
    case Abort::none:
      break;
  }
  if (code == CURLE_FILESIZE_EXCEEDED)
    return makeError("too_large",
                     "response body larger than " + std::to_string(r.max_body) + " bytes");
  if (code == CURLE_OPERATION_TIMEDOUT)
    return makeError("timeout", "no response from " + url + " within " +
                                    std::to_string(r.start_timeout.count()) + " ms");
  std::string message = detail && *detail ? detail : curl_easy_strerror(code);
  return makeError("network", message + " (" + url + ")");
}

struct Hop {
  std::string url;
  std::string method;
  std::string body;
  std::vector<Header> headers;
};

// One request without following redirects. `next` receives the redirect target, if any.
Result<HttpResponse> performHop(const HttpRequest& request, const CancelFlag& closing,
                                const Hop& hop, std::optional<std::string>& next) {
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return makeError("network", "cannot start an HTTP transfer");
  CURL* h = easy.get();
  Transfer t;
  t.request = &request;
  t.closing = &closing;
  t.easy = h;
  char detail[CURL_ERROR_SIZE] = {0};

  std::unique_ptr<curl_slist, ListDeleter> list;
  for (const auto& [name, value] : hop.headers) {
    curl_slist* grown = curl_slist_append(list.get(), (name + ": " + value).c_str());
    if (!grown) return makeError("network", "out of memory");
    list.release();
    list.reset(grown);
  }
  std::string agent = std::string(kProductName) + "/" + kProductVersion;
  curl_easy_setopt(h, CURLOPT_URL, hop.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_PROXY, "");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, list.get());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, millis(request.start_timeout));
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body));
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onTick);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  if (hop.method == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, hop.body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body.size()));
  }

  CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK || t.abort != Abort::none) return transferError(t, code, detail, hop.url);
  if (t.redirect) {
    char* location = nullptr;
    curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
    if (location) next = std::string(location);
    if (next) return HttpResponse{t.status, hop.url, std::move(t.headers), {}};
  }
  t.redirect = false;
  announceStart(t);
  return HttpResponse{t.status, hop.url, std::move(t.headers), std::move(t.body)};
}

// The headers that may follow a redirect to another origin.
std::vector<Header> headersForOtherOrigin(const std::vector<Header>& headers) {
  std::vector<Header> kept;
  for (const auto& header : headers) {
    std::string name = header.first;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "accept") kept.push_back(header);
  }
  return kept;
}

}  // namespace

HttpClient::HttpClient(AllowList allow_list) : allow_list_(std::move(allow_list)) {
  initCurlOnce();
}

Result<HttpResponse> HttpClient::fetch(const HttpRequest& request) const {
  if ((request.cancel && request.cancel->cancelled()) || closing_->cancelled())
    return makeError("cancelled", "Request cancelled");
  if (request.method != "GET" && request.method != "POST")
    return makeError("network", "unsupported method " + request.method);
  Hop hop{request.url, request.method, request.body, request.headers};
  for (int hops = 0;; ++hops) {
    if (Status allowed = allow_list_.check(hop.url); !allowed) return allowed.error();
    std::optional<std::string> next;
    auto response = performHop(request, *closing_, hop, next);
    if (!response || !next) return response;
    if (hops == kMaxRedirects) return makeError("network", "too many redirects (" + hop.url + ")");
    // Re-check before the next connection; a foreign origin never sees the caller's headers.
    if (Status allowed = allow_list_.check(*next); !allowed) return allowed.error();
    if (*parseOrigin(*next) != *parseOrigin(hop.url))
      hop.headers = headersForOtherOrigin(hop.headers);
    if (response->status == 301 || response->status == 302 || response->status == 303) {
      hop.method = "GET";
      hop.body.clear();
    }
    hop.url = std::move(*next);
  }
}

Result<Json> HttpClient::fetchJson(const std::string& url, std::chrono::milliseconds start_timeout,
                                   std::shared_ptr<CancelFlag> cancel) const {
  HttpRequest request;
  request.url = url;
  request.headers = {{"Accept", "application/json"}};
  request.start_timeout = start_timeout;
  request.cancel = std::move(cancel);
  auto response = fetch(request);
  if (!response) return response.error();
  if (response->status < 200 || response->status > 299)
    return makeError("http_status", "HTTP " + std::to_string(response->status));
  auto json = parseJson(response->body);
  if (!json) return makeError("bad_json", json.error().message);
  return json;
}

std::string httpErrorVi(const Error& error) {
  if (error.code == "not_allowed") return "địa chỉ không nằm trong danh sách được phép";
  if (error.code == "timeout") return "máy chủ không trả lời kịp";
  if (error.code == "cancelled") return "đã hủy";
  if (error.code == "too_large") return "dữ liệu tải về quá lớn";
  if (error.code == "network") return "lỗi mạng";
  return error.message;  // "HTTP <status>", the JSON parser's message
}

}  // namespace korvane::host
