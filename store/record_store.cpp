#include "store/record_store.h"

#include <chrono>
#include <thread>
#include <unordered_set>

#include "store/clock.h"

namespace korvane::store {
namespace {

std::string str(Table table) {
  return tableName(table);
}

// Puts a used statement back to its initial state when the operation ends, so no finished or
// abandoned query keeps a read snapshot of the database open.
class ResetOnExit {
 public:
  explicit ResetOnExit(Statement* statement) : statement_(statement) {}
  ~ResetOnExit() { statement_->reset(); }
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;

 private:
  Statement* statement_;
};

// Records of the workspace are a few levels deep. A deeper one is refused: the export indents
// every level, so its size grows with the square of the depth.
constexpr int kMaxRecordDepth = 64;

bool nestsDeeperThan(const Json& value, int limit) {
  std::vector<std::pair<const Json*, int>> pending{{&value, 1}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (!node->is_structured()) continue;
    if (depth > limit) return true;
    for (const Json& child : *node) pending.emplace_back(&child, depth + 1);
  }
  return false;
}

Status checkRecord(const Json& record) {
  if (!record.is_object()) return makeError("bad_record", "record must be a JSON object");
  if (nestsDeeperThan(record, kMaxRecordDepth)) {
    return makeError("bad_record",
                     "record nests deeper than " + std::to_string(kMaxRecordDepth) + " levels");
  }
  auto id = record.find("id");
  if (id == record.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) {
    return makeError("bad_record", "record id must be a non-empty string");
  }
  return {};
}

std::optional<std::string> tripOrNone(std::string_view trip_id) {
  if (trip_id.empty()) return std::nullopt;
  return std::string(trip_id);
}

}  // namespace

const char* tableName(Table table) {
  switch (table) {
    case Table::kTrips:
      return "trips";
    case Table::kMembers:
      return "members";
    case Table::kBookings:
      return "bookings";
    case Table::kBudget:
      return "budget";
    case Table::kItinerary:
      return "itinerary";
    case Table::kChecklist:
      return "checklist";
    case Table::kAlerts:
      return "alerts";
    case Table::kSettings:
      return "settings";
    case Table::kNotes:
      return "notes";
  }
  return "notes";  // unreachable: every enumerator is listed above
}

Result<Table> tableNamed(std::string_view name) {
  for (Table table : kAllTables) {
    if (name == tableName(table)) return table;
  }
  return makeError("bad_table", "unknown table: " + std::string(name));
}

Status RecordStore::open() {
  std::lock_guard lock(mutex_);
  return ensureOpen();
}

Status RecordStore::ensureOpen() {
  if (db_.isOpen()) return {};
  if (open_failure_) return *open_failure_;
  Status opened = openDatabase();
  if (!opened) {
    statements_.clear();
    db_ = Connection();
    open_failure_ =
        makeError(opened.error().code, "cannot open the record store: " + opened.error().message);
    return *open_failure_;
  }
  return {};
}

Status RecordStore::openDatabase() {
  auto paths = commands_.appPaths();  // also creates the data folder
  if (!paths) return paths.error();
  // SQLite opens the database and its companions by name, so each is checked to be a plain file
  // of the data folder (never a link out of it); the library then refuses a link at open time.
  auto path = commands_.confinedFilePath(kDatabaseFileName);
  if (!path) return path.error();
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    auto companion = commands_.confinedFilePath(std::string(kDatabaseFileName) + suffix);
    if (!companion) return companion.error();
  }
  auto connection = Connection::open(*path, Connection::Links::kRefuse);
  if (!connection) return connection.error();
  db_ = std::move(connection).value();
  if (Status s = switchToWal(); !s) return s;
  // Up to 64 MiB of pages stay in memory, so listing a trip seldom waits for the file.
  if (Status s = db_.execute("PRAGMA cache_size = -65536"); !s) return s;
  // Another connection (a second process) may be creating the same tables: taking the write lock
  // first waits for it, where a read turned into a write would fail at once on its stale snapshot
  // ("database is locked"), and a failed opening is kept until restart.
  if (Status s = db_.execute("BEGIN IMMEDIATE"); !s) return s;
  Status schema = createSchema();
  if (!schema) {
    (void)db_.execute("ROLLBACK");
    return schema;
  }
  return db_.execute("COMMIT");
}

// Switching the journal needs the database to itself, and SQLite answers "busy" at once rather
// than through the busy handler while another connection is opening it (or writing): wait here,
// as long as any other write would.
Status RecordStore::switchToWal() {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    Status s = db_.execute("PRAGMA journal_mode = WAL");
    if (s || s.error().code != "sql_busy" || std::chrono::steady_clock::now() > deadline) return s;
    std::this_thread::sleep_for(5ms);
  }
}

Status RecordStore::createSchema() {
  for (Table table : kAllTables) {
    std::string t = str(table);
    Status created = db_.execute("CREATE TABLE IF NOT EXISTS " + t +
                                 " (id TEXT PRIMARY KEY, trip_id TEXT, data TEXT NOT NULL, "
                                 "updated_at TEXT NOT NULL)");
    if (!created) return created;
    Status indexed =
        db_.execute("CREATE INDEX IF NOT EXISTS idx_" + t + "_trip ON " + t + "(trip_id)");
    if (!indexed) return indexed;
  }
  if (Status s =
          db_.execute("CREATE TABLE IF NOT EXISTS schema_meta (key TEXT PRIMARY KEY, value TEXT)");
      !s) {
    return s;
  }
  return db_.execute("INSERT OR IGNORE INTO schema_meta (key, value) VALUES ('version', '1')");
}

Result<Statement*> RecordStore::statement(const std::string& sql) {
  auto found = statements_.find(sql);
  if (found != statements_.end()) return &found->second;
  auto prepared = db_.prepare(sql);
  if (!prepared) return prepared.error();
  auto inserted = statements_.emplace(sql, std::move(prepared).value());
  return &inserted.first->second;
}

Result<std::vector<Json>> RecordStore::selectRecords(Table table, const std::string& sql,
                                                     std::string_view param) {
  auto stmt = statement(sql);
  if (!stmt) return stmt.error();
  ResetOnExit reset(*stmt);
  if (!param.empty()) {
    if (Status s = (*stmt)->bindText(1, param); !s) return s.error();
  }
  std::vector<Json> records;
  for (;;) {
    auto row = (*stmt)->step();
    if (!row) return row.error();
    if (!*row) break;
    auto record = parseJson((*stmt)->columnView(0));
    if (!record) {
      return makeError("corrupt_record", "table " + str(table) +
                                             " holds a record that is not valid JSON (" +
                                             record.error().message + ")");
    }
    records.push_back(std::move(record).value());
  }
  return records;
}

Status RecordStore::runWithParam(const std::string& sql, std::string_view param) {
  auto stmt = statement(sql);
  if (!stmt) return stmt.error();
  ResetOnExit reset(*stmt);
  if (Status s = (*stmt)->bindText(1, param); !s) return s;
  return (*stmt)->run();
}

Result<std::vector<Json>> RecordStore::list(Table table, std::string_view trip_id) {
  std::lock_guard lock(mutex_);
  if (Status s = ensureOpen(); !s) return s.error();
  if (trip_id.empty()) {
    return selectRecords(table, "SELECT data FROM " + str(table) + " ORDER BY updated_at DESC", {});
  }
  return selectRecords(
      table, "SELECT data FROM " + str(table) + " WHERE trip_id = $1 ORDER BY updated_at DESC",
      trip_id);
}

Result<std::optional<Json>> RecordStore::get(Table table, std::string_view id) {
  std::lock_guard lock(mutex_);
  if (Status s = ensureOpen(); !s) return s.error();
  if (id.empty()) return std::optional<Json>{};  // no row can have an empty id
  auto records = selectRecords(table, "SELECT data FROM " + str(table) + " WHERE id = $1", id);
  if (!records) return records.error();
  if (records->empty()) return std::optional<Json>{};
  return std::optional<Json>(std::move(records->front()));
}

Status RecordStore::put(Table table, const Json& record, std::string_view trip_id) {
  if (Status s = checkRecord(record); !s) return s;
  std::lock_guard lock(mutex_);
  if (Status s = ensureOpen(); !s) return s;
  return putLocked(table, record, trip_id);
}

Status RecordStore::putLocked(Table table, const Json& record, std::string_view trip_id) {
  std::string t = str(table);
  auto stmt = statement("INSERT INTO " + t +
                        " (id, trip_id, data, updated_at) VALUES ($1, $2, $3, $4) ON CONFLICT(id) "
                        "DO UPDATE SET trip_id = excluded.trip_id, data = excluded.data, "
                        "updated_at = excluded.updated_at");
  if (!stmt) return stmt.error();
  ResetOnExit reset(*stmt);
  Statement& s = **stmt;
  Status bound = s.bindText(1, record["id"].get_ref<const std::string&>());
  if (bound) bound = s.bindOptionalText(2, tripOrNone(trip_id));
  if (bound) bound = s.bindText(3, dumpJson(record));
  if (bound) bound = s.bindText(4, stampNow());
  if (!bound) return bound;
  return s.run();
}

Status RecordStore::remove(Table table, std::string_view id) {
  std::lock_guard lock(mutex_);
  if (Status s = ensureOpen(); !s) return s;
  return runWithParam("DELETE FROM " + str(table) + " WHERE id = $1", id);
}

Status RecordStore::putAll(const std::vector<PendingPut>& puts) {
  for (const PendingPut& put : puts) {
    if (Status s = checkRecord(put.record); !s) return s;
  }
  std::lock_guard lock(mutex_);
  if (Status s = ensureOpen(); !s) return s;
  return inTransaction([&]() -> Status {
    for (const PendingPut& put : puts) {
      if (Status s = putLocked(put.table, put.record, put.trip_id); !s) return s;
    }
    return {};
  });
}

Status RecordStore::removeTrip(std::string_view trip_id) {
  if (trip_id.empty()) return makeError("bad_params", "trip id must not be empty");
  std::lock_guard lock(mutex_);
  if (Status s = ensureOpen(); !s) return s;
  return inTransaction([&]() -> Status {
    for (Table table : kAllTables) {
      Status s = runWithParam("DELETE FROM " + str(table) + " WHERE trip_id = $1", trip_id);
      if (!s) return s;
    }
    return runWithParam("DELETE FROM trips WHERE id = $1", trip_id);
  });
}

Result<std::map<std::string, int, std::less<>>> RecordStore::countByTrip(Table table) {
  std::lock_guard lock(mutex_);
  if (Status s = ensureOpen(); !s) return s.error();
  auto stmt = statement("SELECT trip_id, COUNT(*) FROM " + str(table) +
                        " WHERE trip_id IS NOT NULL GROUP BY trip_id");
  if (!stmt) return stmt.error();
  ResetOnExit reset(*stmt);
  std::map<std::string, int, std::less<>> counts;
  for (;;) {
    auto row = (*stmt)->step();
    if (!row) return row.error();
    if (!*row) break;
    counts[std::string((*stmt)->columnView(0))] = std::stoi(std::string((*stmt)->columnView(1)));
  }
  return counts;
}

Status RecordStore::inTransaction(const std::function<Status()>& body) {
  // IMMEDIATE takes the write lock at once, so another connection cannot slip a write in between.
  if (Status s = db_.execute("BEGIN IMMEDIATE"); !s) return s;
  Status outcome = body();
  if (outcome) outcome = db_.execute("COMMIT");
  if (!outcome) (void)db_.execute("ROLLBACK");
  return outcome;
}

Status RecordStore::wipe() {
  std::lock_guard lock(mutex_);
  if (Status s = ensureOpen(); !s) return s;
  for (Table table : kAllTables) {
    auto stmt = statement("DELETE FROM " + str(table));
    if (!stmt) return stmt.error();
    ResetOnExit reset(*stmt);
    if (Status s = (*stmt)->run(); !s) return s;
  }
  return {};
}

Result<Json> RecordStore::exportAll() {
  std::lock_guard lock(mutex_);
  if (Status s = ensureOpen(); !s) return s.error();
  Json out = Json::object();
  for (Table table : kAllTables) {
    if (table == Table::kSettings) continue;
    auto records =
        selectRecords(table, "SELECT data FROM " + str(table) + " ORDER BY updated_at DESC", {});
    if (!records) return records.error();
    out[tableName(table)] = Json(std::move(records).value());
  }
  return out;
}

Result<std::filesystem::path> RecordStore::databaseFile() {
  std::lock_guard lock(mutex_);
  if (Status s = ensureOpen(); !s) return s.error();
  return commands_.confinedFilePath(kDatabaseFileName);
}

Result<bool> RecordStore::putUnlessAny(Table table, const Json& record, std::string_view trip_id,
                                       const std::function<bool(const Json&)>& matches) {
  if (Status s = checkRecord(record); !s) return s.error();
  std::lock_guard lock(mutex_);
  if (Status s = ensureOpen(); !s) return s.error();
  // IMMEDIATE takes the write lock before reading, so no other connection can insert between
  // the check and the insert.
  if (Status s = db_.execute("BEGIN IMMEDIATE"); !s) return s.error();
  auto outcome = [&]() -> Result<bool> {
    auto existing =
        selectRecords(table, "SELECT data FROM " + str(table) + " ORDER BY updated_at DESC", {});
    if (!existing) return existing.error();
    for (const Json& stored : *existing) {
      if (matches(stored)) return false;
    }
    if (Status s = putLocked(table, record, trip_id); !s) return s.error();
    return true;
  }();
  if (outcome.ok() && *outcome) {
    if (Status s = db_.execute("COMMIT"); !s) {
      (void)db_.execute("ROLLBACK");
      return s.error();
    }
    return true;
  }
  (void)db_.execute("ROLLBACK");
  return outcome;
}

Result<std::vector<bool>> RecordStore::putEachNew(Table table, const std::vector<PendingPut>& puts,
                                                  std::string_view member) {
  for (const PendingPut& put : puts) {
    if (Status s = checkRecord(put.record); !s) return s.error();
  }
  const std::string path = "$." + std::string(member);
  std::vector<bool> stored(puts.size(), false);
  std::lock_guard lock(mutex_);
  if (Status s = ensureOpen(); !s) return s.error();
  Status outcome = inTransaction([&]() -> Status {
    // SQLite picks the one member out of each row: parsing every stored record here would cost
    // more than the whole rest of a batch.
    auto stmt = statement("SELECT json_extract(data, $1) FROM " + str(table) +
                          " WHERE json_type(data, $1) = 'text'");
    if (!stmt) return stmt.error();
    std::unordered_set<std::string> held;
    {
      ResetOnExit reset(*stmt);
      if (Status s = (*stmt)->bindText(1, path); !s) return s;
      for (;;) {
        auto row = (*stmt)->step();
        if (!row) return row.error();
        if (!*row) break;
        held.emplace((*stmt)->columnView(0));
      }
    }
    for (std::size_t i = 0; i < puts.size(); ++i) {
      auto value = puts[i].record.find(member);
      if (value == puts[i].record.end() || !value->is_string()) continue;
      if (!held.insert(value->get<std::string>()).second) continue;
      if (Status s = putLocked(table, puts[i].record, puts[i].trip_id); !s) return s;
      stored[i] = true;
    }
    return {};
  });
  if (!outcome) return outcome.error();
  return stored;
}

}  // namespace korvane::store
