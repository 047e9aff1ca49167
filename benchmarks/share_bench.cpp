// Trip share files and the offline pack: the key derivation of a trip file (600,000 iterations;
// goal at most 1.1 × `openssl kdf ... PBKDF2` on the same machine), sealing a large trip
// (10 members, 500 bookings, 1,000 itinerary items, 5,000 marks; goal at most 20 ms without the
// derivation), importing it (goal at most 150 ms, one transaction) and the pack of a 4-member,
// 3-destination trip over the shipped data (goal at most 15 ms and 150 KB; "bytes" counter).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/crypto.h"
#include "rules/active_set.h"
#include "store/record_store.h"
#include "store/repository.h"
#include "trips/offline_pack.h"
#include "trips/share_file.h"
#include "trips/trip_import.h"
#include "trips/trips.h"

namespace {

using namespace korvane;
namespace fs = std::filesystem;

struct Workspace {
  explicit Workspace(const char* name)
      : folder(fs::temp_directory_path() /
               (std::string("korvane-share-bench-") + name + std::to_string(::getpid()))) {
    fs::remove_all(folder);
    commands = std::make_unique<host::HostCommands>(host::fixedDataLocation(folder));
    store = std::make_unique<store::RecordStore>(*commands);
    repository = std::make_unique<store::Repository>(*store);
    trips = std::make_unique<trips::Trips>(*repository, rules);
    if (!store->open().ok()) std::abort();
  }
  ~Workspace() { fs::remove_all(folder); }

  fs::path folder;
  rules::ActiveSet rules;
  std::unique_ptr<host::HostCommands> commands;
  std::unique_ptr<store::RecordStore> store;
  std::unique_ptr<store::Repository> repository;
  std::unique_ptr<trips::Trips> trips;
};

Json largePayload() {
  Json trip{{"id", "t"},
            {"title", "Nhật Bản, Hàn Quốc và Thái Lan"},
            {"destinations", {"JPN", "KOR", "THA"}},
            {"depart_date", "2027-03-20"},
            {"return_date", "2027-04-02"},
            {"purpose", "tourism"},
            {"route_segments", Json::array()},
            {"emergency", {{"contacts", Json::array()}}},
            {"rule_snapshot", Json::object()}};
  Json members = Json::array(), bookings = Json::array(), itinerary = Json::array(),
       marks = Json::array();
  for (int m = 0; m < 10; ++m)
    members.push_back({{"id", "m" + std::to_string(m)},
                       {"trip_id", "t"},
                       {"display_name", "Thành viên " + std::to_string(m)},
                       {"relation", "friend"},
                       {"passport_country", "VNM"},
                       {"passport_type", "ordinary"},
                       {"residence_country", "VNM"},
                       {"age", 30},
                       {"held_documents", Json::array()}});
  for (int b = 0; b < 500; ++b)
    bookings.push_back({{"id", "b" + std::to_string(b)},
                        {"trip_id", "t"},
                        {"kind", "hotel"},
                        {"title", "Khách sạn số " + std::to_string(b)},
                        {"status", "booked"},
                        {"member_ids", {"m0", "m1", "m2"}},
                        {"address", "1-2-3 Shinjuku, Tokyo"},
                        {"start", "2027-03-20T14:00"},
                        {"end", "2027-03-21T11:00"},
                        {"cost", {{"amount", 2500000}, {"currency", "VND"}}}});
  for (int i = 0; i < 1000; ++i)
    itinerary.push_back({{"id", "i" + std::to_string(i)},
                         {"trip_id", "t"},
                         {"day", 1 + i % 14},
                         {"title", "Tham quan điểm " + std::to_string(i)},
                         {"time", "09:00"}});
  for (int k = 0; k < 5000; ++k)
    marks.push_back({{"id", "t:m" + std::to_string(k % 10) + ":JPN:doc:d" + std::to_string(k)},
                     {"trip_id", "t"},
                     {"member_id", "m" + std::to_string(k % 10)},
                     {"key", "JPN:doc:d" + std::to_string(k)},
                     {"done", true},
                     {"at", "2026-12-16T10:00:00.000Z"}});
  return Json{{"kind", trips::kTripPayloadKind},
              {"data_version", "bench"},
              {"trip", trip},
              {"members", members},
              {"bookings", bookings},
              {"budget", Json::array()},
              {"itinerary", itinerary},
              {"checklist", marks}};
}

void BM_TripFileKeyDerivation(benchmark::State& state) {
  const std::string salt(16, '\x42');
  for (auto _ : state) {
    auto key = deriveWrapKey("x", salt, trips::kTripFileIterations);
    if (!key) state.SkipWithError("derivation failed");
  }
}
BENCHMARK(BM_TripFileKeyDerivation)->Unit(benchmark::kMillisecond)->Iterations(5);

// The least iterations the format allows, so the figure is the sealing itself.
void BM_SealLargeTrip(benchmark::State& state) {
  const Json payload = largePayload();
  for (auto _ : state) {
    auto text = trips::sealTripFile(payload, "mật khẩu đủ dài", "2026-12-16T10:00:00.000Z",
                                    trips::kMinTripFileIterations);
    if (!text) state.SkipWithError("seal failed");
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_SealLargeTrip)->Unit(benchmark::kMillisecond);

void BM_ImportLargeTrip(benchmark::State& state) {
  Workspace w("import");
  const Json payload = largePayload();
  for (auto _ : state) {
    state.PauseTiming();  // the RPC hands over the decrypted payload; it copies nothing
    Json copy = payload;
    state.ResumeTiming();
    auto trip =
        trips::importTripPayload(*w.repository, std::move(copy), "2026-12-16T10:00:00.000Z");
    if (!trip) state.SkipWithError(trip.error().message.c_str());
  }
}
BENCHMARK(BM_ImportLargeTrip)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OfflinePackFourMembersThreeDestinations(benchmark::State& state) {
  Workspace w("pack");
  auto trip = w.trips->createTrip({{"title", "Nhật Bản, Hàn Quốc và Thái Lan"},
                                   {"destinations", {"JPN", "KOR", "THA"}},
                                   {"depart_date", "2027-03-20"},
                                   {"return_date", "2027-04-02"},
                                   {"self",
                                    {{"display_name", "Lan"},
                                     {"passport_country", "VNM"},
                                     {"residence_country", "VNM"},
                                     {"age", 34},
                                     {"passport_expiry", "2031-08-30"}}}});
  if (!trip) return state.SkipWithError("trip failed");
  const std::string id = (*trip)["id"];
  for (int m = 1; m < 4; ++m)
    (void)w.store->put(store::Table::kMembers,
                       {{"id", "m" + std::to_string(m)},
                        {"trip_id", id},
                        {"display_name", "Thành viên " + std::to_string(m)},
                        {"relation", "friend"},
                        {"passport_country", "VNM"},
                        {"passport_type", "ordinary"},
                        {"residence_country", "VNM"},
                        {"age", 20 + m},
                        {"held_documents", Json::array()}},
                       id);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto html = trips::buildTripPack(*w.trips, id, {}, nowInstant());
    if (!html) return state.SkipWithError("pack failed");
    bytes = html->size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OfflinePackFourMembersThreeDestinations)->Unit(benchmark::kMillisecond);

}  // namespace
