// Emergency information: the shipped emergency guides and citizen-protection hotline
// (data/emergency_guides.json, embedded by the build), the trip a traveller follows on the
// emergency screen, and the emergency panel built from the destinations' adapters.
//
// emergencyGuides() validates the shipped document on its first call and keeps the outcome for
// the life of the process (a function-local static; the first call must finish before another
// thread reads it). Everything else is pure: no I/O, the caller passes the rule store, the trips
// and today's date. Results point into nothing: they are whole JSON values the caller owns.
//
// Panel answer (the screens draw it as is; the offline pack reads the guides and hotline):
//   {cards: [{iso3, flag, name_vi, tiles: [{label_vi, number}] (police, ambulance, fire),
//             tourist_police?, missions: [{name_vi, city, address, phone, emergency_phone?}]}],
//    hotline: {name_vi, number, source_ids, review_status},
//    insurance_line?: text, contact_lines: [text],
//    guides: [{id, title_vi, steps_vi}]}
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "rules/adapter.h"
#include "rules/rule_store.h"

namespace korvane::trips {

// The text of data/emergency_guides.json, embedded at build time.
extern const std::string_view kEmergencyGuidesDocument;

struct EmergencyGuide {
  std::string id;
  std::string title_vi;
  std::vector<std::string> steps_vi;  // ordered
};

struct EmergencyGuides {
  std::string compiled_at;
  std::vector<rules::SourceRecord> source_registry;
  std::string hotline_name_vi;
  std::string hotline;  // shown as is: "+84 981 84 84 84"
  std::vector<std::string> hotline_source_ids;
  std::string hotline_review_status;
  std::vector<EmergencyGuide> guides;
};

// Parses and checks a guides document: every member present and typed, at least one guide with
// at least one step, unique guide ids, and hotline sources that exist in the registry. The error
// (code "emergency_guides_invalid") lists the issues in English for data editors.
Result<EmergencyGuides> parseEmergencyGuides(std::string_view text);

// The shipped guides, validated once. A broken document is its error with a Vietnamese first
// line for the traveller.
const Result<std::shared_ptr<const EmergencyGuides>>& emergencyGuides();

// The trip the emergency screen follows, as an index into `trips` (listTrips order, archived
// trips included): the first whose departure <= today <= return (both dates present), else the
// first trip; nothing for an empty list.
std::optional<std::size_t> followedTrip(std::span<const Json> trips, std::string_view today);

// The panel for `destinations` (codes without an installed adapter are skipped). `emergency` is
// a trip's EmergencyInfo or null; when given it adds the insurance line (only with an insurer or
// a hotline) and one line per contact that has a name or a phone.
Json emergencyPanel(const rules::RuleStore& store, std::span<const std::string> destinations,
                    const Json* emergency, const EmergencyGuides& guides);

// The emergency screen for `trips` (listTrips order). `choice` is the country the user picked
// explicitly; it replaces the followed trip's destinations and drops its personal details.
//   {followed: {id, title} | null, destinations: [iso3], picked: iso3 | null,
//    card: {iso3, country_name, initial: {insurer?, insurance_hotline?, policy_ref?,
//           contact_name?, contact_phone?}} | null,
//    panel}
Json emergencyScreen(const rules::RuleStore& store, std::span<const Json> trips,
                     const std::optional<std::string>& choice, std::string_view today,
                     const EmergencyGuides& guides);

}  // namespace korvane::trips
