// Record store and repository over a workspace of 100,000 rows across 1,000 trips (100 members
// each): listing one trip's members (goal: at most 1 ms) and storing a record.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "store/clock.h"
#include "store/record_store.h"
#include "store/repository.h"

namespace {

using namespace korvane;
namespace fs = std::filesystem;

constexpr int kTrips = 1000;
constexpr int kMembersPerTrip = 100;

std::string tripId(int t) {
  return std::string("trip-").append(std::to_string(t));
}

Json memberRecord(int t, int m) {
  static const char* kNames[] = {"Nguyễn Văn An",  "Trần Thị Bình", "Lê Đức Dũng",   "Phạm Thu Hà",
                                 "Đặng Minh Khoa", "Võ Thị Lan",    "Bùi Quang Huy", "Đỗ Ngọc Ánh"};
  return Json{{"id", tripId(t).append("-m").append(std::to_string(m))},
              {"trip_id", tripId(t)},
              {"display_name", kNames[(t * 7 + m) % 8]},
              {"relation", m == 0 ? "self" : "friend"},
              {"birth_date", "1990-04-12"},
              {"passport_number", "C1234567"},
              {"passport_expiry", "2031-08-30"},
              {"nationality", "VNM"},
              {"notes", "Ăn chay, dị ứng hải sản"}};
}

// One workspace for every benchmark, filled once. The fill writes through one transaction of
// its own with the store's statement; the store itself puts one row per transaction.
struct Workspace {
  Workspace()
      : folder(fs::temp_directory_path() /
               std::string("korvane-store-bench-").append(std::to_string(::getpid()))) {
    fs::remove_all(folder);
    commands = std::make_unique<host::HostCommands>(host::fixedDataLocation(folder));
    store = std::make_unique<store::RecordStore>(*commands);
    repository = std::make_unique<store::Repository>(*store);
    if (!store->open().ok()) std::abort();
    auto db = store::Connection::open(folder / store::kDatabaseFileName);
    if (!db.ok() || !db->execute("BEGIN").ok()) std::abort();
    auto insert = db->prepare(
        "INSERT INTO members (id, trip_id, data, updated_at) VALUES ($1, $2, $3, $4) ON "
        "CONFLICT(id) DO UPDATE SET trip_id = excluded.trip_id, data = excluded.data, updated_at "
        "= excluded.updated_at");
    if (!insert.ok()) std::abort();
    // Interleave trips, as a real workspace grows, so one trip's rows are not contiguous.
    for (int m = 0; m < kMembersPerTrip; ++m) {
      for (int t = 0; t < kTrips; ++t) {
        Json record = memberRecord(t, m);
        insert->reset();
        if (!insert->bindText(1, record["id"].get<std::string>()).ok() ||
            !insert->bindText(2, tripId(t)).ok() || !insert->bindText(3, dumpJson(record)).ok() ||
            !insert->bindText(4, store::stampNow()).ok() || !insert->run().ok()) {
          std::abort();
        }
      }
    }
    insert->reset();
    if (!db->execute("COMMIT").ok()) std::abort();
  }
  ~Workspace() {
    repository.reset();
    store.reset();
    fs::remove_all(folder);
  }

  fs::path folder;
  std::unique_ptr<host::HostCommands> commands;
  std::unique_ptr<store::RecordStore> store;
  std::unique_ptr<store::Repository> repository;
};

Workspace& workspace() {
  static Workspace instance;
  return instance;
}

void BM_ListTripMembers(benchmark::State& state) {
  Workspace& w = workspace();
  int t = 0;
  for (auto _ : state) {
    auto members = w.store->list(store::Table::kMembers, tripId(t++ % kTrips));
    if (!members.ok() || members->size() != kMembersPerTrip) state.SkipWithError("list failed");
    benchmark::DoNotOptimize(members);
  }
}
BENCHMARK(BM_ListTripMembers)->Unit(benchmark::kMicrosecond);

// What a screen gets: the store's rows, then self first and Vietnamese name order.
void BM_RepositoryListMembers(benchmark::State& state) {
  Workspace& w = workspace();
  int t = 0;
  for (auto _ : state) {
    auto members = w.repository->listMembers(tripId(t++ % kTrips));
    if (!members.ok() || members->size() != kMembersPerTrip) state.SkipWithError("list failed");
    benchmark::DoNotOptimize(members);
  }
}
BENCHMARK(BM_RepositoryListMembers)->Unit(benchmark::kMicrosecond);

// One acknowledged upsert: one write transaction, durable before put() returns.
void BM_PutMember(benchmark::State& state) {
  Workspace& w = workspace();
  std::mt19937 random(7);
  for (auto _ : state) {
    int t = static_cast<int>(random() % kTrips), m = static_cast<int>(random() % kMembersPerTrip);
    if (!w.store->put(store::Table::kMembers, memberRecord(t, m), tripId(t)).ok()) {
      state.SkipWithError("put failed");
    }
  }
}
BENCHMARK(BM_PutMember)->Unit(benchmark::kMicrosecond);

void BM_GetMember(benchmark::State& state) {
  Workspace& w = workspace();
  int i = 0;
  for (auto _ : state) {
    int t = i % kTrips, m = (i / kTrips) % kMembersPerTrip;
    ++i;
    auto member = w.store->get(store::Table::kMembers, memberRecord(t, m)["id"].get<std::string>());
    if (!member.ok() || !member->has_value()) state.SkipWithError("get failed");
  }
}
BENCHMARK(BM_GetMember)->Unit(benchmark::kMicrosecond);

}  // namespace
