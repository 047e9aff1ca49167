#include "host/assets.h"

#include "base/gzip.h"

namespace korvane::host {
namespace {

bool hasDotDotSegment(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

AssetResponse serveAsset(std::string_view path) {
  if (auto cut = path.find_first_of("?#"); cut != std::string_view::npos) path = path.substr(0, cut);
  // Encoded dots are refused as well: a decoder further along must not turn them into "..".
  if (hasDotDotSegment(path) || path.find("%2e") != std::string_view::npos ||
      path.find("%2E") != std::string_view::npos)
    return {403, "text/plain; charset=utf-8", "forbidden"};
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) path = "index.html";
  for (std::size_t i = 0; i < kEmbeddedAssetCount; ++i) {
    const EmbeddedAsset& asset = kEmbeddedAssets[i];
    if (path != asset.path) continue;
    auto body = gunzip(asset.gzip);
    if (!body) return {500, "text/plain; charset=utf-8", "corrupt asset"};
    return {200, asset.mime, std::move(*body)};
  }
  return {404, "text/plain; charset=utf-8", "not found"};
}

std::string contentSecurityPolicy(std::string_view own_origin) {
  std::string self = "'self'";
  if (!own_origin.empty()) self.append(" ").append(own_origin);
  const std::pair<const char*, const char*> directives[] = {
      {"default-src", ""},
      {"img-src", " data: blob:"},
      {"style-src", " 'unsafe-inline'"},
      {"font-src", " data:"},
      {"script-src", " 'wasm-unsafe-eval' blob:"},
      {"worker-src", " blob:"},
      {"connect-src", " blob: data:"},
  };
  std::string policy;
  for (const auto& [name, extra] : directives) {
    if (!policy.empty()) policy.append("; ");
    policy.append(name).append(" ").append(self).append(extra);
  }
  return policy;
}

}  // namespace korvane::host
