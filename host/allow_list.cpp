#include "host/allow_list.h"

#include <curl/curl.h>

#include <memory>

#ifndef KORVANE_UPDATE_BASE
#define KORVANE_UPDATE_BASE "https://updates.korvane.app"
#endif

namespace korvane::host {
namespace {

constexpr std::size_t kMaxUrlLength = 8192;

Error refused(std::string_view url, std::string_view why) {
  std::string shown(url.substr(0, 200));
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
  return makeError("not_allowed", "address not allowed: " + shown + " (" + std::string(why) + ")");
}

bool isHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Lower-case letters, digits and hyphens in non-empty labels; no leading or trailing dot.
bool isPlainHost(std::string_view host) {
  if (host.empty() || host.size() > 253 || host.front() == '.' || host.back() == '.') return false;
  for (std::size_t i = 0; i < host.size(); ++i) {
    if (!isHostChar(host[i])) return false;
    if (host[i] == '.' && host[i + 1] == '.') return false;
  }
  return true;
}

// Decimal 1..65535 without a leading zero; 0 when malformed.
int parsePort(std::string_view text) {
  if (text.empty() || text.size() > 5 || text.front() == '0') return 0;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + (c - '0');
  }
  return port <= 65535 ? port : 0;
}

struct CurluDeleter {
  void operator()(CURLU* h) const { curl_url_cleanup(h); }
};

std::string curlPart(CURLU* h, CURLUPart part, unsigned flags) {
  char* text = nullptr;
  if (curl_url_get(h, part, &text, flags) != CURLUE_OK || text == nullptr) return {};
  std::string out(text);
  curl_free(text);
  return out;
}

// curl must read the same origin from the text, or the connection could go elsewhere.
bool curlAgrees(std::string_view url, const Origin& origin) {
  std::unique_ptr<CURLU, CurluDeleter> h(curl_url());
  if (!h) return false;
  std::string text(url);
  if (curl_url_set(h.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
  if (!curlPart(h.get(), CURLUPART_USER, 0).empty()) return false;
  return curlPart(h.get(), CURLUPART_SCHEME, 0) == origin.scheme &&
         curlPart(h.get(), CURLUPART_HOST, 0) == origin.host &&
         curlPart(h.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT) == std::to_string(origin.port);
}

std::vector<Origin> standardOrigins() {
  std::vector<Origin> list = {
      {"http", "localhost", 11434},
      {"http", "127.0.0.1", 11434},
      {"https", "api.anthropic.com", 443},
  };
  auto update = parseOrigin(updateBaseUrl());
  if (update && update->scheme == "https") list.push_back(*update);
  return list;
}

}  // namespace

Result<Origin> parseOrigin(std::string_view url) {
  if (url.size() > kMaxUrlLength) return refused(url, "too long");
  for (char c : url) {
    auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f) return refused(url, "characters outside printable ASCII");
    if (c == '\\') return refused(url, "backslash");
  }
  Origin origin;
  if (url.starts_with("https://")) {
    origin = {"https", "", 443};
  } else if (url.starts_with("http://")) {
    origin = {"http", "", 80};
  } else {
    return refused(url, "scheme must be http:// or https:// in lower case");
  }
  std::string_view rest = url.substr(origin.scheme.size() + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) return refused(url, "user information");
  std::string_view host = authority;
  if (auto colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    origin.port = parsePort(authority.substr(colon + 1));
    if (origin.port == 0) return refused(url, "malformed port");
  }
  if (!isPlainHost(host)) return refused(url, "host must be lower-case letters, digits, dots");
  origin.host = std::string(host);
  if (!curlAgrees(url, origin)) return refused(url, "ambiguous address");
  return origin;
}

std::string updateBaseUrl() {
  return KORVANE_UPDATE_BASE;
}

std::string packBaseUrl() {
  return updateBaseUrl() + "/packs";
}

AllowList AllowList::standard() {
  return AllowList(standardOrigins());
}

AllowList AllowList::standardWith(std::vector<Origin> extra) {
  std::vector<Origin> list = standardOrigins();
  list.insert(list.end(), extra.begin(), extra.end());
  return AllowList(std::move(list));
}

Status AllowList::check(std::string_view url) const {
  auto origin = parseOrigin(url);
  if (!origin) return origin.error();
  for (const Origin& allowed : origins_)
    if (allowed == *origin) return {};
  return refused(url, "not on the allow-list");
}

}  // namespace korvane::host
