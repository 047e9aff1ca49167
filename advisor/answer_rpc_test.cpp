// answerQuestion through the composition root, as a transport calls it: the shipped rule data,
// the stored settings, a real vault, and one loopback fake standing in for both model services.
#include "advisor/answer_rpc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "advisor/answer.h"
#include "advisor/claude.h"
#include "api/register.h"
#include "tests/loopback_server.h"
#include "tests/temp_dir.h"

namespace korvane::advisor {
namespace {

using namespace std::chrono_literals;

constexpr const char* kKey = "sk-ant-korvane-test-3f9c2a";
constexpr const char* kNow = "2026-12-01T00:00:00.000Z";

class AnswerRpc : public ::testing::Test {
 protected:
  AnswerRpc() : services(host::fixedDataLocation(dir.path()), events, {fake.origin()}, fake.url()) {
    services.registerAll(dispatcher);
  }
  ~AnswerRpc() override { release = true; }

  bool startFake() {
    fake.server.Post("/api/chat", [this](const httplib::Request& req, httplib::Response& res) {
      // Bounded, so a model call made on the core thread fails the test instead of hanging it.
      for (int i = 0; i < 1000 && hold && !release; ++i) std::this_thread::sleep_for(5ms);
      record(req);
      res.status = status;
      res.set_content(dumpJson(Json{{"message", {{"role", "assistant"}, {"content", text}}}}),
                      "application/json");
    });
    fake.server.Post("/v1/messages", [this](const httplib::Request& req, httplib::Response& res) {
      record(req);
      res.status = status;
      res.set_content(dumpJson(Json{{"content", {{{"type", "text"}, {"text", text}}}},
                                    {"stop_reason", "end_turn"}}),
                      "application/json");
    });
    fake.start();
    return true;
  }
  void record(const httplib::Request& req) {
    std::lock_guard lock(mutex);
    requests.push_back(req);
  }
  std::vector<httplib::Request> seen() {
    std::lock_guard lock(mutex);
    return requests;
  }

  void post(const std::string& method, Json params, std::function<void(Json)> done) {
    Json request{{"id", 1}, {"method", method}, {"params", std::move(params)}};
    services.coreThread().post(
        [this, request, done = std::move(done)] { dispatcher.handleJsonAsync(request, done); });
  }
  Json rpc(const std::string& method, Json params = Json::object()) {
    auto answer = std::make_shared<std::promise<Json>>();
    auto ready = answer->get_future();
    post(method, std::move(params), [answer](Json a) { answer->set_value(std::move(a)); });
    return ready.get();
  }
  Json settings(Json partial) { return rpc("saveSettings", {{"settings", std::move(partial)}}); }
  std::string createTrip(Json destinations = {"JPN"}) {
    Json trip = rpc("createTrip", {{"title", "Tokyo"},
                                   {"destinations", std::move(destinations)},
                                   {"depart_date", "2027-03-01"},
                                   {"return_date", "2027-03-10"},
                                   {"self", {{"passport_country", "VNM"}, {"age", 34}}}});
    EXPECT_TRUE(trip.contains("result")) << trip.dump();
    return trip["result"].value("id", "");
  }
  Json ask(const std::string& trip_id, const std::string& question) {
    return rpc("answerQuestion", {{"question", question}, {"trip_id", trip_id}, {"now", kNow}});
  }

  // Declared before the fake: its handlers read these until it has stopped.
  std::mutex mutex;
  std::vector<httplib::Request> requests;
  std::atomic<int> status{200};
  std::string text = "Hãy chuẩn bị hồ sơ sớm và kiểm tra nguồn chính thức.";
  std::atomic<bool> hold{false};
  std::atomic<bool> release{false};
  testing::LoopbackServer fake;
  bool fake_started = startFake();
  testing::TempDir dir;
  api::EventHub events;
  api::Dispatcher dispatcher;
  api::CoreServices services;
};

TEST_F(AnswerRpc, AsksTheLocalModelForTheTripsFirstMemberOffTheCoreThread) {
  const std::string trip_id = createTrip();
  settings({{"ai_mode", "local"}, {"ollama_url", fake.url("/")}, {"ollama_model", "qwen-test"}});

  // While the model is thinking, other calls are still answered.
  hold = true;
  auto pending = std::make_shared<std::promise<Json>>();
  auto answered = pending->get_future();
  post("answerQuestion",
       {{"question", "Tôi cần chuẩn bị gì?"}, {"trip_id", trip_id}, {"now", kNow}},
       [pending](Json a) { pending->set_value(std::move(a)); });
  EXPECT_EQ(rpc("getSettings")["result"]["ai_mode"], "local");
  EXPECT_EQ(answered.wait_for(0s), std::future_status::timeout);
  release = true;

  Json answer = answered.get();
  ASSERT_TRUE(answer.contains("result")) << answer.dump();
  EXPECT_EQ(
      answer["result"],
      (Json{
          {"text", text}, {"source", "local"}, {"blocked", false}, {"violations", Json::array()}}));
  ASSERT_EQ(seen().size(), 1u);
  Json body = *parseJson(seen()[0].body);
  EXPECT_EQ(body["model"], "qwen-test");
  const std::string user = body["messages"][1]["content"];
  EXPECT_NE(user.find("[JPN."), std::string::npos) << user;  // the shipped Japan rules
  EXPECT_NE(user.find("CÂU HỎI: Tôi cần chuẩn bị gì?"), std::string::npos);

  status = 503;
  Json failed = ask(trip_id, "Khi nào nộp?")["result"];
  EXPECT_EQ(failed["source"], "deterministic");
  EXPECT_EQ(failed["note_vi"],
            "Không dùng được AI trên máy: Ollama HTTP 503. Đây là phần giải thích từ quy tắc.");
  EXPECT_EQ(failed["text"], ask(trip_id, "")["result"]["text"]);  // the explanation
}

TEST_F(AnswerRpc, TheCloudGetsTheKeyOnlyFromTheUnlockedVaultAndNeverShowsIt) {
  const std::string trip_id = createTrip();
  settings({{"ai_mode", "cloud"}, {"cloud_model", "claude-test"}});
  const std::string no_key =
      "Không dùng được AI đám mây: Chưa có khóa API Claude (lưu trong Kho bảo mật đang mở khóa). "
      "Đây là phần giải thích từ quy tắc.";

  // No vault yet, then a key stored but the vault locked: nothing is sent.
  EXPECT_EQ(ask(trip_id, "Có cần visa không?")["result"]["note_vi"], no_key);
  ASSERT_EQ(rpc("init", {{"passphrase", "một hai ba bốn"}})["result"], "unlocked");
  ASSERT_TRUE(rpc("setSecret", {{"name", kApiKeySecret}, {"value", kKey}}).contains("result"));
  rpc("lock");
  EXPECT_EQ(ask(trip_id, "Có cần visa không?")["result"]["note_vi"], no_key);
  EXPECT_EQ(fake.hits, 0);

  ASSERT_EQ(rpc("unlock", {{"passphrase", "một hai ba bốn"}})["result"], "unlocked");
  Json answer = ask(trip_id, "Có cần visa không?");
  EXPECT_EQ(answer["result"]["source"], "cloud") << answer.dump();
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].get_header_value("x-api-key"), kKey);
  EXPECT_EQ((*parseJson(seen()[0].body))["model"], "claude-test");

  // A passport number never leaves the machine, key or no key.
  Json sensitive = ask(trip_id, "Số hộ chiếu C7654321 của tôi hết hạn chưa?")["result"];
  EXPECT_TRUE(sensitive["blocked"]);
  EXPECT_EQ(sensitive["note_vi"], kSensitiveNoteVi);
  EXPECT_EQ(seen().size(), 1u);

  status = 401;
  Json rejected = ask(trip_id, "Có cần visa không?");
  EXPECT_EQ(rejected["result"]["note_vi"],
            "Không dùng được AI đám mây: Khóa API Claude không hợp lệ. Đây là phần giải thích từ "
            "quy tắc.");
  for (const Json& shown : {answer, rejected})
    EXPECT_EQ(shown.dump().find(kKey), std::string::npos) << shown.dump();
}

TEST_F(AnswerRpc, TripsWithoutAnAssessmentAnswerNull) {
  const std::string trip_id = createTrip();
  settings({{"ai_mode", "off"}});
  EXPECT_EQ(ask("no-such-trip", "Có cần visa không?")["result"], nullptr);
  Json members = rpc("listMembers", {{"trip_id", trip_id}})["result"];
  ASSERT_EQ(members.size(), 1u);
  ASSERT_TRUE(
      rpc("removeRecord", {{"table", "members"}, {"id", members[0]["id"]}}).contains("result"));
  EXPECT_EQ(ask(trip_id, "Có cần visa không?")["result"], nullptr);
}

TEST_F(AnswerRpc, AnswersForAProfileAndRefusesMalformedParams) {
  const Json profile{
      {"passport_country", "VNM"}, {"destination_country", "JPN"}, {"travel_date", "2027-03-01"}};
  Json answer =
      rpc("answerQuestion", {{"question", "Có cần visa?"}, {"profile", profile}, {"now", kNow}});
  EXPECT_EQ(answer["result"]["source"], "deterministic") << answer.dump();  // ai_mode is off
  EXPECT_EQ(answer["result"]["text"],
            rpc("deterministicAnswer", {{"profile", profile}, {"now", kNow}})["result"]);

  const Json bad[] = {
      Json::object(),
      Json{{"question", "?"}},
      Json{{"question", 3}, {"profile", profile}},
      Json{{"trip_id", "t"}},
      Json{{"question", "?"}, {"trip_id", 5}},
      Json{{"question", "?"}, {"trip_id", "t"}, {"profile", profile}},
      Json{{"question", "?"}, {"profile", "JPN"}},
      Json{{"question", "?"}, {"profile", {{"destination_country", "JPN"}}}},
      Json{{"question", "?"}, {"profile", profile}, {"now", "hôm qua"}},
  };
  for (const Json& params : bad) {
    Json refused = rpc("answerQuestion", params);
    ASSERT_TRUE(refused.contains("error")) << params.dump() << " " << refused.dump();
    EXPECT_FALSE(refused["error"].value("message", "").empty()) << params.dump();
  }
  EXPECT_EQ(fake.hits, 0);
}

}  // namespace
}  // namespace korvane::advisor
