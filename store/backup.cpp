#include "store/backup.h"

namespace korvane::store {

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
  auto tables = repository_.recordStore().exportAll();
  if (!tables) return tables.error();
  Instant now = nowInstant();
  std::string version = data_version_ ? data_version_() : std::string();
  return ExportFile{buildExportText(*tables, version, now), exportFileName(now)};
}

Status Backup::wipeAllData() {
  if (Status s = repository_.recordStore().wipe(); !s) {
    // Tables emptied before the failing one stay empty; let open screens catch up.
    repository_.notifyChanges();
    return s;
  }
  Status vault_wiped;
  if (VaultLink* vault = repository_.vault()) vault_wiped = vault->wipe();
  // The records are gone whatever the vault did: open screens must not keep showing them.
  repository_.notifyChanges();
  return vault_wiped;
}

}  // namespace korvane::store
