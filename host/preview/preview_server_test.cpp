#include "host/preview/preview_server.h"

#include <gtest/gtest.h>

#include <thread>

#include <httplib.h>

#include "api/register.h"
#include "tests/temp_dir.h"

namespace korvane::host {
namespace {

class PreviewServerTest : public ::testing::Test {
 protected:
  PreviewServerTest()
      : services(fixedDataLocation(dir.path()), events), server(dispatcher, core, events, "tok123") {
    services.registerAll(dispatcher);
    thread = std::thread([this] { server.run(); });
    // Wait until the listener accepts.
    for (int i = 0; i < 200 && !client.Get("/", headers()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~PreviewServerTest() override {
    server.stop();
    thread.join();
  }

  httplib::Headers headers(std::string host = "", std::string token = "tok123") const {
    httplib::Headers h{{"Host", host.empty() ? "127.0.0.1:" + std::to_string(port) : host}};
    if (!token.empty()) h.emplace("X-Korvane-Token", token);
    return h;
  }

  testing::TempDir dir;
  api::EventHub events;
  api::Dispatcher dispatcher;
  api::CoreServices services;
  api::CoreThread core;
  PreviewServer server;
  int port = *server.bind(0);
  std::thread thread;
  httplib::Client client{"127.0.0.1", port};
};

const char* kCall = R"({"id":1,"method":"app_paths","params":{}})";

TEST_F(PreviewServerTest, RefusesCallsWithoutTheRightTokenOrHost) {
  const httplib::Headers refused[] = {
      headers("", ""),                                // no token
      headers("", "tok124"),                          // wrong token
      headers("", "tok12"),                           // prefix of the token
      headers("evil.example:" + std::to_string(port)),  // DNS rebinding
      headers("localhost:" + std::to_string(port)),
      headers("127.0.0.1:1"),
  };
  for (const auto& h : refused) {
    auto res = client.Post("/rpc", h, kCall, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    auto page = client.Get("/", h);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 403);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "vault"));  // nothing ran
}

TEST_F(PreviewServerTest, RoundTripWithTheToken) {
  auto res = client.Post("/rpc", headers(), kCall, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  auto answer = parseJson(res->body);
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ((*answer)["id"], 1);
  EXPECT_EQ((*answer)["result"]["vault_dir"], (dir.path() / "vault").string());
  auto bad = client.Post("/rpc", headers(), "{oops", "application/json");
  ASSERT_TRUE(bad);
  EXPECT_TRUE(parseJson(bad->body)->contains("error"));
}

TEST_F(PreviewServerTest, IndexWithTokenSetsTheCookieThatAssetsUse) {
  httplib::Headers host{{"Host", "127.0.0.1:" + std::to_string(port)}};
  auto index = client.Get("/?t=tok123", host);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_NE(index->get_header_value("Content-Security-Policy").find("connect-src 'self'"), std::string::npos);
  std::string cookie = index->get_header_value("Set-Cookie");
  ASSERT_FALSE(cookie.empty());
  host.emplace("Cookie", cookie.substr(0, cookie.find(';')));
  auto script = client.Get("/app.js", host);
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 200);
  auto traversal = client.Get("/../../etc/passwd", headers());
  ASSERT_TRUE(traversal);
  EXPECT_NE(traversal->status, 200);
}

TEST_F(PreviewServerTest, EventsReachServerSentEventSubscribers) {
  std::string received;
  httplib::Client sse("127.0.0.1", port);
  std::thread reader([&] {
    sse.Get("/events?t=tok123", {{"Host", "127.0.0.1:" + std::to_string(port)}},
            [&](const char* data, size_t n) {
              received.append(data, n);
              return received.find("\n\n") == std::string::npos;
            });
  });
  for (int i = 0; i < 400 && received.empty(); ++i) {
    events.publish(Json{{"event", "changes"}});
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  reader.join();
  EXPECT_EQ(received.substr(0, received.find("\n\n")), R"(data: {"event":"changes"})");
}

}  // namespace
}  // namespace korvane::host
