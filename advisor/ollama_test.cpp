#include "advisor/ollama.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "advisor/advisor_rpc.h"
#include "api/core_thread.h"
#include "api/dispatcher.h"
#include "tests/loopback_server.h"

namespace korvane::advisor {
namespace {

using namespace std::chrono_literals;
using Names = std::vector<std::string>;

// One fake model service whose /api/tags answer each case sets; `allowed` is on the client's
// list, `other` runs the same fake on a port the list does not name.
class OllamaTest : public ::testing::Test {
 protected:
  OllamaTest() {
    for (auto* fake : {&allowed, &other}) {
      fake->server.Get("/api/tags", [this](const httplib::Request&, httplib::Response& res) {
        if (stall)
          for (int i = 0; i < 1000 && !finishing; ++i) std::this_thread::sleep_for(10ms);
        res.status = status;
        res.set_content(body, "application/json");
      });
      fake->start();
    }
    client = std::make_unique<host::HttpClient>(host::AllowList::standardWith({allowed.origin()}));
  }
  ~OllamaTest() override { finishing = true; }

  // Declared before the servers: their handlers read these until the servers have stopped.
  std::string body = R"({"models":[{"name":"qwen2.5:7b","size":1},{"name":"llama3.2:3b"}]})";
  int status = 200;
  std::atomic<bool> stall{false};
  std::atomic<bool> finishing{false};
  testing::LoopbackServer allowed;
  testing::LoopbackServer other;
  std::unique_ptr<host::HttpClient> client;
  const host::HttpClient& http() const { return *client; }
};

TEST_F(OllamaTest, ListsTheModelNamesWithOrWithoutATrailingSlash) {
  EXPECT_EQ(testOllama(http(), allowed.url()), (Names{"qwen2.5:7b", "llama3.2:3b"}));
  EXPECT_EQ(testOllama(http(), allowed.url("/")), (Names{"qwen2.5:7b", "llama3.2:3b"}));
  EXPECT_EQ(ollamaTagsUrl("http://127.0.0.1:11434/"), "http://127.0.0.1:11434/api/tags");
}

TEST_F(OllamaTest, AnswerWithoutModelsIsAnEmptyList) {
  const std::pair<const char*, Names> cases[] = {
      {R"({})", {}},
      {R"({"models":null})", {}},
      {R"({"models":[]})", {}},
      // Entries that cannot be chosen are left out; the rest stay.
      {R"({"models":[{"size":3},"x",{"name":""},{"name":"phi3:mini"}]})", {"phi3:mini"}},
  };
  for (const auto& [answer, names] : cases) {
    body = answer;
    EXPECT_EQ(testOllama(http(), allowed.url()), names) << answer;
  }
}

TEST_F(OllamaTest, FailedAnswersGiveNothing) {
  const std::pair<int, const char*> cases[] = {
      {404, R"({"models":[{"name":"a"}]})"},
      {500, R"({"error":"busy"})"},
      {200, "<html>not json</html>"},
      {200, R"({"models":{"name":"a"}})"},
      {200, R"(["a"])"},
  };
  for (const auto& [code, answer] : cases) {
    status = code;
    body = answer;
    EXPECT_EQ(testOllama(http(), allowed.url()), std::nullopt) << code << " " << answer;
  }
}

TEST_F(OllamaTest, GivesUpOnAServiceThatDoesNotAnswer) {
  // The fake answers after ten seconds; only the test's own time-out ends it sooner.
  stall = true;
  EXPECT_EQ(testOllama(http(), allowed.url()), std::nullopt);
}

TEST_F(OllamaTest, UnreachableOrUnlistedAddressesGiveNothing) {
  int closed_port = 0;
  {
    testing::LoopbackServer gone;
    gone.start();
    closed_port = gone.port();
  }
  host::HttpClient with_closed{
      host::AllowList::standardWith({allowed.origin(), {"http", "127.0.0.1", closed_port}})};
  EXPECT_EQ(testOllama(with_closed, "http://127.0.0.1:" + std::to_string(closed_port)),
            std::nullopt);

  // A model service on a port the list does not name is never asked.
  EXPECT_EQ(testOllama(http(), other.url()), std::nullopt);
  EXPECT_EQ(other.hits.load(), 0);
  EXPECT_EQ(testOllama(http(), "not an address"), std::nullopt);
}

Json callRpc(api::Dispatcher& dispatcher, const Json& params) {
  std::promise<Json> answered;
  dispatcher.handleJsonAsync(Json{{"id", 1}, {"method", "testOllama"}, {"params", params}},
                             [&](Json a) { answered.set_value(std::move(a)); });
  return answered.get_future().get();
}

TEST_F(OllamaTest, RpcAnswersLaterWithNamesOrNull) {
  api::CoreThread core;
  api::Dispatcher dispatcher;
  registerAdvisorMethods(dispatcher, http(), core);

  EXPECT_EQ(callRpc(dispatcher, {{"url", allowed.url()}})["result"],
            Json::array({"qwen2.5:7b", "llama3.2:3b"}));
  EXPECT_EQ(callRpc(dispatcher, {{"url", other.url()}})["result"], Json(nullptr));
  Json bad = callRpc(dispatcher, {{"url", 5}});
  EXPECT_TRUE(bad.contains("error"));
  EXPECT_FALSE(bad.contains("result"));
  core.stop();
}

// A fake chat service that keeps the last request and answers as each case sets.
class OllamaChatTest : public ::testing::Test {
 protected:
  OllamaChatTest() {
    service.server.Post("/api/chat", [this](const httplib::Request& req, httplib::Response& res) {
      target = req.target;
      content_type = req.get_header_value("Content-Type");
      sent = req.body;
      res.status = status;
      res.set_content(body, "application/json");
    });
    service.start();
    client = std::make_unique<host::HttpClient>(host::AllowList::standardWith({service.origin()}));
  }

  Result<std::string> ask(const std::string& url) {
    return askOllama(*client, url, "qwen2.5:7b", PromptPair{"Quy tắc", "CÂU HỎI: Có cần visa?"});
  }

  std::string body = R"({"model":"qwen2.5:7b","message":{"role":"assistant","content":"Chào bạn."}})";
  int status = 200;
  std::string target, content_type, sent;
  testing::LoopbackServer service;
  std::unique_ptr<host::HttpClient> client;
};

TEST_F(OllamaChatTest, PostsTheChatBodyAndReturnsTheMessageContent) {
  for (const std::string& url : {service.url(), service.url("/")}) {
    auto answer = ask(url);
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(*answer, "Chào bạn.");
    EXPECT_EQ(target, "/api/chat");
    EXPECT_EQ(content_type, "application/json");
    auto request = parseJson(sent);
    ASSERT_TRUE(request) << sent;
    EXPECT_EQ(*request,
              (Json{{"model", "qwen2.5:7b"},
                    {"stream", false},
                    {"options", {{"temperature", 0.2}}},
                    {"messages", Json::array({{{"role", "system"}, {"content", "Quy tắc"}},
                                              {{"role", "user"},
                                               {"content", "CÂU HỎI: Có cần visa?"}}})}}));
  }
  EXPECT_EQ(ollamaChatUrl("http://127.0.0.1:11434/"), "http://127.0.0.1:11434/api/chat");
}

TEST_F(OllamaChatTest, AnswerWithoutAMessageIsEmpty) {
  for (const char* answer : {R"({})", R"({"message":null})", R"({"message":{"role":"assistant"}})",
                             R"({"message":{"content":7}})", R"([])"}) {
    body = answer;
    auto got = ask(service.url());
    ASSERT_TRUE(got) << answer;
    EXPECT_EQ(*got, "") << answer;
  }
}

TEST_F(OllamaChatTest, FailuresCarryTheStatusOrTheClientsVietnameseError) {
  for (int code : {503, 404, 500}) {
    status = code;
    auto answer = ask(service.url());
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, "Ollama HTTP " + std::to_string(code));
  }
  status = 200;
  body = "<html>";
  EXPECT_FALSE(ask(service.url()));

  body = std::string(kMaxModelAnswer + 1, ' ');
  EXPECT_EQ(ask(service.url()).error().message, "dữ liệu tải về quá lớn");

  // An address off the allow-list is never asked.
  int hits = service.hits.load();
  host::HttpClient standard;
  auto off_list = askOllama(standard, service.url(), "m", PromptPair{"s", "u"});
  ASSERT_FALSE(off_list);
  EXPECT_EQ(off_list.error().message, "địa chỉ không nằm trong danh sách được phép");
  EXPECT_EQ(service.hits.load(), hits);
}

}  // namespace
}  // namespace korvane::advisor
