// Telling rows of the shipped Schengen adapters, read through the built-in store as every screen
// reads them, and the engine's first answer for each of them. A destination whose document is not
// shipped yet is skipped, not failed; a shipped one must keep the values the verdicts depend on:
// the 90/180 rule, the residence-permit exception, the dated fee versions and the insurance floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/dates.h"
#include "engine/assess.h"
#include "rules/built_in.h"
#include "rules/shipped_test_support.h"

namespace korvane::rules {
namespace {

using namespace shipped_support;

const std::vector<std::string> kSchengen = {"DEU", "FRA", "ITA", "ESP", "AUT",
                                            "NLD", "CZE", "HUN", "GRC", "PRT"};

std::vector<std::string> shipped() {
  std::vector<std::string> out;
  for (const std::string& iso3 : kSchengen)
    if (store().getAdapter(iso3) != nullptr) out.push_back(iso3);
  return out;
}

TEST(ShippedBatch3, VisaRuleCarriesTheNinetyInOneEightyRuleAndThePermitException) {
  for (const std::string& iso3 : shipped()) {
    SCOPED_TRACE(iso3);
    EXPECT_TRUE(store().getAdapter(iso3)->country.schengen);
    const Rule& rule = ruleOrFail(iso3 + ".visa.vnm_ordinary_tourism");
    ASSERT_NE(rule.visa(), nullptr);
    EXPECT_EQ(rule.passport_country, "VNM");
    EXPECT_EQ(rule.passport_type, PassportType::kOrdinary);
    EXPECT_EQ(rule.visa()->visa_required, true);
    EXPECT_EQ(rule.visa()->visa_type, VisaKind::kStickerVisa);
    EXPECT_EQ(rule.visa()->max_stay_days, 90);
    EXPECT_EQ(rule.visa()->stay_window_days, 180);
    ASSERT_EQ(rule.exceptions.size(), 1u);
    EXPECT_EQ(rule.exceptions[0].id, "schengen_residence_permit");
    ASSERT_EQ(rule.exceptions[0].when.size(), 1u);
    auto* holds = std::get_if<HoldsAnyCondition>(&rule.exceptions[0].when[0]);
    ASSERT_NE(holds, nullptr);
    EXPECT_EQ(holds->documents, std::vector<HeldDocument>{HeldDocument::kPrSchengen});
  }
}

TEST(ShippedBatch3, EveryStateHasOneStayLimitForAnyPassport) {
  for (const std::string& iso3 : shipped()) {
    SCOPED_TRACE(iso3);
    std::vector<const Rule*> limits;
    for (const Rule& rule : store().getAdapter(iso3)->entry_rules)
      if (rule.stayLimit()) limits.push_back(&rule);
    ASSERT_EQ(limits.size(), 1u);
    EXPECT_EQ(limits[0]->passport_country, std::nullopt);
    EXPECT_EQ(limits[0]->stayLimit()->max_stay_days, 90);
    EXPECT_EQ(limits[0]->stayLimit()->stay_window_days, 180);
  }
}

TEST(ShippedBatch3, FeeLinesAreVersionedAtTheJune2024Change) {
  struct Line {
    const char* suffix;
    FeePayer payer;
    double amount;
    const char* from;
    std::optional<std::string> until;
  };
  const Line kLines[] = {
      {"fee.visa_adult.v1", FeePayer::kAdult, 80, "2020-02-02", "2024-06-10"},
      {"fee.visa_adult.v2", FeePayer::kAdult, 90, "2024-06-11", std::nullopt},
      {"fee.visa_child.v1", FeePayer::kChild, 40, "2020-02-02", "2024-06-10"},
      {"fee.visa_child.v2", FeePayer::kChild, 45, "2024-06-11", std::nullopt},
  };
  for (const std::string& iso3 : shipped()) {
    for (const Line& line : kLines) {
      SCOPED_TRACE(iso3 + "." + line.suffix);
      const Rule& rule = ruleOrFail(iso3 + "." + line.suffix);
      ASSERT_NE(rule.fee(), nullptr);
      EXPECT_EQ(rule.fee()->payer, line.payer);
      EXPECT_EQ(rule.fee()->amount, line.amount);
      EXPECT_EQ(rule.fee()->currency, "EUR");
      EXPECT_EQ(rule.valid_from, line.from);
      EXPECT_EQ(rule.valid_until, line.until);
      if (line.payer == FeePayer::kChild) {
        EXPECT_EQ(rule.fee()->child_age_min, 6);
        EXPECT_EQ(rule.fee()->child_age_max, 11);
      }
    }
    // The two versions of one line must group together, or both amounts would be shown.
    EXPECT_EQ(ruleOrFail(iso3 + ".fee.visa_adult.v1").fee()->label_vi,
              ruleOrFail(iso3 + ".fee.visa_adult.v2").fee()->label_vi);
  }
}

TEST(ShippedBatch3, TravelInsuranceNamesTheThirtyThousandEuroFloor) {
  for (const std::string& iso3 : shipped()) {
    SCOPED_TRACE(iso3);
    const Rule& rule = ruleOrFail(iso3 + ".doc.travel_insurance");
    ASSERT_NE(rule.document(), nullptr);
    EXPECT_EQ(rule.document()->level, DocumentLevel::kRequired);
    ASSERT_TRUE(rule.document()->min_coverage.has_value());
    EXPECT_EQ(rule.document()->min_coverage->amount, 30000);
    EXPECT_EQ(rule.document()->min_coverage->currency, "EUR");
  }
}

TEST(ShippedBatch3, RoutesAreSplitByResidence) {
  for (const std::string& iso3 : shipped()) {
    SCOPED_TRACE(iso3);
    const Adapter& adapter = *store().getAdapter(iso3);
    const Rule& visa = ruleOrFail(iso3 + ".visa.vnm_ordinary_tourism");
    ASSERT_NE(visa.visa(), nullptr);
    bool inVietnam = false;
    for (const std::string& key : visa.visa()->route_keys) {
      const Route* route = routeOf(adapter, key);
      ASSERT_NE(route, nullptr) << key;
      if (!route->is_official) continue;
      const Rule& rule = ruleOrFail(iso3 + ".route." + key);
      ASSERT_FALSE(rule.conditions.empty()) << key;
      if (auto* in = std::get_if<ResidenceInCondition>(&rule.conditions[0])) {
        EXPECT_EQ(in->countries, std::vector<std::string>{"VNM"});
        inVietnam = true;
      } else {
        auto* notIn = std::get_if<ResidenceNotInCondition>(&rule.conditions[0]);
        ASSERT_NE(notIn, nullptr) << key;
        EXPECT_EQ(notIn->countries, std::vector<std::string>{"VNM"});
      }
    }
    EXPECT_TRUE(inVietnam);
  }
  // A tour operator is a paid service, never the official channel.
  for (const std::string iso3 : {"DEU", "FRA", "ITA", "ESP"}) {
    const Adapter* adapter = store().getAdapter(iso3);
    if (adapter == nullptr) continue;
    const Route* agency = routeOf(*adapter, "tour_operator");
    ASSERT_NE(agency, nullptr) << iso3;
    EXPECT_FALSE(agency->is_official) << iso3;
  }
}

TEST(ShippedBatch3, TransitNamesOnlyTheStatesOwnAirports) {
  const std::map<std::string, std::set<std::string>> kAirports = {
      {"DEU", {"FRA", "MUC", "BER"}}, {"FRA", {"CDG", "ORY", "NCE"}}, {"NLD", {"AMS"}}};
  for (const auto& [iso3, airports] : kAirports) {
    const Adapter* adapter = store().getAdapter(iso3);
    if (adapter == nullptr) continue;
    SCOPED_TRACE(iso3);
    bool airsideFree = false;
    for (const Rule& rule : adapter->transit_rules) {
      for (const std::string& code : rule.transit()->airports)
        EXPECT_TRUE(airports.contains(code)) << rule.rule_id << " names " << code;
      if (rule.transit()->mode == TransitMode::kAirside)
        airsideFree = rule.transit()->visa_required == false;
      else
        EXPECT_EQ(rule.transit()->visa_required, true) << rule.rule_id;
    }
    EXPECT_TRUE(airsideFree);
  }
}

// The engine's answer for a default traveller, and the two profile facts the Schengen pattern
// exists for: a child's fee line and a residence permit that removes the visa rule.
engine::DestinationAssessment assessOne(const std::string& iso3, Json extra = Json::object()) {
  Json profile{{"passport_country", "VNM"},
               {"residence_country", "VNM"},
               {"destination_country", iso3},
               {"purpose", "tourism"}};
  for (const auto& [key, value] : extra.items()) profile[key] = value;
  auto trip = engine::assessTrip(profile, store(), *parseTimestamp("2026-10-08T09:00:00Z"));
  EXPECT_TRUE(trip.ok()) << (trip.ok() ? "" : trip.error().message);
  return trip.ok() ? trip->destinations.at(0) : engine::DestinationAssessment{};
}

std::vector<Money> officialCost(const engine::DestinationAssessment& destination) {
  return destination.admin_cost.official;
}

TEST(ShippedBatch3, DefaultTravellerNeedsAVisaFromAnOfficialChannelInVietnam) {
  for (const std::string& iso3 : shipped()) {
    SCOPED_TRACE(iso3);
    auto destination = assessOne(iso3);
    EXPECT_EQ(destination.overall, engine::Verdict::kVisaRequired);
    ASSERT_FALSE(destination.routes.empty());
    EXPECT_EQ(destination.routes[0].applicability, engine::Applicability::kApplicable);
    EXPECT_TRUE(destination.routes[0].rule->route()->is_official);
    auto cost = officialCost(destination);
    ASSERT_EQ(cost.size(), 1u);
    EXPECT_EQ(cost[0].amount, 90);
    EXPECT_EQ(cost[0].currency, "EUR");
  }
}

TEST(ShippedBatch3, ProfileFactsChangeTheAnswer) {
  for (const std::string& iso3 : shipped()) {
    SCOPED_TRACE(iso3);
    auto child = officialCost(assessOne(iso3, {{"age", 8}}));
    ASSERT_EQ(child.size(), 1u);
    EXPECT_EQ(child[0].amount, 45);
    auto infant = officialCost(assessOne(iso3, {{"age", 4}}));
    EXPECT_TRUE(infant.empty());

    Json permit = Json::array({Json{{"code", "PR_SCHENGEN"}, {"status", "valid"}}});
    auto resident =
        assessOne(iso3, {{"held_documents", permit}, {"held_documents_declared", true}});
    EXPECT_EQ(resident.overall, engine::Verdict::kNoStructuredRule);
  }
}

}  // namespace
}  // namespace korvane::rules
