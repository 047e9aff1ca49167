#include "store/backup.h"

#include "store/sqlite.h"

namespace korvane::store {
namespace {

// Every table but settings, in table order, from one read transaction of a connection of its
// own: the store's mutex is never taken, so other calls (writes included, the database being in
// WAL mode) go on while this reads.
class SnapshotReader {
 public:
  explicit SnapshotReader(Backup::Progress progress) : progress_(std::move(progress)) {}

  Result<Json> read(const std::filesystem::path& file) {
    auto db = Connection::open(file, Connection::Links::kRefuse);
    if (!db) return db.error();
    // A writer's checkpoint can hold the file briefly; wait for it rather than fail.
    if (Status s = db->execute("PRAGMA busy_timeout = 5000"); !s) return s.error();
    // The snapshot starts with the first read and holds until the end of the transaction.
    if (Status s = db->execute("BEGIN"); !s) return s.error();
    auto tables = readTables(*db);
    (void)db->execute("COMMIT");
    return tables;
  }

 private:
  Result<Json> readTables(Connection& db) {
    if (progress_) {
      auto total = countRecords(db);
      if (!total) return total.error();
      total_ = *total;
    }
    Json out = Json::object();
    for (Table table : kAllTables) {
      if (table == Table::kSettings) continue;
      auto records = readTable(db, table);
      if (!records) return records.error();
      out[tableName(table)] = std::move(*records);
    }
    report();
    return out;
  }

  Result<std::size_t> countRecords(Connection& db) {
    std::size_t total = 0;
    for (Table table : kAllTables) {
      if (table == Table::kSettings) continue;
      auto count = db.queryText(std::string("SELECT COUNT(*) FROM ") + tableName(table));
      if (!count) return count.error();
      total += count->has_value() ? std::stoull(**count) : 0;
    }
    return total;
  }

  Result<Json> readTable(Connection& db, Table table) {
    const std::string name = tableName(table);
    auto stmt = db.prepare("SELECT data FROM " + name + " ORDER BY updated_at DESC");
    if (!stmt) return stmt.error();
    Json records = Json::array();
    for (;;) {
      auto row = stmt->step();
      if (!row) return row.error();
      if (!*row) break;
      auto record = parseJson(stmt->columnView(0));
      if (!record) {
        return makeError("corrupt_record", "table " + name +
                                               " holds a record that is not valid JSON (" +
                                               record.error().message + ")");
      }
      records.push_back(std::move(*record));
      if (++done_ % kExportProgressRecords == 0) report();
    }
    return records;
  }

  void report() {
    if (!progress_) return;
    progress_(Json{{"event", "progress"}, {"task", "export"}, {"done", done_}, {"total", total_}});
  }

  Backup::Progress progress_;
  std::size_t done_ = 0;
  std::size_t total_ = 0;
};

}  // namespace

std::string exportFileName(Instant now) {
  return "korvane-export-" + isoOf(now) + ".json";
}

std::string buildExportText(const Json& tables, std::string_view data_version, Instant now) {
  Json file = Json::object();
  file["format"] = kExportFormat;
  file["exported_at"] = timestampOf(now);
  file["data_version"] = std::string(data_version);
  file["tables"] = tables;
  return file.dump(2, ' ', false, Json::error_handler_t::replace);
}

Result<ExportFile> Backup::exportAllData() {
  auto file = repository_.recordStore().databaseFile();
  if (!file) return file.error();
  auto tables = SnapshotReader(progress_).read(*file);
  if (!tables) return tables.error();
  Instant now = nowInstant();
  std::string version = data_version_ ? data_version_() : std::string();
  return ExportFile{buildExportText(*tables, version, now), exportFileName(now)};
}

void Backup::exportAllDataAsync(Done done) {
  if (!executor_) return done(exportAllData());
  // On the core thread: the store is opened (or its failure known) and the rule data named
  // before the worker starts, so the worker touches nothing the core thread owns.
  auto file = repository_.recordStore().databaseFile();
  if (!file) return done(file.error());
  std::string version = data_version_ ? data_version_() : std::string();
  // `done` is called on the worker too: the answer it carries is as large as the file, and
  // turning it into the transport's text must not hold up the core thread either. Nothing of
  // the core's state is touched on the way.
  auto work = [path = *file, version, progress = progress_, done = std::move(done)] {
    auto tables = SnapshotReader(progress).read(path);
    if (!tables) return done(tables.error());
    Instant now = nowInstant();
    done(ExportFile{buildExportText(*tables, version, now), exportFileName(now)});
  };
  executor_->offload(std::move(work), [] {});
}

Status Backup::wipeAllData() {
  if (Status s = repository_.recordStore().wipe(); !s) {
    // Tables emptied before the failing one stay empty; let open screens catch up.
    repository_.notifyChanges();
    return s;
  }
  Status vault_wiped;
  if (VaultLink* vault = repository_.vault()) {
    vault_wiped = vault->wipe();
    // The settings are back to their defaults; the running vault must not keep the old period
    // (a 1-minute choice would go on locking after 1 minute while the screen shows 5).
    const Json defaults = defaultSettings();
    if (defaults["autolock_minutes"].is_number())
      vault->setAutoLockMinutes(defaults["autolock_minutes"].get<double>());
  }
  // The records are gone whatever the vault did: open screens must not keep showing them.
  repository_.notifyChanges();
  return vault_wiped;
}

}  // namespace korvane::store
