// The interface files embedded in the executable, and the rule for serving them.
//
// Files are stored gzip-compressed by the build (tools/embed_assets). serveAsset() is the one
// asset handler of every transport: it refuses any path with a ".." segment (403), answers 404
// for unknown files and inflates the rest. The content security policy is the window's: no
// network source in connect-src, so the interface can reach nothing but its own origin.
// Immutable data; thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/embedded.h"

namespace korvane::host {

// path: "index.html", "app.js", ... (no leading "/")
using EmbeddedAsset = ::korvane::EmbeddedFile;

extern const EmbeddedAsset kEmbeddedAssets[];
extern const std::size_t kEmbeddedAssetCount;

struct AssetResponse {
  int status = 200;  // 200, 403 or 404
  std::string mime;
  std::string body;
};

// `path` as requested ("/", "/index.html", "app.js?x"); "/" and "" mean the index page.
AssetResponse serveAsset(std::string_view path);

// `own_origin` is added beside 'self' for origins that CSP's 'self' may not cover (custom schemes).
std::string contentSecurityPolicy(std::string_view own_origin = {});

}  // namespace korvane::host
