#include "host/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "tests/loopback_server.h"

namespace korvane::host {
namespace {

using namespace std::chrono_literals;

class HttpClientTest : public ::testing::Test {
 protected:
  HttpClientTest() {
    auto& s = server.server;
    s.Get("/json", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"data_version":"2026.11.1"})", "application/json");
    });
    s.Get("/text", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>not json</html>", "text/html");
    });
    s.Get("/error", [](const httplib::Request&, httplib::Response& res) {
      res.status = 503;
      res.set_content(R"({"error":"busy"})", "application/json");
    });
    s.Get("/sleep", [this](const httplib::Request&, httplib::Response& res) {
      for (int i = 0; i < 300 && !finishing; ++i) std::this_thread::sleep_for(10ms);
      res.set_content("{}", "application/json");
    });
    s.Get("/slow-body", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
        for (const char* piece : {"{\"a\":", "[1,", "2]}"}) {
          std::this_thread::sleep_for(300ms);
          sink.write(piece, std::strlen(piece));
        }
        sink.done();
        return true;
      });
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(2 << 20, 'x'), "application/octet-stream");
    });
    s.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream",
                                       [](size_t offset, httplib::DataSink& sink) {
                                         std::string piece(64 << 10, 'y');
                                         sink.write(piece.data(), piece.size());
                                         if (offset + piece.size() >= (2u << 20)) sink.done();
                                         return true;
                                       });
    });
    s.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(1000, "application/json",
                               [](size_t, size_t, httplib::DataSink& sink) {
                                 sink.write("{\"a\":1", 6);
                                 return false;  // the connection closes early
                               });
    });
    s.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
      Json seen{{"api_key", req.has_header("X-Api-Key")},
                {"accept", req.get_header_value("Accept")}};
      res.set_content(dumpJson(seen), "application/json");
    });
    s.Get("/to-json",
          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/json"); });
    s.Get("/to-foreign", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("https://evil.example/latest.json");
    });
    s.Get("/loop",
          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    s.Get("/to-second", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect(second.url("/headers"));
    });
    s.Get("/to-unlisted", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect(unlisted.url("/json"));
    });
    second.server.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
      Json seen{{"api_key", req.has_header("X-Api-Key")},
                {"accept", req.get_header_value("Accept")}};
      res.set_content(dumpJson(seen), "application/json");
    });
    unlisted.server.Get("/json", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{}", "application/json");
    });
    server.start();
    second.start();
    unlisted.start();
  }
  ~HttpClientTest() override { finishing = true; }

  HttpClient client() const {
    return HttpClient(AllowList::standardWith({server.origin(), second.origin()}));
  }

  std::atomic<bool> finishing{false};
  testing::LoopbackServer server, second, unlisted;
};

TEST_F(HttpClientTest, FetchJsonReadsTheBodyAndReportsStatusAndParserErrors) {
  auto ok = client().fetchJson(server.url("/json"));
  ASSERT_TRUE(ok.ok()) << ok.error().message;
  EXPECT_EQ((*ok)["data_version"], "2026.11.1");

  auto status = client().fetchJson(server.url("/error"));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().code, "http_status");
  EXPECT_EQ(status.error().message, "HTTP 503");

  auto text = client().fetchJson(server.url("/text"));
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error().code, "bad_json");
  EXPECT_FALSE(text.error().message.empty());

  // fetch() itself hands every status to the caller.
  HttpRequest request;
  request.url = server.url("/error");
  auto raw = client().fetch(request);
  ASSERT_TRUE(raw.ok());
  EXPECT_EQ(raw->status, 503);
  EXPECT_EQ(raw->body, R"({"error":"busy"})");
}

TEST_F(HttpClientTest, RefusesAnAddressOffTheListWithoutConnecting) {
  auto refused = client().fetchJson(unlisted.url("/json"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, "not_allowed");
  EXPECT_EQ(unlisted.hits, 0);
}

TEST_F(HttpClientTest, ChecksEveryRedirectAgainstTheList) {
  auto same = client().fetchJson(server.url("/to-json"));
  ASSERT_TRUE(same.ok()) << same.error().message;
  EXPECT_EQ((*same)["data_version"], "2026.11.1");

  for (const char* path : {"/to-foreign", "/to-unlisted"}) {
    auto refused = client().fetchJson(server.url(path));
    ASSERT_FALSE(refused.ok()) << path;
    EXPECT_EQ(refused.error().code, "not_allowed") << path;
  }
  EXPECT_EQ(unlisted.hits, 0);

  auto loop = client().fetchJson(server.url("/loop"));
  ASSERT_FALSE(loop.ok());
  EXPECT_NE(loop.error().message.find("too many redirects"), std::string::npos);
}

TEST_F(HttpClientTest, ARedirectToAnotherOriginKeepsOnlyTheAcceptHeader) {
  HttpRequest request;
  request.headers = {{"Accept", "application/json"}, {"X-Api-Key", "secret"}};
  request.url = server.url("/headers");
  auto direct = client().fetch(request);
  ASSERT_TRUE(direct.ok());
  EXPECT_EQ(parseJson(direct->body).value()["api_key"], true);

  request.url = server.url("/to-second");
  auto moved = client().fetch(request);
  ASSERT_TRUE(moved.ok()) << moved.error().message;
  Json seen = parseJson(moved->body).value();
  EXPECT_EQ(seen["api_key"], false);
  EXPECT_EQ(seen["accept"], "application/json");
  EXPECT_EQ(moved->url, second.url("/headers"));
}

TEST_F(HttpClientTest, TheStartTimeoutEndsASilentServerButNotASlowBody) {
  auto begun = std::chrono::steady_clock::now();
  auto silent = client().fetchJson(server.url("/sleep"), 200ms);
  ASSERT_FALSE(silent.ok());
  EXPECT_EQ(silent.error().code, "timeout");
  EXPECT_LT(std::chrono::steady_clock::now() - begun, 2500ms);

  // The body takes ~900 ms, far beyond the 200 ms until the response started.
  auto slow = client().fetchJson(server.url("/slow-body"), 200ms);
  ASSERT_TRUE(slow.ok()) << slow.error().message;
  EXPECT_EQ((*slow)["a"], Json::parse("[1,2]"));
}

TEST_F(HttpClientTest, CancelsBeforeAndDuringTheRequest) {
  auto flag = std::make_shared<CancelFlag>();
  flag->cancel();
  auto before = client().fetchJson(server.url("/json"), kDefaultStartTimeout, flag);
  ASSERT_FALSE(before.ok());
  EXPECT_EQ(before.error().message, "Request cancelled");

  auto later = std::make_shared<CancelFlag>();
  std::thread canceller([later] {
    std::this_thread::sleep_for(100ms);
    later->cancel();
  });
  auto during = client().fetchJson(server.url("/sleep"), kDefaultStartTimeout, later);
  canceller.join();
  ASSERT_FALSE(during.ok());
  EXPECT_EQ(during.error().code, "cancelled");
}

TEST_F(HttpClientTest, CapsTheBodyAndReportsATruncatedTransfer) {
  for (const char* path : {"/big", "/big-chunked"}) {
    HttpRequest request;
    request.url = server.url(path);
    request.max_body = 1 << 20;
    auto capped = client().fetch(request);
    ASSERT_FALSE(capped.ok()) << path;
    EXPECT_EQ(capped.error().code, "too_large") << path;
  }
  auto truncated = client().fetchJson(server.url("/truncated"));
  ASSERT_FALSE(truncated.ok());
  EXPECT_EQ(truncated.error().code, "network");
}

TEST_F(HttpClientTest, ReportsTheStartAndEveryPieceOfTheBody) {
  std::uint64_t announced = 0, received = 0;
  int starts = 0;
  HttpRequest request;
  request.url = server.url("/big");
  request.on_started = [&](std::uint64_t total) {
    ++starts;
    announced = total;
  };
  request.on_progress = [&](std::size_t n) { received += n; };
  auto response = client().fetch(request);
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(announced, 2u << 20);
  EXPECT_EQ(received, 2u << 20);
}

TEST(HttpErrorViTest, GivesVietnameseForTransportFailuresAndKeepsStatusAndParserWords) {
  EXPECT_EQ(httpErrorVi(makeError("network", "Couldn't resolve host")), "lỗi mạng");
  EXPECT_EQ(httpErrorVi(makeError("not_allowed", "address not allowed: x")),
            "địa chỉ không nằm trong danh sách được phép");
  EXPECT_EQ(httpErrorVi(makeError("http_status", "HTTP 404")), "HTTP 404");
}

}  // namespace
}  // namespace korvane::host
