/*
 * Holds the active rule store and its info record, lets callers subscribe listeners, and replaces
 * the pair, notifying only after the swap. Listeners sit in a separately shared list, so an
 * unsubscribe closure can keep a weak reference and outlive the holder. The document overload
 * builds the store first and swaps only when the build succeeds. The derived lists read the
 * current store's adapters in their stored order.
 */
#include "rules/active_set.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "rules/built_in.h"

namespace korvane::rules {
namespace {

// The constructor cannot report failure, so this either returns the built-in store or prints the
// error and ends the process.
std::shared_ptr<const RuleStore> builtInOrExit() {
  const auto& built = builtInStore();
  if (!built) {
    std::fprintf(stderr, "%s\n", built.error().message.c_str());
    std::exit(70);  // EX_SOFTWARE: the shipped data is broken
  }
  return *built;
}

// An absent timestamp becomes JSON null instead of being left out, so every key appears in the
// record.
Json orNull(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

}  // namespace

Json RuleInfo::toJson() const {
  return Json{{"source", source},
              {"data_version", data_version},
              {"installed_at", orNull(installed_at)},
              {"pack_created_at", orNull(pack_created_at)},
              {"adapter_count", adapter_count}};
}

// info_ is derived from *store_, so store_ must be set first, which member declaration order
// ensures.
ActiveSet::ActiveSet() : store_(builtInOrExit()), info_(builtInInfo(*store_)) {}

ActiveSet::ActiveSet(std::shared_ptr<const RuleStore> store, RuleInfo info)
    : store_(std::move(store)), info_(std::move(info)) {}

std::function<void()> ActiveSet::subscribe(ListenerHandle listener) {
  auto& list = listeners_->list;
  // A null handle or one already present is not added, but a closure is still returned; calling it
  // erases every equal handle.
  if (listener && std::find(list.begin(), list.end(), listener) == list.end())
    list.push_back(listener);
  std::weak_ptr<Listeners> weak = listeners_;
  return [weak, listener] {
    if (auto listeners = weak.lock()) std::erase(listeners->list, listener);
  };
}

Status ActiveSet::replaceActiveSet(std::shared_ptr<const RuleStore> store, RuleInfo info) {
  // The null check runs before any assignment, so a refused call leaves the store, the info and
  // the listeners untouched.
  if (!store) return makeError("bad_params", "no rule store to activate");
  store_ = std::move(store);
  info_ = std::move(info);
  // A listener may subscribe or unsubscribe others while we notify: iterate over a snapshot and
  // skip those removed meanwhile.
  const std::vector<ListenerHandle> snapshot = listeners_->list;
  for (const ListenerHandle& listener : snapshot) {
    const auto& now = listeners_->list;
    if (std::find(now.begin(), now.end(), listener) != now.end()) (*listener)();
  }
  return {};
}

Status ActiveSet::replaceActiveSet(std::span<const Json> documents, RuleInfo info) {
  auto built = buildRuleStore(documents, info.data_version);
  // On a build failure this returns before the swap, so no listener is called.
  if (!built) return built.error();
  return replaceActiveSet(std::move(*built), std::move(info));
}

std::vector<std::string> activeCountryCodes(const ActiveSet& set) {
  std::vector<std::string> codes;
  for (const Adapter& a : set.store()->listAdapters()) codes.push_back(a.country.iso3);
  return codes;
}

std::vector<PickEntry> activePickList(const ActiveSet& set) {
  std::vector<PickEntry> entries;
  for (const Adapter& a : set.store()->listAdapters())
    entries.push_back({a.country.iso3, a.country.name_vi, a.country.name, a.country.flag});
  return entries;
}

}  // namespace korvane::rules
