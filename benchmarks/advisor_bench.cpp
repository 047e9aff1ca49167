// Advisor: the grounding check and the personal-data guard.
// Goals: checkGrounding of a 2 KB answer against 60 facts, median at most 50 µs; a 64 KB answer of
// digits and separators without units at most 20 ms; looksSensitive over 1 MB at most 20 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "advisor/grounding.h"
#include "advisor/prompt.h"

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

void BM_CheckGrounding2K(benchmark::State& state) {
  const FactSet facts = sixtyFacts();
  const std::string text = answer2k();
  for (auto _ : state) benchmark::DoNotOptimize(checkGrounding(text, facts));
}
BENCHMARK(BM_CheckGrounding2K)->Unit(benchmark::kMicrosecond);

void BM_CheckGroundingAdversarial64K(benchmark::State& state) {
  const FactSet facts = sixtyFacts();
  std::string text;
  const char* pieces[] = {"1234567890", ".", "123", ",", "9"};
  for (std::size_t i = 0; text.size() < 64 * 1024; ++i) text += pieces[i % 5];
  for (auto _ : state) benchmark::DoNotOptimize(checkGrounding(text, facts));
}
BENCHMARK(BM_CheckGroundingAdversarial64K)->Unit(benchmark::kMillisecond);

void BM_LooksSensitive1M(benchmark::State& state) {
  const std::string sentence =
      "Tôi muốn đi Nhật Bản 7 ngày vào tháng 11, cần chuẩn bị giấy tờ gì và nộp hồ sơ khi nào? ";
  std::string text;
  while (text.size() < 1024 * 1024) text += sentence;
  for (auto _ : state) benchmark::DoNotOptimize(looksSensitive(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LooksSensitive1M)->Unit(benchmark::kMillisecond);

}  // namespace
