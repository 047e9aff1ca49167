// Learning library: building the shipped set from the embedded documents (goal: 5 ms), the heap
// it keeps once built (goal: 2 MB) and the embedded size, and one article page answer.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "learn/library.h"

namespace {

using namespace korvane;

std::size_t heapInUse() {
  return mallinfo2().uordblks;
}

void BM_LearnParseShipped(benchmark::State& state) {
  std::size_t kept = 0;
  for (auto _ : state) {
    std::size_t before = heapInUse();
    auto loaded = learn::loadLibrary(learn::kArticlesDocument, learn::kGlossaryDocument);
    if (!loaded) {
      state.SkipWithError("shipped learning data failed");
      return;
    }
    kept = heapInUse() - before;
    benchmark::DoNotOptimize(loaded);
  }
  state.counters["heap_KB"] = static_cast<double>(kept) / 1024.0;
  state.counters["embedded_KB"] =
      static_cast<double>(learn::kArticlesDocument.size() + learn::kGlossaryDocument.size()) /
      1024.0;
}
BENCHMARK(BM_LearnParseShipped)->Unit(benchmark::kMillisecond);

void BM_LearnArticleLookup(benchmark::State& state) {
  const auto& loaded = learn::library();
  if (!loaded) {
    state.SkipWithError("shipped learning data failed");
    return;
  }
  const auto& articles = (*loaded)->allArticles();
  std::size_t i = 0;
  for (auto _ : state) {
    const learn::Article* article = (*loaded)->articleBySlug(articles[i++ % articles.size()].slug);
    benchmark::DoNotOptimize(learn::toJson(*article));
  }
}
BENCHMARK(BM_LearnArticleLookup)->Unit(benchmark::kMicrosecond);

}  // namespace
