// Repository: the typed workspace layer over the record store that every screen uses.
//
// It gives the settings record its defaults, the per-trip lists their fixed orders, checklist
// marks their composite ids and alerts their once-per-key rule, and announces every write. Each
// write notifies the change listeners exactly once, after its last store write; reads never
// notify. Every call reads the store afresh; the repository keeps nothing but its listeners.
//
// Ownership: holds references to the RecordStore (must outlive it) and, once attached, to the
// vault link (must outlive it or be detached with attachVault(nullptr)).
// Threading: one thread at a time (the core thread). Listeners run synchronously on it, in
// subscription order, and may subscribe or unsubscribe while being notified.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "store/record_store.h"
#include "store/vault_link.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace korvane::store {

inline constexpr const char* kSettingsId = "settings";

// The settings record when nothing is stored.
Json defaultSettings();

class Repository {
 public:
  explicit Repository(RecordStore& store);
  ~Repository();
  Repository(const Repository&) = delete;
  Repository& operator=(const Repository&) = delete;

  RecordStore& recordStore() { return store_; }
  void attachVault(VaultLink* vault) { vault_ = vault; }
  VaultLink* vault() const { return vault_; }

  // Settings: the defaults overlaid with the stored record (stored values and extra members win).
  Result<Json> getSettings();
  // Overlays `partial` on the current settings, forces the id, stores, passes the auto-lock
  // period to the vault, notifies, returns the new record. Known members of the wrong type are
  // refused before anything is stored.
  Result<Json> saveSettings(const Json& partial);

  // Change notification.
  using Listener = std::function<void()>;
  std::function<void()> subscribeChanges(Listener listener);
  void notifyChanges();

  // Per-trip lists in their fixed orders. An empty trip id lists every trip's records.
  Result<std::vector<Json>> listMembers(std::string_view trip_id);
  Result<std::vector<Json>> listBookings(std::string_view trip_id);
  Result<std::vector<Json>> listBudgetLines(std::string_view trip_id);
  Result<std::vector<Json>> listItinerary(std::string_view trip_id);
  Result<std::vector<Json>> listMarks(std::string_view trip_id);
  Result<std::vector<Json>> listAlerts();

  // Stores the record with its own `trip_id` (none without one), then notifies.
  Status putRecord(Table table, const Json& record);
  Status removeRecord(Table table, std::string_view id);
  // The one mark of (trip, member, key), id "<trip>:<member>:<key>"; replaces an earlier one.
  Status setMark(std::string_view trip_id, std::string_view member_id, std::string_view key,
                 bool done);
  // Stores the alert unless one with the same `key` is stored; true when stored. The check and
  // the insert are one store transaction, so overlapping calls store one alert per key.
  Result<bool> addAlertIfNew(const Json& alert);
  // The same for a whole batch in one store transaction that reads the stored keys once: each
  // alert whose key is neither stored nor taken by an earlier one of the batch is stored. One
  // notification when anything was stored, none otherwise. A malformed alert stores nothing.
  // The number stored.
  Result<int> addAlertsIfNew(const std::vector<Json>& alerts);
  // Sets `read` on the stored alerts of these ids in one write (unknown ids and alerts already
  // read are passed over); one notification when anything changed. The number marked.
  Result<int> markAlertsRead(const std::vector<std::string>& ids);

 private:
  struct Subscriber {
    int token;
    std::shared_ptr<Listener> listener;
  };

  RecordStore& store_;
  VaultLink* vault_ = nullptr;
  std::vector<Subscriber> subscribers_;
  int next_token_ = 1;
  std::unique_ptr<icu::Collator> collator_;
};

}  // namespace korvane::store
