// Packing list: what to pack for one destination, built from its climate in the month of
// departure, the trip's length, the chosen activities and a few traveller facts, plus the items
// the destination prohibits or admits only with a permit. Also the trip-side pieces the packing
// and SIM tabs need: the input a stored trip gives, the packing ticks of its first member, and
// the connectivity facts of each destination.
//
// Nothing here owns rule data: a PackingInput points at an adapter that must outlive the call
// (hold the RuleStore's shared_ptr). Results are plain values. Pure functions; thread-safe.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/dates.h"
#include "base/json.h"
#include "base/result.h"
#include "rules/adapter.h"
#include "rules/rule_store.h"

namespace korvane::trips {

enum class Activity { kCity, kBeach, kHiking, kSnow, kReligiousSites, kThemePark, kBusiness };

// The activity keys the screen's chips send (`city`, `beach`, `hiking`, `snow`,
// `religious_sites`, `theme_park`, `business`); their labels live with the chips.
std::optional<Activity> parseActivity(std::string_view key);

struct PackingInput {
  const rules::Adapter* adapter = nullptr;
  int month = 1;  // 1-12; a month the climate table lacks falls back to its first entry
  int days = 1;   // below 1 counts as 1
  std::vector<Activity> activities;
  bool with_children = false;
  bool takes_medication = false;
  bool carry_on_only = false;
};

struct PackingItem {
  std::string key;
  std::string label_vi;
  std::optional<std::string> qty;
  std::optional<std::string> note_vi;
  bool essential = false;
};

struct PackingSection {
  std::string key;
  std::string title_vi;
  std::vector<PackingItem> items;
};

struct DoNotPack {
  std::string label_vi;
  std::string note_vi;
};

struct PackingList {
  std::string climate_vi;
  std::vector<PackingSection> sections;
  std::vector<DoNotPack> do_not_pack;
};

// Sections documents, clothing, electronics, health and (when it has items) activities. An error
// only for an input without adapter or an adapter without climate table (a validated adapter
// always has one).
Result<PackingList> buildPackingList(const PackingInput& input);

// True when the country has plugs and none of them is one Vietnamese appliances fit (A, C, F).
bool needsPlugAdapter(const std::vector<std::string>& plug_types);

// {climate_vi, sections [{key, title_vi, items [{key, label_vi, qty?, note_vi?, essential}]}],
//  do_not_pack [{label_vi, note_vi}]}
Json toJson(const PackingList& list);

// What a stored trip decides of the packing input, besides the destination and the user's
// choices.
struct TripPackingFacts {
  int month = 1;               // of depart_date, else of today (UTC)
  int days = 7;                // return - departure + 1 (at least 1) when both are set
  bool with_children = false;  // some member younger than 12 (an unknown age counts as 99)
};
TripPackingFacts tripPackingFacts(const Json& trip, std::span<const Json> members, Instant now);

// The adapter of the trip's first destination that has one installed, or null.
const rules::Adapter* firstInstalledAdapter(const Json& trip, const rules::RuleStore& store);

// The member's marks whose key starts with "pack:", prefix removed: {"<section>:<item>": done}.
// Marks of items no longer on the list stay in the map, so they show again when the item returns.
Json packingTicks(std::span<const Json> marks, std::string_view member_id);

// One entry per destination with an installed adapter, in the given order: {country {iso3,
// name_vi, flag}, plug_types, voltage, frequency_hz, currency, currency_name_vi, sim_esim
// {summary_vi, options [{type, note_vi, est_cost|null}]}, money {cash_vs_card_vi, tipping_vi}}.
Json tripConnectivityJson(const rules::RuleStore& store, std::span<const std::string> destinations);

}  // namespace korvane::trips
