#include "host/assets.h"

#include <gtest/gtest.h>

#include "base/media_type.h"

namespace korvane::host {
namespace {

TEST(Assets, ServesTheEmbeddedInterface) {
  AssetResponse index = serveAsset("/");
  EXPECT_EQ(index.status, 200);
  EXPECT_NE(index.body.find("lang=\"vi\""), std::string::npos);
  EXPECT_EQ(serveAsset("/index.html?t=abc").body, index.body);
  AssetResponse script = serveAsset("/app.js");
  EXPECT_EQ(script.status, 200);
  EXPECT_EQ(script.mime, "text/javascript; charset=utf-8");
  EXPECT_FALSE(script.body.empty());
  EXPECT_EQ(serveAsset("/missing.js").status, 404);
}

TEST(Assets, RefusesDotDotInAnyForm) {
  for (const char* path : {"/../etc/passwd", "/a/../index.html", "..", "/..\\x", "/%2e%2e/x", "/%2E%2E/x"})
    EXPECT_EQ(serveAsset(path).status, 403) << path;
}

TEST(Assets, PolicyHasNoNetworkSourceForConnections) {
  std::string csp = contentSecurityPolicy("korvane://app");
  auto at = csp.find("connect-src");
  ASSERT_NE(at, std::string::npos);
  std::string connect = csp.substr(at, csp.find(';', at) - at);
  EXPECT_EQ(connect, "connect-src 'self' korvane://app blob: data:");
  EXPECT_NE(csp.find("script-src 'self' korvane://app 'wasm-unsafe-eval' blob:"), std::string::npos);
}

TEST(MediaType, ByLowerCasedExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"SCAN.JPG", "image/jpeg"}, {"a.jpeg", "image/jpeg"}, {"x.pdf", "application/pdf"},
      {"p.PNG", "image/png"},     {"w.webp", "image/webp"}, {"n.txt", "text/plain"},
      {"d.json", "application/json"}, {"i.heic", "image/heic"},
      {"noext", "application/octet-stream"}, {"f.docx", "application/octet-stream"},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(mediaTypeOf(name), type) << name;
}

}  // namespace
}  // namespace korvane::host
