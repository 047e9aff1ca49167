// The document cross-checks of one trip, member by member: which of the trip's vault documents
// belong to whom, and the context each member's check needs from the trip and the assessment.
//
// Every member with documents is checked, assessed or not: a trip without destinations still
// compares the passport with the travel dates (the destination-specific limits are then unknown).
// Pure functions; thread-safe.
#pragma once

#include <vector>

#include "documents/cross_check.h"
#include "trips/assessments.h"

namespace korvane::trips {

// The context of one member: travel dates from the trip, the member's display name, and from the
// assessment (when there is one) the latest date the passport must stay valid to and the first
// minimum insurance cover a document rule asks for.
documents::CrossCheckContext crossCheckContextFor(const Json& trip, const Json& member,
                                                  const engine::TripAssessment* assessment);

// [{member_id, display_name, findings}] in member order, for every member with at least one
// document (their own or the trip's shared ones). `docs` are vault records of the trip.
Json tripDocumentFindings(const Json& trip, const std::vector<Json>& members,
                          const AssessedMembers& assessed, const std::vector<Json>& docs);

}  // namespace korvane::trips
