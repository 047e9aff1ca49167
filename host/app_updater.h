// AppUpdater: the application updater behind the updates screen's second card.
//
// check() answers, in this order: without the desktop host (the preview) the "only in the
// desktop program" text; a store install and then a portable install with their texts, without
// contacting any server; otherwise it reads the release manifest at the update endpoint
// ({version, notes, pub_date, platforms: {"<target>-<arch>": {url, signature}}}) and reports
// whether its version is newer than this program's. The release found is kept; install() takes
// only that release (named by its version), so the interface cannot hand in an address or a
// signature of its own.
//
// install() downloads the package through the HttpClient (allow-list, size cap), publishing
// {"event":"progress","task":"app_update","stage":"Started","content_length":N} and then
// {"stage":"Progress","chunk_length":n} events; verifies the minisign signature against the
// embedded update public key; writes the new executable beside the running one, flushes it to
// disk and renames it over the old one; then restarts. Nothing is replaced unless the signature
// verified, and a failure on the way leaves the old executable as it was.
//
// Threading: check() and install() are called on the core thread and answer there; the network
// and disk work runs on a worker through the Executor. The executor and the client must outlive
// the updater, and the executor must be stopped before the updater goes away.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "api/core_thread.h"
#include "base/json.h"
#include "base/result.h"
#include "host/data_folder.h"
#include "host/http_client.h"

namespace korvane::api {
class Dispatcher;
}

namespace korvane::host {

inline constexpr const char* kAppUpdateNoHostVi =
    "Chỉ kiểm tra cập nhật ứng dụng trong bản Windows.";
inline constexpr const char* kAppUpdateStoreVi =
    "Bản cài từ Microsoft Store được cập nhật tự động qua Store.";
inline constexpr const char* kAppUpdatePortableVi =
    "Bản portable không tự cập nhật — tải bản mới ở trang Tải về.";

struct UpdaterConfig {
  std::string endpoint;         // <update base>/desktop/<target>-<arch>/latest.json
  std::string platform;         // "<target>-<arch>", the manifest's platforms key
  std::string public_key;       // Base64 of the minisign public key file
  std::string current_version;  // this program's version
  std::size_t max_package = 512u * 1024u * 1024u;
  // The executable to replace (the running one).
  std::function<std::optional<std::filesystem::path>()> executable;
  // Starts the new executable in place of this process; returns only on failure.
  std::function<Status(const std::filesystem::path&)> restart;
};

// The build's configuration: endpoint from the update base, embedded key, this executable,
// restart by exec.
UpdaterConfig standardUpdaterConfig();

struct AppRelease {
  std::string version;
  std::optional<std::string> notes;
  std::string url;
  std::string signature;
};

// Dotted numeric versions (an optional leading "v"): negative, zero or positive like a - b;
// nothing when either is not of that form.
std::optional<int> compareAppVersions(std::string_view a, std::string_view b);

// The release the manifest offers for `platform`, or an Error (Vietnamese message) naming what
// is missing.
Result<AppRelease> readReleaseManifest(const Json& manifest, std::string_view platform);

// Writes `bytes` beside `target`, flushes it, gives it the target's permissions and renames it
// over the target. On failure the target is untouched and the temporary file removed.
Status replaceFileAtomically(const std::filesystem::path& target, std::string_view bytes);

class AppUpdater {
 public:
  using Reply = std::function<void(Result<Json>)>;
  using Publish = std::function<void(const Json& event)>;

  AppUpdater(const HttpClient& http, DataLocation location, api::Executor& executor,
             Publish publish, UpdaterConfig config = standardUpdaterConfig());

  // Only the desktop host updates the program; the preview never does.
  void setHostPresent(bool present) { host_present_ = present; }

  // {available false, error_vi} | {available false} | {available true, version, notes?, update}.
  void check(Reply reply);
  // Installs the release of the last check whose version is `version`, then restarts. Answers
  // only when something failed (or the restart itself failed): an Error with a Vietnamese message.
  void install(const std::string& version, Reply reply);

 private:
  Status downloadAndReplace(const AppRelease& release) const;

  const HttpClient& http_;
  DataLocation location_;
  api::Executor& executor_;
  Publish publish_;
  UpdaterConfig config_;
  bool host_present_ = false;
  bool installing_ = false;
  std::optional<AppRelease> pending_;
};

// Registers checkAppUpdate {} and installAppUpdate {update: {version}}.
void registerAppUpdateMethods(api::Dispatcher& dispatcher, AppUpdater& updater);

}  // namespace korvane::host
