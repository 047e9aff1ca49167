// Telling rows of the shipped adapters for South-East Asia, Oceania and India, read through the
// built-in store as every screen reads them. A destination whose document is not shipped yet is
// skipped, not failed; a shipped one must keep the values the engine's verdicts depend on.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "rules/built_in.h"
#include "rules/shipped_test_support.h"
#include "rules/validator.h"

namespace korvane::rules {
namespace {

using namespace shipped_support;

TEST(ShippedBatch2, LaosCitesTheVietnameseConsularPageUnderItsOwnPrefix) {
  if (store().getAdapter("LAO") == nullptr) GTEST_SKIP() << "LAO not shipped yet";
  const SourceRecord* source = store().getSource("LAO.lanhsu_vn");
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->country, "VNM");
  EXPECT_EQ(source->tier, SourceTier::kA);
  const auto& cited = ruleOrFail("LAO.visa.vnm_ordinary_tourism").source_ids;
  EXPECT_NE(std::ranges::find(cited, "LAO.lanhsu_vn"), cited.end());

  // The same Vietnamese page under any other prefix is refused: only the LAO. id lets it in.
  auto documents = builtInDocuments();
  ASSERT_TRUE(documents.ok()) << documents.error().message;
  for (Json document : *documents) {
    if (readableIso3(document) != "LAO") continue;
    Json foreign;
    for (const Json& record : document.at("source_registry"))
      if (record.at("id") == "LAO.lanhsu_vn") foreign = record;
    foreign["id"] = "VNM.lanhsu_vn";
    document["source_registry"].push_back(foreign);
    ValidationResult result = validateAdapter(document);
    ASSERT_EQ(result.issues.size(), 1u);
    EXPECT_EQ(result.issues[0].path, "source_registry.VNM.lanhsu_vn");
    EXPECT_EQ(result.issues[0].message, "source id should be prefixed with LAO.");
  }
}

TEST(ShippedBatch2, AustraliaYellowFeverIsMandatoryUnderTheAttestation) {
  if (store().getAdapter("AUS") == nullptr) GTEST_SKIP() << "AUS not shipped yet";
  const Rule& rule = ruleOrFail("AUS.health.yellow_fever");
  ASSERT_NE(rule.health(), nullptr);
  EXPECT_TRUE(rule.health()->mandatory);
  const AttestationCondition* attestation = attestationOf(rule.conditions);
  ASSERT_NE(attestation, nullptr);
  EXPECT_EQ(attestation->key, "visited_yellow_fever_country");
  EXPECT_FALSE(attestation->label_vi.empty());
}

TEST(ShippedBatch2, NeighboursAreVisaFreeWithAStayLimitAndNoRoute) {
  const std::map<std::string, Int> kStayDays = {{"IDN", 30}, {"LAO", 30}, {"KHM", 30},
                                                {"PHL", 30}, {"MMR", 14}, {"BRN", 14}};
  for (const auto& [iso3, days] : kStayDays) {
    if (store().getAdapter(iso3) == nullptr) continue;
    SCOPED_TRACE(iso3);
    const Rule& rule = ruleOrFail(iso3 + ".visa.vnm_ordinary_tourism");
    ASSERT_NE(rule.visa(), nullptr);
    EXPECT_EQ(rule.passport_country, "VNM");
    EXPECT_EQ(rule.passport_type, PassportType::kOrdinary);
    EXPECT_EQ(rule.visa()->visa_required, false);
    EXPECT_EQ(rule.visa()->visa_type, VisaKind::kVisaFree);
    EXPECT_EQ(rule.visa()->max_stay_days, days);
    EXPECT_TRUE(rule.visa()->route_keys.empty());
  }
}

TEST(ShippedBatch2, OceaniaAndIndiaNeedAVisaThatCanBeSoughtOnline) {
  for (const std::string iso3 : {"AUS", "NZL", "IND"}) {
    const Adapter* adapter = store().getAdapter(iso3);
    if (adapter == nullptr) continue;
    SCOPED_TRACE(iso3);
    const Rule& rule = ruleOrFail(iso3 + ".visa.vnm_ordinary_tourism");
    ASSERT_NE(rule.visa(), nullptr);
    EXPECT_EQ(rule.visa()->visa_required, true);
    bool online = false;
    for (const std::string& key : rule.visa()->route_keys) {
      const Route* route = routeOf(*adapter, key);
      ASSERT_NE(route, nullptr) << key;
      online = online || (route->channel == Channel::kOnline && route->is_official);
    }
    EXPECT_TRUE(online);
  }
  // Residence decides where Australian biometrics are taken.
  if (const Adapter* aus = store().getAdapter("AUS")) {
    const Rule& avac = ruleOrFail("AUS.route.avac_biometrics");
    ASSERT_FALSE(avac.conditions.empty());
    auto* residence = std::get_if<ResidenceInCondition>(&avac.conditions[0]);
    ASSERT_NE(residence, nullptr);
    EXPECT_EQ(residence->countries, std::vector<std::string>{"VNM"});
    const Route* agency = routeOf(*aus, "agency_assist");
    ASSERT_NE(agency, nullptr);
    EXPECT_FALSE(agency->is_official);
  }
}

TEST(ShippedBatch2, TransitNamesOnlyTheDestinationsOwnAirports) {
  const std::map<std::string, std::set<std::string>> kAirports = {
      {"IDN", {"CGK", "DPS"}},
      {"PHL", {"MNL"}},
      {"KHM", {"PNH"}},
      {"LAO", {"VTE"}},
      {"AUS", {"SYD", "MEL", "BNE", "PER"}},
      {"NZL", {"AKL", "CHC", "ZQN"}}};
  for (const auto& [iso3, airports] : kAirports) {
    const Adapter* adapter = store().getAdapter(iso3);
    if (adapter == nullptr) continue;
    SCOPED_TRACE(iso3);
    std::set<TransitMode> modes;
    for (const Rule& rule : adapter->transit_rules) {
      modes.insert(rule.transit()->mode);
      for (const std::string& code : rule.transit()->airports)
        EXPECT_TRUE(airports.contains(code)) << rule.rule_id << " names " << code;
    }
    EXPECT_TRUE(modes.contains(TransitMode::kAirside));
    EXPECT_TRUE(modes.contains(TransitMode::kLandside));
  }
}

TEST(ShippedBatch2, AucklandTransitNeedsAVisaUnlessTheTravellerHoldsAnAustralianOne) {
  if (store().getAdapter("NZL") == nullptr) GTEST_SKIP() << "NZL not shipped yet";
  const Rule& needsVisa = ruleOrFail("NZL.transit.vnm_airside_akl");
  ASSERT_NE(needsVisa.transit(), nullptr);
  EXPECT_EQ(needsVisa.transit()->visa_required, true);
  EXPECT_EQ(needsVisa.transit()->visa_type, VisaKind::kTransitVisa);
  ASSERT_EQ(needsVisa.exceptions.size(), 1u);
  EXPECT_TRUE(holdsAny(needsVisa.exceptions[0].when, HeldDocument::kVisaAus));

  const Rule& withAustralianVisa = ruleOrFail("NZL.transit.vnm_airside_aus_visa");
  ASSERT_NE(withAustralianVisa.transit(), nullptr);
  EXPECT_TRUE(holdsAny(withAustralianVisa.conditions, HeldDocument::kVisaAus));
  EXPECT_EQ(withAustralianVisa.transit()->visa_type, VisaKind::kEta);
}

}  // namespace
}  // namespace korvane::rules
