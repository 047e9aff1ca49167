// Budget estimate of a trip: what the group will spend, in seven cost groups, as ranges.
//
// Official fees come from the fee lines the engine bills for the destination (the same route as
// the assessment's administrative cost, so a visa-free trip is never billed for a visa or an
// extension it does not need); preparation, insurance and travel costs are reference amounts from
// the tables below and the adapter's `budget_ranges`. Everything is converted with the reference
// rates: an amount in a currency outside them keeps its own amount on its line but counts 0 in
// every sum, so an unknown rate never turns into a guessed price.
//
// Ownership: results point into the rule store the adapter and fee rules come from (the fee
// lines' rules and provenances); keep that store alive while reading them. Pure functions over
// immutable tables; thread-safe.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "engine/assessment.h"
#include "engine/matching.h"
#include "rules/adapter.h"

namespace korvane::trips {

enum class CostGroup {
  kMandatoryAdmin,
  kPreparation,
  kTransport,
  kDaily,
  kExperiences,
  kConnectivity,
  kContingency
};

struct CostGroupInfo {
  CostGroup group;
  std::string_view key;
  std::string_view label_vi;
  std::string_view description_vi;
};

// In display order.
const std::array<CostGroupInfo, 7>& costGroups();
const CostGroupInfo& groupInfo(CostGroup group);
std::optional<CostGroup> costGroupNamed(std::string_view key);

// Per spending style: the reference rates that do not come from the adapter.
struct CostStyleInfo {
  rules::CostStyle style;
  double insurance_usd_per_day;       // per traveller
  double transfer_usd_per_direction;  // for the whole group
};
const std::array<CostStyleInfo, 4>& costStyles();
const CostStyleInfo& styleInfo(rules::CostStyle style);

struct BudgetConstants {
  double translation_vnd_per_document = 150000;
  int documents_per_adult = 6;
  double photos_vnd_per_traveller = 100000;
  double child_accommodation = 0.5;
  double child_food = 0.7;
  double child_local_transport = 0.6;
  double child_attractions = 0.6;
  double child_flight = 0.8;
  double estimate_low = 0.8;
  double estimate_high = 1.25;
  double premium_flight = 1.6;  // × the high end of the adapter's flight range
  double tab_contingency_pct = 10;
};
inline constexpr BudgetConstants kBudget{};

// One fee line the engine bills, with how many of the group pay it when their ages are known.
struct BilledFee {
  const rules::Rule* rule = nullptr;  // a fee rule
  engine::Provenance provenance;
  std::optional<int> travellers;  // none: counted from the payer and the group's size
};

// What a destination assessment contributes to an estimate.
struct FeeBasis {
  bool visa_required = false;  // the visa summary says exactly true
  std::vector<BilledFee> fees;
};

// The fee lines of the assessment's administrative cost: none of a route when visa-free
// resolved, else the first applicable route's, else the first possible route's, else the general
// lines. `context` must be the one the assessment was made with. With `ages` (one per traveller,
// none when unknown), each line counts the travellers the engine would bill it to, so a child
// pays the child line of its own age band and never two of them.
FeeBasis billedFees(const rules::Adapter& adapter, const engine::DestinationAssessment& assessment,
                    const engine::Context& context, std::span<const std::optional<int>> ages = {});

struct EstimateRequest {
  int days = 7;
  int adults = 1;
  int children = 0;
  rules::CostStyle style = rules::CostStyle::kBalanced;
  double contingency_pct = 0;
  std::string currency = "VND";
};

struct EstimateLine {
  std::string key;
  CostGroup group = CostGroup::kDaily;
  std::string label_vi;
  double amount = 0;  // in `currency`
  std::string currency;
  bool official = false;  // basis `official` (a rule's fee) or `estimate`
  std::optional<engine::Provenance> provenance;
  std::optional<std::string> note_vi;
  double converted = 0;  // in the result currency; 0 when the rate is unknown
  double low = 0;
  double high = 0;
};

struct GroupTotal {
  CostGroup group;
  double total = 0;
  double low = 0;
  double high = 0;
};

struct Estimate {
  std::string currency;
  std::vector<EstimateLine> lines;  // in creation order
  std::vector<GroupTotal> groups;   // group order, only totals above 0
  double total = 0, total_low = 0, total_high = 0;
  double per_person = 0, per_person_low = 0, per_person_high = 0;
  bool has_travel_estimates = false;
  double official_total = 0;
  std::string rates_as_of;
  std::string disclaimer_vi;
};

// `fees`: null when there is no assessment (no fee and no visa preparation lines).
Estimate estimateBudget(const rules::Adapter& adapter, const FeeBasis* fees,
                        const EstimateRequest& request);

Json toJson(const Estimate& estimate);

// The round-trip flight price for one adult in the style (US dollars of the adapter's range):
// the low end when saving, 1.6 × the high end for premium, else the middle.
double flightPricePerAdult(const rules::BudgetRanges& ranges, rules::CostStyle style);

}  // namespace korvane::trips
