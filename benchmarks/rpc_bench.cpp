// RPC round trip over the preview transport (HTTP on loopback) and through the dispatcher alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>

#include <httplib.h>

#include "api/register.h"
#include "host/preview/preview_server.h"

namespace {

using namespace korvane;

void BM_DispatcherSystemInfo(benchmark::State& state) {
  api::EventHub events;
  api::Dispatcher dispatcher;
  api::CoreServices services(host::fixedDataLocation(std::filesystem::temp_directory_path()), events);
  services.registerAll(dispatcher);
  for (auto _ : state) benchmark::DoNotOptimize(dispatcher.handle(R"({"id":1,"method":"system_info"})"));
}
BENCHMARK(BM_DispatcherSystemInfo);

void BM_PreviewRoundTrip(benchmark::State& state) {
  api::EventHub events;
  api::Dispatcher dispatcher;
  api::CoreServices services(host::fixedDataLocation(std::filesystem::temp_directory_path()), events);
  services.registerAll(dispatcher);
  api::CoreThread core;
  host::PreviewServer server(dispatcher, core, events, "bench");
  int port = *server.bind(0);
  std::thread thread([&] { server.run(); });
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  httplib::Headers headers{{"Host", "127.0.0.1:" + std::to_string(port)}, {"X-Korvane-Token", "bench"}};
  while (!client.Get("/", headers)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  for (auto _ : state) {
    auto res = client.Post("/rpc", headers, R"({"id":1,"method":"system_info"})", "application/json");
    if (!res || res->status != 200) state.SkipWithError("rpc failed");
  }
  server.stop();
  thread.join();
}
BENCHMARK(BM_PreviewRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
