#include "base/base64.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(encodeBase64(plain), encoded);
    auto decoded = decodeBase64(encoded);
    ASSERT_TRUE(decoded.ok()) << encoded;
    EXPECT_EQ(*decoded, plain);
  }
}

TEST(Base64, BinaryRoundTrip) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  auto decoded = decodeBase64(encodeBase64(bytes));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(*decoded, bytes);
}

TEST(Base64, RejectsMalformed) {
  for (const char* text : {"Zg=", "Zg", "Z===", "=Zg=", "Zm9v\n", "Zm 9", "Zm9v*A==", "Zg==Zg==", "Zm=v"}) {
    EXPECT_FALSE(decodeBase64(text).ok()) << text;
  }
}

}  // namespace
}  // namespace korvane
