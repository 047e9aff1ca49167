#include "documents/photo_rpc.h"

#include <gtest/gtest.h>

#include "api/dispatcher.h"
#include "engine/test_adapters.h"
#include "tests/temp_dir.h"

namespace korvane::documents {
namespace {

const Instant kNow = *parseTimestamp("2026-10-08T09:30:00.000Z");

class PhotoRpcTest : public ::testing::Test {
 protected:
  PhotoRpcTest()
      : commands(host::fixedDataLocation(dir.path())),
        records(commands),
        repo(records),
        set(*engine::testing::storeOf({engine::testing::adapterWith({})}),
            rules::RuleInfo{"bundled", "test.1", {}, {}, 1}),
        trips(repo, set) {
    registerPhotoMethods(dispatcher, trips);
  }

  void create(const char* destination, const char* depart) {
    Json input{{"title", std::string("Đi ") + destination},
               {"destinations", {destination}},
               {"depart_date", depart},
               {"self", {{"display_name", "An"}, {"passport_country", "VNM"}}}};
    auto trip = trips.createTrip(input, kNow);
    ASSERT_TRUE(trip.ok()) << (trip.ok() ? "" : trip.error().message);
  }
  Json photoTypes() {
    Json answer = dispatcher.handleJson(Json{{"id", 1}, {"method", "photoTypes"}, {"params", {}}});
    EXPECT_FALSE(answer.contains("error")) << answer.dump();
    return answer.value("result", Json());
  }

  testing::TempDir dir;
  host::HostCommands commands;
  store::RecordStore records;
  store::Repository repo;
  rules::ActiveSet set;
  trips::Trips trips;
  api::Dispatcher dispatcher;
};

TEST_F(PhotoRpcTest, TheDatasetAndTheTypeOfTheFirstTrip) {
  Json empty = photoTypes();
  EXPECT_EQ(empty["specs"].size(), 18u);
  EXPECT_EQ(empty["source_registry"].size(), 34u);
  EXPECT_EQ(empty["initial_id"], "schengen_icao_35x45");  // no trip: the first type

  create("USA", "2027-03-01");
  EXPECT_EQ(photoTypes()["initial_id"], "usa_visa_2x2");
  create("JPN", "2027-01-10");  // departs earlier, so it is listed first
  EXPECT_EQ(photoTypes()["initial_id"], "jpn_visa_45x35");
}

}  // namespace
}  // namespace korvane::documents
