// Advisor: the grounding check, the personal-data guard and answerQuestion over RPC.
// Goals: checkGrounding of a 2 KB answer against 60 facts, median at most 50 µs; a 64 KB answer of
// digits and separators without units at most 20 ms; looksSensitive over 1 MB at most 20 ms;
// answerQuestion over RPC with an instantly answering local model at most 15 ms beyond the model
// call alone; core memory growth over 1,000 questions under 1 MB. The 1,000-answer grounding run
// writes its answers and results for scripts/grounding_peer.py (the same checks in Python `re`).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <fstream>
#include <future>
#include <memory>
#include <random>
#include <string>

#include "advisor/grounding.h"
#include "advisor/ollama.h"
#include "advisor/prompt.h"
#include "api/register.h"
#include "tests/loopback_server.h"
#include "tests/temp_dir.h"

namespace {

using namespace korvane;
using namespace korvane::advisor;

FactSet sixtyFacts() {
  FactSet set;
  for (int i = 0; i < 60; ++i) {
    const std::string n = std::to_string(i);
    set.facts.push_back(
        {"XKV.rule_" + n, "Quy tắc " + n + ": lưu trú " + n + " ngày", {double(i)}});
    set.allowed_numbers.push_back(i);
  }
  set.allowed_numbers.push_back(1200000);
  set.overall = {{"XKV", "visa_required"}};
  set.evaluated_for_date = "2026-11-01";
  return set;
}

// A typical grounded answer: numbers with units, amounts, citations, a conditional visa claim.
std::string answer2k() {
  const std::string paragraph =
      "Bạn cần xin visa trước khi đi [XKV.rule_1]. Thời gian lưu trú tối đa 30 ngày mỗi lần, "
      "khác với hiệu lực visa 59 ngày [XKV.rule_30]. Lệ phí 1.200.000 VND [XKV.rule_2]; nộp "
      "hồ sơ trước 14 ngày và khai tờ khai trong vòng 48 giờ [XKV.rule_14]. Gợi ý: ";
  std::string text;
  while (text.size() < 2048) text += paragraph;
  return text;
}

void BM_AdvisorCheckGrounding2K(benchmark::State& state) {
  const FactSet facts = sixtyFacts();
  const std::string text = answer2k();
  for (auto _ : state) benchmark::DoNotOptimize(checkGrounding(text, facts));
}
BENCHMARK(BM_AdvisorCheckGrounding2K)->Unit(benchmark::kMicrosecond);

void BM_AdvisorCheckGroundingAdversarial64K(benchmark::State& state) {
  const FactSet facts = sixtyFacts();
  std::string text;
  const char* pieces[] = {"1234567890", ".", "123", ",", "9"};
  for (std::size_t i = 0; text.size() < 64 * 1024; ++i) text += pieces[i % 5];
  for (auto _ : state) benchmark::DoNotOptimize(checkGrounding(text, facts));
}
BENCHMARK(BM_AdvisorCheckGroundingAdversarial64K)->Unit(benchmark::kMillisecond);

void BM_AdvisorLooksSensitive1M(benchmark::State& state) {
  const std::string sentence =
      "Tôi muốn đi Nhật Bản 7 ngày vào tháng 11, cần chuẩn bị giấy tờ gì và nộp hồ sơ khi nào? ";
  std::string text;
  while (text.size() < 1024 * 1024) text += sentence;
  for (auto _ : state) benchmark::DoNotOptimize(looksSensitive(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AdvisorLooksSensitive1M)->Unit(benchmark::kMillisecond);

// A model-like answer of 3 to 14 sentences, mostly grounded, some with an unsourced number or
// amount, an unknown citation (rule_60 and up), a visa-free claim (with or without a condition) or
// approval odds.
std::string corpusAnswer(std::mt19937& rng) {
  auto pick = [&rng](unsigned n) { return static_cast<int>(rng() % n); };
  const int sourced[] = {7, 14, 30, 45, 59};
  const int unsourced[] = {75, 90, 120, 365};
  std::string text;
  const int sentences = 3 + pick(12);
  for (int i = 0; i < sentences; ++i) {
    const std::string n = std::to_string(sourced[pick(5)]);
    const std::string id = "[XKV.rule_" + std::to_string(pick(60)) + "]";
    switch (pick(40)) {
      case 0:
        text += "Lưu trú tối đa " + std::to_string(unsourced[pick(4)]) + " ngày. ";
        break;
      case 1:
        text += "Lệ phí 2.500.000 VND cho mỗi người. ";
        break;
      case 2:
        text += "Phí dịch vụ khoảng USD " + std::to_string(unsourced[pick(4)]) + ". ";
        break;
      case 3:
        text += "Xem thêm [XKV.rule_" + std::to_string(60 + pick(10)) + "]. ";
        break;
      case 4:
        text += pick(2) ? "Nếu có visa Mỹ, bạn được miễn visa " + id + ". "
                        : "Công dân được miễn thị thực. ";
        break;
      case 5:
        text += "Tỷ lệ đậu không được công bố. ";
        break;
      case 6:
      case 7:
      case 8:
      case 9:
        text += "Bạn cần xin visa trước khi đi " + id + ". ";
        break;
      case 10:
      case 11:
      case 12:
      case 13:
        text += "Thời gian lưu trú tối đa " + n + " ngày mỗi lần " + id + ". ";
        break;
      case 14:
      case 15:
        text += "Lệ phí 1.200.000 VND, nộp trước " + n + " ngày. ";
        break;
      case 16:
      case 17:
        text += "Khai tờ khai trong vòng " + n + " giờ trước khi đến. ";
        break;
      case 18:
        text += "Phí khoảng $" + n + " nếu làm qua đại lý " + id + ". ";
        break;
      default:
        text += "Gợi ý: mang theo áo ấm, kiểm tra thời tiết và đặt khách sạn gần ga. ";
        break;
    }
  }
  return text;
}

const char* kCorpusPath = "/tmp/korvane-grounding-corpus.json";

// The same 1,000 answers every run; written once per process with our results beside them.
const std::vector<std::string>& corpus(const FactSet& facts) {
  static const std::vector<std::string> answers = [&facts] {
    std::mt19937 rng(20261217);
    std::vector<std::string> list;
    Json written = Json::array();
    for (int i = 0; i < 1000; ++i) {
      list.push_back(corpusAnswer(rng));
      written.push_back(
          Json{{"text", list.back()}, {"result", toJson(checkGrounding(list.back(), facts))}});
    }
    std::ofstream(kCorpusPath) << dumpJson(Json{{"facts", toJson(facts)}, {"answers", written}});
    return list;
  }();
  return answers;
}

void BM_AdvisorCheckGrounding1000Answers(benchmark::State& state) {
  const FactSet facts = sixtyFacts();
  const auto& answers = corpus(facts);
  std::size_t bytes = 0;
  for (const auto& answer : answers) bytes += answer.size();
  for (auto _ : state)
    for (const auto& answer : answers) benchmark::DoNotOptimize(checkGrounding(answer, facts));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_AdvisorCheckGrounding1000Answers)->Unit(benchmark::kMillisecond);

constexpr const char* kModelReply = "Hãy chuẩn bị hồ sơ sớm và kiểm tra nguồn chính thức.";

// A local model service on loopback that answers at once.
void serveInstantModel(testing::LoopbackServer& fake) {
  fake.server.Post("/api/chat", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(dumpJson(Json{{"message", {{"role", "assistant"}, {"content", kModelReply}}}}),
                    "application/json");
  });
  fake.start();
}

// The core as the preview runs it, AI on the local fake, one trip to Japan with one traveller.
struct AnswerRpc {
  AnswerRpc() {
    serveInstantModel(fake);
    services = std::make_unique<api::CoreServices>(host::fixedDataLocation(dir.path()), events,
                                                   std::vector<host::Origin>{fake.origin()});
    services->registerAll(dispatcher);
    call("saveSettings", {{"settings", {{"ai_mode", "local"}, {"ollama_url", fake.url()}}}});
    trip_id = call("createTrip", {{"title", "Tokyo"},
                                  {"destinations", {"JPN"}},
                                  {"depart_date", "2027-03-01"},
                                  {"return_date", "2027-03-10"},
                                  {"self", {{"passport_country", "VNM"}, {"age", 34}}}})["result"]
                  .value("id", "");
  }
  Json call(const std::string& method, Json params) {
    auto answer = std::make_shared<std::promise<Json>>();
    auto ready = answer->get_future();
    Json request{{"id", 1}, {"method", method}, {"params", std::move(params)}};
    services->coreThread().post([this, request, answer] {
      dispatcher.handleJsonAsync(request, [answer](Json a) { answer->set_value(std::move(a)); });
    });
    return ready.get();
  }
  bool ask() {
    Json answer = call("answerQuestion",
                       {{"question", "Tôi cần chuẩn bị gì và khi nào nộp?"}, {"trip_id", trip_id}});
    return answer["result"].value("source", "") == "local";
  }

  testing::TempDir dir;
  testing::LoopbackServer fake;
  api::EventHub events;
  api::Dispatcher dispatcher;
  std::unique_ptr<api::CoreServices> services;
  std::string trip_id;
};

void BM_AdvisorAnswerQuestionRpc(benchmark::State& state) {
  AnswerRpc core;
  if (!core.ask()) return state.SkipWithError("answerQuestion did not use the model");
  for (auto _ : state)
    if (!core.ask()) return state.SkipWithError("answerQuestion did not use the model");
}
BENCHMARK(BM_AdvisorAnswerQuestionRpc)->Unit(benchmark::kMillisecond);

// The model call alone, the part of the above that the fake and the HTTP exchange take.
void BM_AdvisorAnswerQuestionModelCallAlone(benchmark::State& state) {
  testing::LoopbackServer fake;
  serveInstantModel(fake);
  const host::HttpClient http(host::AllowList::standardWith({fake.origin()}));
  const PromptPair prompt{std::string(systemPrompt()), "CÂU HỎI: Tôi cần chuẩn bị gì?"};
  for (auto _ : state)
    if (!askOllama(http, fake.url(), "qwen2.5:7b", prompt))
      return state.SkipWithError("the fake did not answer");
}
BENCHMARK(BM_AdvisorAnswerQuestionModelCallAlone)->Unit(benchmark::kMillisecond);

double residentKiB() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// Resident memory after 1,000 more questions, past a warm-up that fills caches and pools.
void BM_AdvisorAnswerMemory1000Questions(benchmark::State& state) {
  AnswerRpc core;
  for (int i = 0; i < 100; ++i)
    if (!core.ask()) return state.SkipWithError("answerQuestion did not use the model");
  for (auto _ : state) {
    const double before = residentKiB();
    for (int i = 0; i < 1000; ++i)
      if (!core.ask()) return state.SkipWithError("answerQuestion did not use the model");
    state.counters["rss_growth_KiB"] = residentKiB() - before;
  }
}
BENCHMARK(BM_AdvisorAnswerMemory1000Questions)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
