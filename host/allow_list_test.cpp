#include "host/allow_list.h"

#include <gtest/gtest.h>

namespace korvane::host {
namespace {

TEST(AllowListTest, AcceptsOnlyTheListedOriginsInTheirPlainSpelling) {
  const AllowList list = AllowList::standard();
  const std::string update = updateBaseUrl();
  const char* accepted[] = {
      "http://localhost:11434",
      "http://localhost:11434/api/chat",
      "http://127.0.0.1:11434/api/tags?x=1#frag",
      "https://api.anthropic.com/v1/messages",
      "https://api.anthropic.com:443/v1/messages",
      "https://api.anthropic.com",
  };
  for (const char* url : accepted) EXPECT_TRUE(list.check(url).ok()) << url;
  EXPECT_TRUE(list.check(update + "/desktop/linux-x86_64/latest.json").ok());
  EXPECT_TRUE(list.check(packBaseUrl() + "/latest.json").ok());

  const std::string refused[] = {
      "http://localhost:11435/",                  // other port
      "http://localhost/api/tags",                // default port 80
      "https://localhost:11434/",                 // other scheme
      "http://localhost:011434/",                 // leading zero
      "http://localhost:11434@evil.example/",     // user-info trick
      "http://user@localhost:11434/",             // user-info
      "https://api.anthropic.com@evil.example/",  //
      "https://evil.example/?https://api.anthropic.com",
      "https://api.anthropic.com.evil.example/",    // suffix
      "https://api.anthropic.com./v1",              // trailing dot
      "https://API.ANTHROPIC.COM/v1",               // upper case
      "HTTPS://api.anthropic.com/v1",               // upper-case scheme
      "http://LOCALHOST:11434/",                    //
      "http://api.anthropic.com/v1",                // plain http to the cloud API
      "http://127.1:11434/",                        // other spellings of loopback
      "http://2130706433:11434/",                   //
      "http://0x7f.0.0.1:11434/",                   //
      "http://[::1]:11434/",                        // IPv6 literal
      "http://127.0.0.2:11434/",                    //
      "https://xn--pi-anthropic-zzb.com/",          // punycode look-alike
      "https://api.anthrоpic.com/",                 // Cyrillic o
      "https:\\\\api.anthropic.com\\v1",            // backslashes
      "https://api.anthropic.com\\@evil.example/",  //
      "api.anthropic.com/v1",                       // missing scheme
      "//api.anthropic.com/v1",                     //
      "https:/api.anthropic.com/v1",                //
      "https://api.anthropic.com /v1",              // white space
      "https://api.anthropic.com%2e/v1",            // percent-encoded host
      "ftp://api.anthropic.com/",                   // other protocol
      "file:///etc/passwd",                         //
      "https://:443/",                              // no host
      "https://api.anthropic.com:99999/",           // port out of range
      "",                                           //
  };
  for (const std::string& url : refused) {
    Status status = list.check(url);
    ASSERT_FALSE(status.ok()) << url;
    EXPECT_EQ(status.error().code, "not_allowed") << url;
    EXPECT_TRUE(status.error().message.starts_with("address not allowed: ")) << url;
  }
}

TEST(AllowListTest, TheBuildsUpdateBaseIsAnHttpsOriginOnTheList) {
  auto origin = parseOrigin(updateBaseUrl());
  ASSERT_TRUE(origin.ok()) << origin.error().message;
  EXPECT_EQ(origin->scheme, "https");
  EXPECT_FALSE(updateBaseUrl().ends_with("/"));
  EXPECT_EQ(packBaseUrl(), updateBaseUrl() + "/packs");
}

TEST(AllowListTest, ATestServerIsAllowedOnlyWhereItWasAdded) {
  const AllowList list = AllowList::standardWith({{"http", "127.0.0.1", 45678}});
  EXPECT_TRUE(list.check("http://127.0.0.1:45678/packs/latest.json").ok());
  EXPECT_FALSE(list.check("http://127.0.0.1:45679/").ok());
  EXPECT_FALSE(AllowList::standard().check("http://127.0.0.1:45678/").ok());
}

}  // namespace
}  // namespace korvane::host
