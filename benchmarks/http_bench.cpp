// Outbound HTTP: the allow-list check of one address, and fetchJson of a body the size of a pack
// of the full shipped set (~1.6 MB) from a loopback server (transfer + JSON parse).
#include <benchmark/benchmark.h>

#include "host/http_client.h"
#include "rules/built_in.h"
#include "tests/loopback_server.h"

namespace {

using namespace korvane;

void BM_AllowListCheck(benchmark::State& state) {
  const host::AllowList list = host::AllowList::standard();
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.check("https://api.anthropic.com/v1/messages").ok());
  }
}
BENCHMARK(BM_AllowListCheck);

void BM_FetchJsonShippedSizeLoopback(benchmark::State& state) {
  auto documents = rules::builtInDocuments();
  if (!documents) return state.SkipWithError("built-in documents unavailable");
  const std::string body = dumpJson(Json{{"adapters", Json(*documents)}});
  testing::LoopbackServer server;
  server.server.Get("/pack.json", [&body](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/json");
  });
  server.start();
  const host::HttpClient client(host::AllowList::standardWith({server.origin()}));
  for (auto _ : state) {
    auto json = client.fetchJson(server.url("/pack.json"));
    if (!json) return state.SkipWithError(json.error().message.c_str());
    benchmark::DoNotOptimize(json->size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_FetchJsonShippedSizeLoopback)->Unit(benchmark::kMillisecond);

}  // namespace
