// CoreServices: the composition root of the core, shared by every transport.
//
// Owns the subsystem objects for one data location and registers their RPC methods with a
// dispatcher. Each subsystem adds its objects here and its methods in registerAll(). Construct
// once per process (tests: once per case); must outlive the dispatcher it registered with.
// Methods run on the core thread, which CoreServices owns: transports post their calls to
// coreThread(), and the destructor stops it before any subsystem object goes away.
#pragma once

#include <string>
#include <vector>

#include "api/core_thread.h"
#include "api/dispatcher.h"
#include "api/events.h"
#include "documents/ocr_engine.h"
#include "documents/vault.h"
#include "host/app_updater.h"
#include "host/data_folder.h"
#include "host/file_store.h"
#include "host/host_commands.h"
#include "host/http_client.h"
#include "rules/active_set.h"
#include "rules/pack_update.h"
#include "rules/packs.h"
#include "store/backup.h"
#include "store/record_store.h"
#include "store/repository.h"
#include "trips/trips.h"

namespace korvane::api {

class CoreServices {
 public:
  // `extra_origins` join the HTTP client's allow-list (korvane-preview's loopback test servers);
  // `cloud_base` replaces the cloud model's API address when not empty (a loopback fake, which
  // must be among the allowed origins too).
  CoreServices(host::DataLocation location, EventHub& events,
               std::vector<host::Origin> extra_origins = {}, std::string cloud_base = {});
  ~CoreServices();
  CoreServices(const CoreServices&) = delete;
  CoreServices& operator=(const CoreServices&) = delete;

  void registerAll(Dispatcher& dispatcher);

  const host::HostCommands& hostCommands() const { return host_commands_; }
  const host::FileStore& fileStore() const { return file_store_; }
  EventHub& events() { return events_; }
  CoreThread& coreThread() { return core_; }
  documents::Vault& vault() { return vault_; }
  store::RecordStore& recordStore() { return record_store_; }
  store::Repository& repository() { return repository_; }
  rules::ActiveSet& rules() { return rules_; }
  // Data packs: install, reset and the start-up load over rules() and fileStore(); its trusted
  // key table may be extended before serving (korvane-preview's test option).
  rules::PackContext& packs() { return packs_; }
  // The desktop host switches the application updater on; elsewhere (the preview) it answers
  // that updates are only for the desktop program.
  host::AppUpdater& appUpdater() { return app_updater_; }
  trips::Trips& trips() { return trips_; }

 private:
  void wireVault();

  EventHub& events_;
  host::HostCommands host_commands_;
  host::FileStore file_store_;
  // Rule data: the active adapter set (built-in at start); replacements go out as "rules" events.
  rules::ActiveSet rules_;
  rules::PackContext packs_{rules_, file_store_, rules::trustedPackKeys(), nullptr};
  // Persistence: every repository notification goes to the interface as {"event":"changes"}.
  store::RecordStore record_store_;
  store::Repository repository_;
  store::Backup backup_;
  // The vault: its notifications go out as {"event":"vault","state":...}; key derivation and its
  // auto-lock run through the core thread.
  CoreThread core_;
  documents::Vault vault_;
  // Outbound HTTP (allow-list) and the application updater; requests run on core_'s workers.
  host::HttpClient http_;
  // Text recognition: one worker thread owns the one engine; its progress goes out as events.
  documents::OcrWorker ocr_;
  host::AppUpdater app_updater_;
  // checkPackUpdate and downloadPack: the data-pack server through http_, installs into packs_.
  rules::PackUpdater pack_updater_{http_, core_, packs_};
  // Trips over the repository (whose attached vault removes trip documents) and the rule set.
  trips::Trips trips_{repository_, rules_};
  // Where the advisor asks the cloud model; empty means the real API.
  std::string cloud_base_;
};

}  // namespace korvane::api
