// ActiveSet: the process-wide holder of the active rule store and its information record.
//
// One per process, owned by the core's composition root (api::CoreServices). It starts with the
// built-in set; a data pack install or a reset swaps in another complete store through
// replaceActiveSet, which then calls every listener once, synchronously, in subscription order. A
// listener that reads store() and info() sees the new pair. Listeners are argument-less callbacks
// identified by their shared_ptr, so subscribing the same one twice keeps one entry; the returned
// unsubscribe function is safe to call after the holder is gone.
//
// Thread contract: used on the core thread only (RPC methods run there one at a time). The stores
// it hands out are immutable and may be read anywhere.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "rules/rule_store.h"

namespace korvane::rules {

// Where the active data came from.
struct RuleInfo {
  std::string source;                          // "bundled" or "pack"
  std::string data_version;                    // e.g. "2026.10.1"
  std::optional<std::string> installed_at;     // timestamp; null for the built-in set
  std::optional<std::string> pack_created_at;  // timestamp; null for the built-in set
  Int adapter_count = 0;                       // for a pack, the count the pack declares

  Json toJson() const;
};

using Listener = std::function<void()>;
using ListenerHandle = std::shared_ptr<const Listener>;

class ActiveSet {
 public:
  // The built-in set. A built-in document that fails validation is a build defect: the process
  // prints the validation error on stderr and exits, as it cannot run without rule data.
  ActiveSet();
  ActiveSet(std::shared_ptr<const RuleStore> store, RuleInfo info);
  ActiveSet(const ActiveSet&) = delete;
  ActiveSet& operator=(const ActiveSet&) = delete;

  const std::shared_ptr<const RuleStore>& store() const { return store_; }
  const RuleInfo& info() const { return info_; }

  // Returns the unsubscribe function.
  std::function<void()> subscribe(ListenerHandle listener);

  // Makes the pair active, then notifies. A null store is refused and changes nothing.
  Status replaceActiveSet(std::shared_ptr<const RuleStore> store, RuleInfo info);
  // Builds a store from documents under info.data_version and makes it active; when any document
  // fails, returns the validation error and the previous set stays active.
  Status replaceActiveSet(std::span<const Json> documents, RuleInfo info);

 private:
  struct Listeners {
    std::vector<ListenerHandle> list;
  };

  std::shared_ptr<const RuleStore> store_;
  RuleInfo info_;
  std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
};

// The ISO3 codes of the active set, in list order.
std::vector<std::string> activeCountryCodes(const ActiveSet& set);

struct PickEntry {
  std::string iso3;
  std::string name_vi;
  std::string name;
  std::string flag;
};
// {iso3, name_vi, name, flag} of the active set, in list order.
std::vector<PickEntry> activePickList(const ActiveSet& set);

}  // namespace korvane::rules
