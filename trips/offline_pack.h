// Offline trip pack: one self-contained HTML page with a trip's visa summary per member,
// checklist, bookings, itinerary and emergency information, readable in any browser without a
// network.
//
// Safety of the page: every inserted value is HTML-escaped (& < > " '), only http(s) addresses
// become links, and the page holds no script and loads nothing (its style sheet is embedded), so
// a hostile title or booking note can only ever show as text.
//
// The verdict, review-status and booking labels come from one table each on the core's side;
// offlinePackLabels() serves them so the interface's copies can be checked against them.
//
// buildOfflinePack is pure. buildTripPack reads the trip's records, assesses the members and
// reads the shipped emergency guides. Threading: the core thread (buildTripPack); the builder
// itself is thread-compatible.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/dates.h"
#include "base/json.h"
#include "base/result.h"
#include "rules/active_set.h"
#include "trips/assessments.h"
#include "trips/emergency.h"
#include "trips/trips.h"

namespace korvane::trips {

struct PackInput {
  Json trip;
  std::vector<MemberAssessment> list;  // member order
  std::vector<RefusedMember> refused;  // members the engine could not assess
  std::vector<Json> marks, bookings, itinerary;
  std::vector<std::string> doc_names;  // empty: no documents section
  const rules::RuleStore* store = nullptr;
  rules::RuleInfo info;
  std::string generated_at;  // time stamp
  const EmergencyGuides* guides = nullptr;
};

std::string buildOfflinePack(const PackInput& input);

// The pack of a stored trip; "not_found" with the Vietnamese message when there is none.
Result<std::string> buildTripPack(Trips& trips, std::string_view trip_id,
                                  const std::vector<std::string>& doc_names, Instant now);

// {verdicts, review_statuses, booking_kinds, booking_statuses}: each a list of {value, label_vi}.
Json offlinePackLabels();

// The five characters & < > " ' as entities.
std::string escapeHtml(std::string_view text);

}  // namespace korvane::trips
