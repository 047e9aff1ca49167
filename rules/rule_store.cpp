#include "rules/rule_store.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <numeric>

#include "rules/validator.h"

namespace korvane::rules {
namespace {

template <class Map>
auto lookup(const Map& map, std::string_view key) -> typename Map::mapped_type {
  auto it = map.find(key);
  return it == map.end() ? nullptr : it->second;
}

// Vietnamese collation of country names; code-point order only if ICU cannot give the collator.
void sortByNameVi(std::vector<Adapter>& adapters) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale("vi"), status));
  std::vector<std::size_t> order(adapters.size());
  std::iota(order.begin(), order.end(), 0);
  if (U_SUCCESS(status) && collator) {
    std::vector<icu::UnicodeString> names;
    names.reserve(adapters.size());
    for (const Adapter& a : adapters)
      names.push_back(icu::UnicodeString::fromUTF8(a.country.name_vi));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
      UErrorCode cmp = U_ZERO_ERROR;
      return collator->compare(names[x], names[y], cmp) == UCOL_LESS;
    });
  } else {
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
      return adapters[x].country.name_vi < adapters[y].country.name_vi;
    });
  }
  std::vector<Adapter> sorted;
  sorted.reserve(adapters.size());
  for (std::size_t i : order) sorted.push_back(std::move(adapters[i]));
  adapters = std::move(sorted);
}

Error duplicateCountry(const Adapter& a, std::string path, std::string message) {
  return validationError(a.country.iso3, {Issue{std::move(path), std::move(message)}});
}

}  // namespace

const Adapter* RuleStore::getAdapter(std::string_view iso3) const {
  return lookup(by_iso3_, iso3);
}

const Adapter* RuleStore::getAdapterBySlug(std::string_view slug) const {
  return lookup(by_slug_, slug);
}

const SourceRecord* RuleStore::getSource(std::string_view id) const {
  return lookup(sources_, id);
}

const Rule* RuleStore::getRule(std::string_view rule_id) const {
  return lookup(rules_, rule_id);
}

void RuleStore::index() {
  std::size_t source_count = 0;
  std::size_t rule_count = 0;
  for (const Adapter& a : adapters_) {
    source_count += a.source_registry.size();
    for (const RuleSection& section : kRuleSections) rule_count += (a.*section.rules).size();
  }
  sources_.reserve(source_count);
  rules_.reserve(rule_count);
  std::unordered_map<std::string_view, std::size_t> source_position;
  for (const Adapter& a : adapters_) {
    by_iso3_.emplace(a.country.iso3, &a);
    by_slug_.emplace(a.country.slug, &a);
    for (const SourceRecord& s : a.source_registry) {
      sources_.insert_or_assign(s.id, &s);
      // A later visit replaces the value but keeps the first position.
      auto [it, inserted] = source_position.emplace(s.id, all_sources_.size());
      if (inserted)
        all_sources_.push_back(&s);
      else
        all_sources_[it->second] = &s;
    }
    for (const Rule* rule : allRules(a)) rules_.insert_or_assign(rule->rule_id, rule);
  }
}

Result<std::shared_ptr<const RuleStore>> buildRuleStore(std::span<const Json> documents,
                                                        std::string data_version) {
  auto store = std::make_shared<RuleStore>();
  store->version_ = std::move(data_version);
  store->adapters_.reserve(documents.size());
  std::unordered_map<std::string, std::size_t> iso3_seen;
  std::unordered_map<std::string, std::size_t> slug_seen;
  for (const Json& document : documents) {
    ValidationResult result = validateAdapter(document);
    if (!result.ok || !result.adapter)
      return validationError(readableIso3(document), result.issues);
    const Country& country = result.adapter->country;
    if (!iso3_seen.emplace(country.iso3, 0).second)
      return duplicateCountry(*result.adapter, "country.iso3",
                              "another document of the set is also " + country.iso3);
    if (!slug_seen.emplace(country.slug, 0).second)
      return duplicateCountry(*result.adapter, "country.slug",
                              "another document of the set also uses slug " + country.slug);
    store->adapters_.push_back(std::move(*result.adapter));
  }
  sortByNameVi(store->adapters_);
  store->index();
  return std::shared_ptr<const RuleStore>(std::move(store));
}

}  // namespace korvane::rules
