// RuleStore: the read-only, in-memory index over one validated set of country adapters.
//
// buildRuleStore validates every document and either returns a complete store or the validation
// error of the first failing document (no partial store). Adapters are listed in Vietnamese
// collation order of country.name_vi; lookups by ISO3, slug, source id and rule id are exact,
// case-sensitive hash-map reads. The store owns its adapters; every pointer and reference it hands
// out lives as long as the store. Immutable once built: safe to read from any thread. Shared by
// std::shared_ptr so that a replaced set stays alive while a caller still reads it.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "rules/adapter.h"

namespace korvane::rules {

class RuleStore {
 public:
  const std::string& version() const { return version_; }
  // Sorted by country.name_vi (locale "vi"); the same list object on every call.
  const std::vector<Adapter>& listAdapters() const { return adapters_; }
  std::size_t adapterCount() const { return adapters_.size(); }
  const Adapter* getAdapter(std::string_view iso3) const;
  const Adapter* getAdapterBySlug(std::string_view slug) const;
  // One map over the registries of all adapters; a repeated id resolves to its last visit.
  const SourceRecord* getSource(std::string_view id) const;
  // Every distinct source id once, in order of first appearance.
  const std::vector<const SourceRecord*>& allSources() const { return all_sources_; }
  // One map over the all-rules sequences of all adapters.
  const Rule* getRule(std::string_view rule_id) const;

 private:
  friend Result<std::shared_ptr<const RuleStore>> buildRuleStore(std::span<const Json>,
                                                                 std::string);
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  template <class T>
  using Index = std::unordered_map<std::string, const T*, Hash, std::equal_to<>>;

  void index();

  std::string version_;
  std::vector<Adapter> adapters_;
  Index<Adapter> by_iso3_;
  Index<Adapter> by_slug_;
  Index<SourceRecord> sources_;
  std::vector<const SourceRecord*> all_sources_;
  Index<Rule> rules_;
};

// Validates `documents` in order and indexes them under `data_version`. A failing document gives
// the error "Country adapter <ISO3> failed validation: ..." (code "adapter_invalid"). Two
// documents for the same country (ISO3 or slug) are refused the same way: a set holds one
// adapter per destination.
Result<std::shared_ptr<const RuleStore>> buildRuleStore(std::span<const Json> documents,
                                                        std::string data_version);

// The one-member view through which the engine reads sources.
struct SourceLookup {
  const RuleStore* store;
  const SourceRecord* get(std::string_view id) const { return store->getSource(id); }
};

}  // namespace korvane::rules
