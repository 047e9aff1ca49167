// Test helpers of trip share files and offline packs: a workspace in a temporary data folder with
// one fully filled trip (personal details, two members, bookings, budget, itinerary, marks) over
// the Korvania test adapter. Header-only; tests and benchmarks only. Single-threaded.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/test_adapters.h"
#include "host/host_commands.h"
#include "store/record_store.h"
#include "store/repository.h"
#include "tests/temp_dir.h"
#include "trips/trips.h"

namespace korvane::trips::testing {

inline std::shared_ptr<const rules::RuleStore> shareTestRules() {
  namespace et = engine::testing;
  et::Sections s;
  s.entry_rules = {et::visaJson("visa.vnm", {{"visa_required", true}, {"visa_type", "evisa"}})};
  s.application_routes = {et::routeJson("evisa", {{"channel", "online"}, {"grants", "evisa"}})};
  s.document_rules = {et::documentJson("photo", {})};
  auto built = et::storeOf({et::adapterWith(s)});
  if (!built) std::abort();  // a broken fixture must stop the run, not pass quietly
  return *built;
}

class ShareWorkspace {
 public:
  // Members are built in declaration order: the temporary dir first, then commands fixed at its
  // path, the record store over commands, the repository over the records, the active rule set,
  // and trips over repository and set.
  explicit ShareWorkspace(std::shared_ptr<const rules::RuleStore> rules = shareTestRules())
      : commands(host::fixedDataLocation(dir.path())),
        records(commands),
        repo(records),
        set(std::move(rules), rules::RuleInfo{"bundled", "test.1", {}, {}, 1}),
        trips(repo, set) {
    // Counts every change notification the repository sends, so tests can check how many writes
    // announced themselves.
    repo.subscribeChanges([this] { ++notifications; });
  }

  // Stores the sample trip "Đà Lạt & Huế" and returns its id; counts no notification.
  std::string seedTrip(const std::string& title = "Đà Lạt & Huế") {
    // The trip is created at a fixed timestamp so its created_at and updated_at do not depend on
    // the clock. When creation fails an empty id is returned and nothing further is seeded.
    auto created = trips.createTrip({{"title", title},
                                     {"destinations", {"XKV"}},
                                     {"depart_date", "2027-03-01"},
                                     {"return_date", "2027-03-08"},
                                     {"self",
                                      {{"display_name", "Lan"},
                                       {"passport_country", "VNM"},
                                       {"age", 34},
                                       {"passport_expiry", "2030-01-01"}}}},
                                    *parseTimestamp("2026-12-01T00:00:00.000Z"));
    if (!created) return {};
    Json trip = *created;
    trip_id = trip["id"].get<std::string>();
    // Emergency details are set through updateTrip after creation; they are the personal data that
    // an export without personal information drops.
    trip["emergency"] = {
        {"insurer", "Bảo Việt"},
        {"insurance_hotline", "1900 1234"},
        {"policy_ref", "HD-9"},
        {"contacts", {{{"name", "Minh"}, {"phone", "0901"}, {"relation", "anh"}}}}};
    (void)trips.updateTrip(trip);
    // The first listed member of the new trip is kept as self_id; bookings and marks below refer
    // to it.
    self_id = (*repo.listMembers(trip_id))[0]["id"].get<std::string>();
    // A fixed id for the second member, so tests can search an imported picture for it and expect
    // no match.
    child_id = "22222222-2222-4222-8222-222222222222";
    put(store::Table::kMembers, {{"id", child_id},
                                 {"trip_id", trip_id},
                                 {"display_name", "Bé An"},
                                 {"relation", "child"},
                                 {"passport_country", "VNM"},
                                 {"passport_type", "ordinary"},
                                 {"residence_country", "VNM"},
                                 {"age", 6},
                                 {"held_documents", Json::array()}});
    // Lists both members, so an import must remap both ids in member_ids.
    put(store::Table::kBookings, {{"id", "b-1"},
                                  {"trip_id", trip_id},
                                  {"kind", "flight"},
                                  {"title", "VN 300"},
                                  {"status", "paid"},
                                  {"member_ids", {self_id, child_id}},
                                  {"from", "SGN"},
                                  {"to", "XKV"},
                                  {"start", "2027-03-01T08:45"},
                                  {"end", "2027-03-01T12:00"},
                                  {"ref", "ABC123"},
                                  {"cost", {{"amount", 5200000}, {"currency", "VND"}}}});
    // Two budget lines in a known order; the import test checks that the imported trip lists them
    // in the same order.
    put(store::Table::kBudget, {{"id", "l-1"},
                                {"trip_id", trip_id},
                                {"group", "flight"},
                                {"label", "Vé máy bay"},
                                {"currency", "VND"}});
    put(store::Table::kBudget, {{"id", "l-2"},
                                {"trip_id", trip_id},
                                {"group", "hotel"},
                                {"label", "Khách sạn"},
                                {"currency", "VND"}});
    // Itinerary items are stored out of day order (day 2 before day 1).
    put(store::Table::kItinerary, {{"id", "i-1"},
                                   {"trip_id", trip_id},
                                   {"day", 2},
                                   {"title", "Chợ đêm"},
                                   {"time", "19:00"},
                                   {"place", "Phố cổ"}});
    put(store::Table::kItinerary,
        {{"id", "i-2"}, {"trip_id", trip_id}, {"day", 1}, {"title", "Nhận phòng"}});
    (void)repo.setMark(trip_id, self_id, "XKV:doc:photo", true);
    (void)repo.setMark(trip_id, child_id, "XKV:doc:photo", true);
    // Seeding must not count: tests start from zero notifications.
    notifications = 0;
    return trip_id;
  }

  // Writes straight to the record store rather than through the repository, using the record's
  // trip_id as owner, or an empty string when it has none; the result is ignored.
  void put(store::Table table, const Json& record) {
    (void)records.put(table, record, record.value("trip_id", std::string()));
  }

  // One count per table in kAllTables order. A table whose listing fails is recorded as 999
  // instead of stopping, so two snapshots can still be compared.
  std::vector<std::size_t> rowCounts() {
    std::vector<std::size_t> counts;
    for (store::Table table : store::kAllTables) {
      auto all = records.list(table);
      counts.push_back(all.ok() ? all->size() : 999);
    }
    return counts;
  }

  korvane::testing::TempDir dir;
  host::HostCommands commands;
  store::RecordStore records;
  store::Repository repo;
  rules::ActiveSet set;
  Trips trips;
  int notifications = 0;
  std::string trip_id, self_id, child_id;
};

}  // namespace korvane::trips::testing
