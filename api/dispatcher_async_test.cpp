// Asynchronous methods: answered later, from another thread, exactly once, never left hanging.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "api/core_thread.h"
#include "api/dispatcher.h"

namespace korvane::api {
namespace {

Json request(const char* method, Json params = Json::object()) {
  return Json{{"id", 3}, {"method", method}, {"params", std::move(params)}};
}

TEST(DispatcherAsync, AnswersWhenTheHandlerRepliesFromAnotherThread) {
  Dispatcher d;
  std::thread worker;
  d.addAsync("later", [&worker](const Json& params, Dispatcher::Reply reply) {
    worker = std::thread([params, reply] { reply(Json{{"got", params["x"]}}); });
  });
  std::promise<Json> answered;
  d.handleJsonAsync(request("later", {{"x", 5}}),
                    [&](Json a) { answered.set_value(std::move(a)); });
  Json a = answered.get_future().get();
  worker.join();
  EXPECT_EQ(a, Json({{"id", 3}, {"result", {{"got", 5}}}}));
}

TEST(DispatcherAsync, AnswersOnceAndNeverHangs) {
  Dispatcher d;
  d.addAsync("twice", [](const Json&, Dispatcher::Reply reply) {
    reply(Json(1));
    reply(makeError("late", "second answer"));
  });
  d.addAsync("dropped", [](const Json&, Dispatcher::Reply) {});
  d.addAsync("throws", [](const Json&, Dispatcher::Reply) { throw std::runtime_error("boom"); });
  d.addAsync("fails",
             [](const Json&, Dispatcher::Reply reply) { reply(makeError("x", "no luck")); });
  const std::pair<const char*, Json> cases[] = {
      {"twice", Json{{"id", 3}, {"result", 1}}},
      {"dropped", Json{{"id", 3}, {"error", {{"message", "internal error: no answer"}}}}},
      {"throws", Json{{"id", 3}, {"error", {{"message", "internal error: boom"}}}}},
      {"fails", Json{{"id", 3}, {"error", {{"message", "no luck"}}}}},
  };
  for (const auto& [method, expected] : cases) {
    std::vector<Json> answers;
    d.handleJsonAsync(request(method), [&](Json a) { answers.push_back(std::move(a)); });
    ASSERT_EQ(answers.size(), 1u) << method;
    EXPECT_EQ(answers[0], expected) << method;
  }
}

TEST(DispatcherAsync, OrdinaryMethodsAndBadRequestsAnswerThroughTheSamePath) {
  Dispatcher d;
  d.add("echo", [](const Json& p) -> Result<Json> { return p; });
  std::vector<std::string> answers;
  auto collect = [&](std::string a) { answers.push_back(std::move(a)); };
  d.handleAsync(R"({"id":1,"method":"echo","params":{"a":1}})", collect);
  d.handleAsync("{oops", collect);
  d.handleAsync(R"({"id":2,"method":"nope"})", collect);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0], R"({"id":1,"result":{"a":1}})");
  EXPECT_NE(answers[1].find("\"id\":null"), std::string::npos);
  EXPECT_NE(answers[2].find("unknown method: nope"), std::string::npos);
}

TEST(DispatcherAsync, SynchronousHandleTakesOnlyAnImmediateReply) {
  Dispatcher d;
  d.addAsync("now", [](const Json&, Dispatcher::Reply reply) { reply(Json("done")); });
  Dispatcher::Reply kept;
  d.addAsync("later", [&kept](const Json&, Dispatcher::Reply reply) { kept = reply; });
  EXPECT_EQ(d.handleJson(request("now"))["result"], "done");
  Json pending = d.handleJson(request("later"));
  EXPECT_EQ(pending["error"]["message"], "method answers asynchronously");
  kept(Json(1));  // a late reply goes nowhere and does no harm
}

// The shape the transports use: calls posted to the core thread, long work offloaded. A second
// call is answered while the first one's work is still running.
TEST(DispatcherAsync, OffloadedWorkDoesNotHoldUpOtherCalls) {
  Dispatcher d;
  CoreThread core;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  d.addAsync("slow", [&core, released](const Json&, Dispatcher::Reply reply) {
    auto out = std::make_shared<int>(0);
    core.offload(
        [released, out] {
          released.wait();
          *out = 42;
        },
        [reply, out] { reply(Json(*out)); });
  });
  d.add("fast", [](const Json&) -> Result<Json> { return Json("quick"); });
  std::promise<std::string> slow, fast;
  core.post([&] {
    d.handleAsync(R"({"id":1,"method":"slow"})", [&](std::string a) { slow.set_value(a); });
  });
  core.post([&] {
    d.handleAsync(R"({"id":2,"method":"fast"})", [&](std::string a) { fast.set_value(a); });
  });
  EXPECT_EQ(fast.get_future().get(), R"({"id":2,"result":"quick"})");
  release.set_value();
  EXPECT_EQ(slow.get_future().get(), R"({"id":1,"result":42})");
}

}  // namespace
}  // namespace korvane::api
