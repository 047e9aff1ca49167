#include "rules/rule_store.h"

#include <gtest/gtest.h>

#include "rules/test_fixtures.h"

namespace korvane::rules {
namespace {

using testing::fixture;
using testing::withCountry;

// A set whose names exercise Vietnamese collation (code-point order would differ).
std::vector<Json> collationSet() {
  Json basic = fixture("basic");
  Json full = fixture("full");
  return {withCountry(basic, "ITA", "italy", "Ý"),
          withCountry(basic, "IND", "india", "Ấn Độ"),
          withCountry(full, "AUT", "austria", "Áo"),
          withCountry(basic, "EGY", "egypt", "Ai Cập"),
          withCountry(basic, "TUR", "turkiye", "Thổ Nhĩ Kỳ"),
          withCountry(basic, "SAU", "saudi-arabia", "Ả Rập Xê Út"),
          withCountry(basic, "GBR", "united-kingdom", "Vương quốc Anh")};
}

std::shared_ptr<const RuleStore> build(const std::vector<Json>& documents) {
  auto store = buildRuleStore(documents, "2026.10.1");
  EXPECT_TRUE(store.ok()) << (store.ok() ? "" : store.error().message);
  return store.ok() ? *store : nullptr;
}

TEST(RuleStore, ListsAdaptersInVietnameseCollationOrder) {
  auto store = build(collationSet());
  ASSERT_TRUE(store);
  std::vector<std::string> names;
  for (const Adapter& a : store->listAdapters()) names.push_back(a.country.name_vi);
  EXPECT_EQ(names, (std::vector<std::string>{"Ả Rập Xê Út", "Ai Cập", "Áo", "Ấn Độ", "Thổ Nhĩ Kỳ",
                                             "Vương quốc Anh", "Ý"}));
  EXPECT_EQ(&store->listAdapters(), &store->listAdapters());
  EXPECT_EQ(store->version(), "2026.10.1");
  EXPECT_EQ(store->adapterCount(), 7u);
}

TEST(RuleStore, LookupsAreExactAndCaseSensitive) {
  auto store = build(collationSet());
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->getAdapter("AUT"));
  EXPECT_EQ(store->getAdapter("AUT")->country.slug, "austria");
  EXPECT_EQ(store->getAdapter("VNM"), nullptr);
  EXPECT_EQ(store->getAdapter("aut"), nullptr);
  ASSERT_TRUE(store->getAdapterBySlug("turkiye"));
  EXPECT_EQ(store->getAdapterBySlug("turkiye")->country.iso3, "TUR");
  EXPECT_EQ(store->getAdapterBySlug("TURKIYE"), nullptr);
  const Rule* visa = store->getRule("AUT.visa.vnm_ordinary_tourism");
  ASSERT_TRUE(visa);
  ASSERT_TRUE(visa->visa());
  EXPECT_EQ(visa->visa()->route_keys.size(), 3u);
  EXPECT_TRUE(store->getRule("AUT.medicine.cbd_cannabis"));  // the last section is indexed too
  EXPECT_EQ(store->getRule("aut.visa.vnm_ordinary_tourism"), nullptr);
  ASSERT_TRUE(store->getSource("EGY.immigration"));
  EXPECT_EQ(store->getSource("EGY.immigration")->tier, SourceTier::kA);
  EXPECT_EQ(store->getSource("EGY.nothing"), nullptr);
  SourceLookup sources{store.get()};
  EXPECT_EQ(sources.get("AUT.vac"), store->getSource("AUT.vac"));
}

TEST(RuleStore, AllSourcesKeepFirstPositionAndLastValue) {
  // Two adapters both register AAA.shared: the later visit (in list order) wins, at the first
  // position.
  Json a = withCountry(fixture("basic"), "AAA", "a", "A");
  Json b = withCountry(fixture("basic"), "BBB", "b", "B");
  Json shared = a["source_registry"][1];
  shared["id"] = "AAA.shared";
  shared["name"] = "first";
  a["source_registry"].push_back(shared);
  shared["name"] = "second";
  shared["country"] = "BBB";  // B's own page, registered under A's id
  b["source_registry"].insert(b["source_registry"].begin(), shared);
  auto store = build({b, a});  // listed A, B
  ASSERT_TRUE(store);
  std::vector<std::string> ids;
  for (const SourceRecord* s : store->allSources()) ids.push_back(s->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"AAA.immigration", "AAA.tourism_board", "AAA.shared",
                                           "BBB.immigration", "BBB.tourism_board"}));
  EXPECT_EQ(store->allSources()[2]->name, "second");
  EXPECT_EQ(store->getSource("AAA.shared")->name, "second");
}

TEST(RuleStore, TheFirstFailingDocumentAbortsTheBuild) {
  std::vector<Json> documents = collationSet();
  documents[3]["schema_version"] = "1.0";
  documents[5]["entry_rules"][0].erase("title_vi");
  auto store = buildRuleStore(documents, "x");
  ASSERT_FALSE(store.ok());
  EXPECT_EQ(store.error().code, "adapter_invalid");
  EXPECT_EQ(
      store.error().message,
      "Country adapter EGY failed validation:\n  - schema_version: schema_version must be \"1.1\"");
  documents[3] = Json::array();
  EXPECT_EQ(buildRuleStore(documents, "x").error().message,
            "Country adapter ??? failed validation:\n  - : Expected object, received array");
}

TEST(RuleStore, RefusesTwoDocumentsForOneCountry) {
  Json basic = fixture("basic");
  auto same_iso3 = buildRuleStore(
      std::vector<Json>{withCountry(basic, "AAA", "a", "A"), withCountry(basic, "AAA", "b", "B")},
      "x");
  ASSERT_FALSE(same_iso3.ok());
  EXPECT_EQ(same_iso3.error().message,
            "Country adapter AAA failed validation:\n  - country.iso3: another document of the "
            "set is also AAA");
  auto same_slug = buildRuleStore(
      std::vector<Json>{withCountry(basic, "AAA", "a", "A"), withCountry(basic, "BBB", "a", "B")},
      "x");
  ASSERT_FALSE(same_slug.ok());
  EXPECT_NE(same_slug.error().message.find("also uses slug a"), std::string::npos);
}

TEST(RuleStore, AnEmptySetIsAValidStore) {
  auto store = build({});
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->listAdapters().empty());
  EXPECT_EQ(store->getAdapter("JPN"), nullptr);
}

}  // namespace
}  // namespace korvane::rules
