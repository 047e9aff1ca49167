// RecordStore: every workspace record of the user as a JSON document in `korvane.db`.
//
// Nine fixed tables share one row shape (id, trip_id, data, updated_at); `data` is the whole
// record as compact JSON with its members in their own order, `updated_at` the stamp of the last
// put. The store knows nothing of record formats; the workspace repository gives them meaning.
// Table names reach SQL only from the fixed list below, never from a caller's text.
//
// The database opens on first use, in the data folder that the host's paths record names (asking
// for it also creates the folder; the database and its WAL, shared-memory and journal files must
// be plain files there, never links), in write-ahead-log mode: an acknowledged write survives
// the process being killed. A failed opening is remembered and every later call fails with it,
// until the process restarts. Single puts and removes are their own statements; putAll,
// removeTrip, putUnlessAny and putEachNew are one write transaction each, so they land whole or not
// at all (their checks hold even against another connection to the file).
//
// Ownership: holds a reference to the HostCommands, which must outlive it; owns the connection.
// Threading: thread-safe; operations on one store run one at a time under its mutex.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "host/host_commands.h"
#include "store/sqlite.h"

namespace korvane::store {

// In the order of creation, of deletion in removeTrip and wipe, and of the export.
enum class Table {
  kTrips,
  kMembers,
  kBookings,
  kBudget,
  kItinerary,
  kChecklist,
  kAlerts,
  kSettings,
  kNotes
};

inline constexpr std::array<Table, 9> kAllTables = {
    Table::kTrips,     Table::kMembers, Table::kBookings, Table::kBudget, Table::kItinerary,
    Table::kChecklist, Table::kAlerts,  Table::kSettings, Table::kNotes};

inline constexpr const char* kDatabaseFileName = "korvane.db";

const char* tableName(Table table);
// The table called `name`, or an error "unknown table: <name>".
Result<Table> tableNamed(std::string_view name);

// One record of a batched put: the table, the record and its trip column (empty: none).
struct PendingPut {
  Table table;
  Json record;
  std::string trip_id;
};

class RecordStore {
 public:
  explicit RecordStore(const host::HostCommands& commands) : commands_(commands) {}
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // Opens the database now rather than on first use; later calls answer the same way.
  Status open();

  // The table's records, newest `updated_at` first; with a non-empty trip id only that trip's.
  Result<std::vector<Json>> list(Table table, std::string_view trip_id = {});
  Result<std::optional<Json>> get(Table table, std::string_view id);
  // Inserts or replaces the row of the record's `id`. The record must be an object whose `id`
  // is non-empty text. An empty trip id is stored as none.
  Status put(Table table, const Json& record, std::string_view trip_id = {});
  // Every put of the batch in one transaction: all are stored, or (on any failure) none.
  Status putAll(const std::vector<PendingPut>& puts);
  Status remove(Table table, std::string_view id);
  // Every table's rows of the trip, in table order, then the trip's own row; one transaction.
  Status removeTrip(std::string_view trip_id);
  // Number of rows per trip column value of the table (rows without a trip are not counted).
  Result<std::map<std::string, int, std::less<>>> countByTrip(Table table);
  // Every row of every table; tables and the schema row stay.
  Status wipe();
  // One member per table except settings, in table order, each that table's list().
  Result<Json> exportAll();
  // Opens the store when needed (so the file and its tables exist) and gives the database file,
  // for a reader with a connection of its own: the backup export reads a snapshot on another
  // thread while this store goes on serving.
  Result<std::filesystem::path> databaseFile();

  // Puts the record unless a stored record of the table satisfies `matches`; true when stored.
  Result<bool> putUnlessAny(Table table, const Json& record, std::string_view trip_id,
                            const std::function<bool(const Json&)>& matches);
  // Puts each record of the batch (all of `table`) whose text member `member` no stored record
  // of the table holds, nor an earlier record of the batch; one transaction that reads the
  // stored values once. Which records were stored, in batch order.
  Result<std::vector<bool>> putEachNew(Table table, const std::vector<PendingPut>& puts,
                                       std::string_view member);

 private:
  Status ensureOpen();
  Status openDatabase();
  Status switchToWal();
  Status createSchema();  // inside openDatabase's write transaction
  Result<Statement*> statement(const std::string& sql);
  Result<std::vector<Json>> selectRecords(Table table, const std::string& sql,
                                          std::string_view param);
  Status putLocked(Table table, const Json& record, std::string_view trip_id);
  Status runWithParam(const std::string& sql, std::string_view param);
  // Runs `body` inside BEGIN IMMEDIATE … COMMIT; any failure rolls everything back.
  Status inTransaction(const std::function<Status()>& body);

  const host::HostCommands& commands_;
  std::mutex mutex_;
  std::optional<Error> open_failure_;
  Connection db_;
  std::map<std::string, Statement, std::less<>> statements_;
};

}  // namespace korvane::store
