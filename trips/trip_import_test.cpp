/*
 * Tests the trip payload, the plain JSON export and the import against a seeded workspace over a
 * real record store. Each import's result is compared with a text picture of the trip: every
 * record, table by table. This shows the sender's trip is unchanged and the new trip holds none of
 * the old ids. Other tests cover sanitising the trip and cutting its title, dropping personal
 * fields, the all-or-nothing write under an injected trigger and an over-deep record, and how the
 * export differs from a trip file.
 */
#include "trips/trip_import.h"

#include <gtest/gtest.h>

#include "store/sqlite.h"
#include "trips/share_file.h"
#include "trips/share_testing.h"

namespace korvane::trips {
namespace {

using store::Table;
// A fixed import time, so created_at and updated_at can be compared exactly.
constexpr const char* kNow = "2026-12-16T10:00:00.000Z";

// A failed listing gives an empty vector, which makes the comparisons fail rather than the test
// stop.
std::vector<Json> rowsOf(store::RecordStore& records, Table table, const std::string& trip) {
  auto rows = records.list(table, trip);
  return rows.ok() ? *rows : std::vector<Json>{};
}

// Every record of the trip, table by table, as text: a byte-for-byte picture of the trip.
std::string tripPicture(testing::ShareWorkspace& w, const std::string& trip) {
  std::string out;
  for (Table table : store::kAllTables) {
    if (table == Table::kTrips) {
      auto row = w.records.get(table, trip);
      out += row.ok() && row->has_value() ? dumpJson(**row) : "-";
      continue;
    }
    for (const Json& record : rowsOf(w.records, table, trip)) out += dumpJson(record);
  }
  return out;
}

class TripImport : public ::testing::Test {
 protected:
  TripImport() { trip = w.seedTrip(); }

  // The seeded trip's payload, with or without personal information; on failure an empty Json is
  // returned after the failed expectation.
  Json payload(bool personal = true) {
    auto built = buildTripPayload(w.repo, trip, personal, "test.1");
    EXPECT_TRUE(built.ok()) << (built.ok() ? "" : built.error().message);
    return built.ok() ? *built : Json();
  }
  std::string importOk(const Json& from) {
    auto imported = importTripPayload(w.repo, from, kNow);
    EXPECT_TRUE(imported.ok()) << (imported.ok() ? "" : imported.error().message);
    return imported.ok() ? (*imported)["id"].get<std::string>() : std::string();
  }

  testing::ShareWorkspace w;
  std::string trip;
};

TEST_F(TripImport, ImportMakesANewTripWithNewIdsAndLeavesTheSenderUntouched) {
  // The edits below add one member that addMembers must skip, because it has no display_name.
  Json file = payload();
  // A member without a name: skipped, and with it its mark and its place in the booking.
  file["members"].push_back({{"id", "gone-member"}, {"passport_country", "VNM"}});
  file["checklist"].push_back({{"id", "x"},
                               {"trip_id", trip},
                               {"member_id", "gone-member"},
                               {"key", "XKV:doc:photo"},
                               {"done", true}});
  file["bookings"][0]["member_ids"].push_back("gone-member");
  const std::string before = tripPicture(w, trip);

  // The same payload is imported twice to show that each import draws fresh ids.
  const std::string first = importOk(file);
  const std::string second = importOk(file);
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(w.notifications, 2);  // one per import
  EXPECT_EQ(tripPicture(w, trip), before);

  const std::string picture = tripPicture(w, first);
  // No sender id survives anywhere in the imported records, including inside member_ids and mark
  // ids.
  for (const std::string& old : {trip, w.self_id, w.child_id, std::string("gone-member"),
                                 std::string("b-1"), std::string("l-1"), std::string("i-1")})
    EXPECT_EQ(picture.find(old), std::string::npos) << old;

  auto members = *w.repo.listMembers(first);
  // Only Lan and the child are imported; the nameless member is gone.
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0]["display_name"], "Lan");
  EXPECT_EQ(members[0]["trip_id"], first);
  auto booking = rowsOf(w.records, Table::kBookings, first).at(0);
  // The booking's member_ids are the two new member ids in the sent order, with "gone-member"
  // dropped.
  EXPECT_EQ(booking["member_ids"], Json({members[0]["id"], members[1]["id"]}));
  auto marks = *w.repo.listMarks(first);
  // The mark added for the skipped member is dropped, leaving the two seeded marks.
  ASSERT_EQ(marks.size(), 2u);
  for (const Json& mark : marks)
    EXPECT_EQ(mark["id"], first + ":" + mark["member_id"].get<std::string>() + ":XKV:doc:photo");
  std::vector<std::string> labels;
  const std::vector<Json> lines = *w.repo.listBudgetLines(first);
  for (const Json& line : lines) labels.push_back(line["label"]);
  std::vector<std::string> sent;
  for (const Json& line : file["budget"]) sent.push_back(line["label"]);
  // Budget lines are written in reverse so that the store's newest-first listing repeats the
  // sender's order.
  EXPECT_EQ(labels, sent);  // store order survives the trip

  // A mark of the new trip can be unticked there without touching the sender's.
  ASSERT_TRUE(
      w.repo.setMark(first, members[0]["id"].get<std::string>(), "XKV:doc:photo", false).ok());
  EXPECT_EQ(tripPicture(w, trip), before);
}

TEST_F(TripImport, TheTripIsSanitisedAndItsTitleCutToWholeCharacters) {
  Json file = payload();
  std::string title;
  // 250 two-byte characters, beyond the 200-character limit.
  for (int i = 0; i < 250; ++i) title += "Đ";
  file["trip"]["title"] = title;
  file["trip"]["route_segments"] = "SIN";
  file["trip"]["emergency"] = {{"insurer", "X"}};
  file["trip"]["rule_snapshot"] = Json::array();
  file["trip"]["archived"] = true;
  file["members"][0]["held_documents"] = "visa";
  auto imported = importTripPayload(w.repo, file, kNow);
  ASSERT_TRUE(imported.ok()) << imported.error().message;
  const Json& t = *imported;
  EXPECT_EQ(t["title"].get<std::string>().size(), 400u);  // 200 two-byte characters
  EXPECT_EQ(t["route_segments"], Json::array());
  EXPECT_EQ(t["emergency"], Json({{"contacts", Json::array()}}));
  EXPECT_EQ(t["rule_snapshot"], Json::object());
  EXPECT_EQ(t["archived"], false);
  EXPECT_EQ(t["created_at"], kNow);
  EXPECT_EQ(t["updated_at"], kNow);
  EXPECT_EQ((*w.repo.listMembers(t["id"].get<std::string>()))[0]["held_documents"], Json::array());
  // A direct check of the cut: the two-byte Đ is kept whole and "b" is cut.
  EXPECT_EQ(firstChars("aĐb", 2), "aĐ");
}

TEST_F(TripImport, WithoutPersonalInformationNoAgeExpiryInsurerOrContactsTravel) {
  // Imports a payload built without personal information, then reads the stored rows back.
  const std::string id = importOk(payload(false));
  auto stored = *w.trips.getTrip(id);
  EXPECT_EQ((*stored)["emergency"], Json({{"contacts", Json::array()}}));
  const std::vector<Json> members = *w.repo.listMembers(id);
  for (const Json& member : members) {
    EXPECT_FALSE(member.contains("age"));
    EXPECT_FALSE(member.contains("passport_expiry"));
  }
  // The personal payload still carries insurer and age, so the absence above comes from the export
  // choice.
  Json personal = payload(true);
  EXPECT_EQ(personal["trip"]["emergency"]["insurer"], "Bảo Việt");
  EXPECT_EQ(personal["members"][0]["age"], 34);
}

// A failure half-way (forced by a trigger of a second connection, on the itinerary that comes
// after the trip, members and bookings) stores nothing at all and notifies nobody.
TEST_F(TripImport, AFailureHalfWayOrARefusedRecordStoresNothing) {
  const auto counts = w.rowCounts();
  {
    // A second connection to the same database file installs a trigger that aborts any itinerary
    // insert for a trip other than the sender's, that is for the import's rows. The itinerary is
    // planned after the trip, members and bookings, so the failure comes part-way through the
    // write.
    auto db = store::Connection::open(w.dir.path() / store::kDatabaseFileName);
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(
        db->execute("CREATE TRIGGER refuse BEFORE INSERT ON itinerary WHEN NEW.trip_id <> '" +
                    trip + "' BEGIN SELECT RAISE(ABORT, 'injected'); END")
            .ok());
  }
  // The import fails and the row counts show that the rows planned before the itinerary were not
  // kept.
  EXPECT_FALSE(importTripPayload(w.repo, payload(), kNow).ok());
  EXPECT_EQ(w.rowCounts(), counts);

  // Nests 1 inside 80 arrays, deep enough for the store to refuse the record as bad_record, which
  // the import reports as the invalid-payload message.
  Json deep = 1;
  for (int i = 0; i < 80; ++i) deep = Json::array({deep});
  Json file = payload();
  file["bookings"][0]["notes"] = deep;
  auto refused = importTripPayload(w.repo, file, kNow);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, kInvalidPayloadMessage);
  EXPECT_EQ(w.rowCounts(), counts);
  EXPECT_EQ(w.notifications, 0);
}

TEST_F(TripImport, TheJsonExportIsIndentedAndIsNoTripFile) {
  auto text = buildTripJsonExport(w.repo, trip, kNow);
  ASSERT_TRUE(text.ok());
  // The text begins with format then exported_at, each indented two spaces.
  EXPECT_EQ(text->rfind("{\n  \"format\": \"korvane.trip.v1\",\n  \"exported_at\"", 0), 0u);
  Json parsed = *parseJson(*text);
  // The plain export always keeps personal fields; it has no include_personal switch.
  EXPECT_EQ(parsed["members"][0]["age"], 34);  // personal fields stay in the archive copy
  EXPECT_EQ(parsed["checklist"].size(), 2u);
  // The export is plain JSON and not a sealed file, so opening it as a trip file fails with the
  // not-a-trip-file message.
  auto opened = openTripFile(*text, "whatever-password");
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().message, "Tệp không phải tệp chuyến đi Korvane.");

  // An unknown trip id gives the not-found message from the record loading.
  auto missing = buildTripPayload(w.repo, "no-such-trip", true, "v");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "Không tìm thấy chuyến đi.");
}

}  // namespace
}  // namespace korvane::trips
