// Backup: the whole-workspace export to one readable JSON file, and the wipe of all user data.
//
// The export is a one-way archive (format korvane.desktop.export.v1): every table's records as
// stored, newest first, except the settings record; the vault is never part of it. The wipe
// deletes every record, then the vault (once a vault is attached to the repository), then
// announces the change so every open screen shows the empty workspace.
//
// Ownership: holds a reference to the Repository, which must outlive it. The data-version
// accessor names the active rule data, asked afresh on every export.
// Threading: the core thread, like the repository.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/dates.h"
#include "base/json.h"
#include "base/result.h"
#include "store/repository.h"

namespace korvane::store {

inline constexpr const char* kExportFormat = "korvane.desktop.export.v1";

struct ExportFile {
  std::string text;       // the file's content, JSON indented by two spaces
  std::string file_name;  // the name offered in the save dialog
};

// "korvane-export-YYYY-MM-DD.json" for the UTC date of `now`.
std::string exportFileName(Instant now);
// The file text from exportAll()'s tables object. Pure.
std::string buildExportText(const Json& tables, std::string_view data_version, Instant now);

class Backup {
 public:
  using DataVersion = std::function<std::string()>;

  Backup(Repository& repository, DataVersion data_version)
      : repository_(repository), data_version_(std::move(data_version)) {}

  Result<ExportFile> exportAllData();
  // A failing record wipe stops before the vault; a failing vault wipe leaves the records
  // deleted. Either error is returned, and the change is announced in every case, since some
  // records may already be gone.
  Status wipeAllData();

 private:
  Repository& repository_;
  DataVersion data_version_;
};

}  // namespace korvane::store
