#include "store/backup.h"

#include <gtest/gtest.h>

#include <regex>

#include "tests/temp_dir.h"

namespace korvane::store {
namespace {

// Records what the store held when the vault was asked to go, and can be told to fail.
class RecordingVault : public VaultLink {
 public:
  explicit RecordingVault(RecordStore& store) : store_(store) {}
  void setAutoLockMinutes(double minutes) override { period = minutes; }
  Status wipe() override {
    ++wipes;
    auto trips = store_.list(Table::kTrips);
    trips_left_at_wipe = trips.ok() ? static_cast<int>(trips->size()) : -1;
    if (fail) return makeError("io", "Permission denied");
    return {};
  }
  bool unlocked() const override { return false; }
  Status removeTripDocs(std::string_view) override { return {}; }
  int wipes = 0;
  int trips_left_at_wipe = -2;
  double period = -1;
  bool fail = false;

 private:
  RecordStore& store_;
};

class StoreBackup : public ::testing::Test {
 protected:
  StoreBackup()
      : commands(host::fixedDataLocation(dir.path())),
        store(commands),
        repo(store),
        backup(repo, [] { return std::string("2026.10.1"); }) {
    repo.subscribeChanges([this] { ++notifications; });
  }

  Json exported() {
    auto file = backup.exportAllData();
    EXPECT_TRUE(file.ok());
    return file.ok() ? Json::parse(file->text) : Json();
  }

  testing::TempDir dir;
  host::HostCommands commands;
  RecordStore store;
  Repository repo;
  Backup backup;
  int notifications = 0;
};

TEST_F(StoreBackup, AnEmptyWorkspaceExportsEightEmptyTablesAndNoSettings) {
  ASSERT_TRUE(repo.saveSettings({{"ai_mode", "cloud"}}).ok());
  auto file = backup.exportAllData();
  ASSERT_TRUE(file.ok());
  Json json = Json::parse(file->text);
  std::vector<std::string> members;
  for (const auto& [name, value] : json.items()) members.push_back(name);
  EXPECT_EQ(members, (std::vector<std::string>{"format", "exported_at", "data_version", "tables"}));
  EXPECT_EQ(json["format"], "korvane.desktop.export.v1");
  EXPECT_EQ(json["data_version"], "2026.10.1");
  std::string stamp = json["exported_at"].get<std::string>();
  EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
  EXPECT_EQ(json["tables"].dump(),
            R"({"trips":[],"members":[],"bookings":[],"budget":[],"itinerary":[],)"
            R"("checklist":[],"alerts":[],"notes":[]})");
  EXPECT_EQ(file->text.rfind("{\n  \"format\": \"korvane", 0), 0u);  // two spaces per level
  EXPECT_NE(file->text.find("\n    \"trips\": [],\n"), std::string::npos);
  EXPECT_EQ(file->file_name, "korvane-export-" + stamp.substr(0, 10) + ".json");
  EXPECT_EQ(notifications, 1);  // the export itself announces nothing
}

TEST_F(StoreBackup, ExportListsRecordsAsStoredMostRecentlyEditedFirst) {
  Json older = parseJson(R"({"id":"t-old","name":"Nhật Bản","depart_date":"2026-11-01"})").value();
  Json newer = parseJson(R"({"id":"t-new","name":"Hàn Quốc"})").value();
  ASSERT_TRUE(store.put(Table::kTrips, older, "t-old").ok());
  ASSERT_TRUE(store.put(Table::kTrips, newer, "t-new").ok());
  ASSERT_TRUE(store.put(Table::kMembers, {{"id", "m1"}, {"trip_id", "t-old"}}, "t-old").ok());
  EXPECT_EQ(exported()["tables"]["trips"], Json::array({newer, older}));
  older["name"] = "Nhật";
  ASSERT_TRUE(store.put(Table::kTrips, older, "t-old").ok());  // edited: now first
  Json tables = exported()["tables"];
  EXPECT_EQ(tables["trips"], Json::array({older, newer}));
  EXPECT_EQ(tables["members"].size(), 1u);
}

TEST_F(StoreBackup, FileNameUsesTheUtcDate) {
  Instant late_evening = *parseTimestamp("2026-10-08T23:59:59.999Z");
  EXPECT_EQ(exportFileName(late_evening), "korvane-export-2026-10-08.json");
}

TEST_F(StoreBackup, WipeDeletesRecordsThenTheVaultThenAnnounces) {
  RecordingVault vault(store);
  repo.attachVault(&vault);
  ASSERT_TRUE(repo.saveSettings({{"ai_mode", "local"}, {"autolock_minutes", 1}}).ok());
  ASSERT_EQ(vault.period, 1);
  ASSERT_TRUE(repo.putRecord(Table::kTrips, {{"id", "t1"}, {"trip_id", "t1"}}).ok());
  ASSERT_TRUE(*repo.addAlertIfNew({{"trip_id", "t1"}, {"key", "k"}}));
  notifications = 0;

  ASSERT_TRUE(backup.wipeAllData().ok());
  EXPECT_EQ(vault.wipes, 1);
  EXPECT_EQ(vault.trips_left_at_wipe, 0);  // records were gone before the vault was touched
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ((*repo.getSettings())["ai_mode"], "off");
  // The running vault follows the settings back to the default period.
  EXPECT_EQ(vault.period, (*repo.getSettings())["autolock_minutes"].get<double>());
  for (Table table : kAllTables) EXPECT_TRUE(store.list(table)->empty()) << tableName(table);
  // After a wipe the same key may alert again.
  EXPECT_TRUE(*repo.addAlertIfNew({{"trip_id", "t1"}, {"key", "k"}}));
}

TEST_F(StoreBackup, AFailingVaultWipeIsReportedAndTheRecordsStayDeleted) {
  RecordingVault vault(store);
  vault.fail = true;
  repo.attachVault(&vault);
  ASSERT_TRUE(store.put(Table::kTrips, {{"id", "t1"}}, "t1").ok());
  Status wiped = backup.wipeAllData();
  ASSERT_FALSE(wiped.ok());
  EXPECT_EQ(wiped.error().message, "Permission denied");
  EXPECT_TRUE(store.list(Table::kTrips)->empty());
  EXPECT_EQ(notifications, 1);  // screens still learn that the records are gone
}

TEST_F(StoreBackup, WipeWithoutAVaultStillEmptiesTheStore) {
  ASSERT_TRUE(store.put(Table::kNotes, {{"id", "n"}}).ok());
  ASSERT_TRUE(backup.wipeAllData().ok());
  EXPECT_TRUE(store.list(Table::kNotes)->empty());
  EXPECT_EQ(notifications, 1);
}

}  // namespace
}  // namespace korvane::store
