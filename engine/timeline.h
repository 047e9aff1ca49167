// Preparation timeline: the dated milestones between today and departure for one destination.
//
// From a destination assessment, the travel date and today, buildTimeline picks the application
// route the traveller would use, works the recommended submit and start dates back from the
// departure (bounded by the route's official application window), adds the passport, insurance,
// arrival-form and departure milestones, and judges whether the traveller is still on time.
//
// Plain data and pure functions: no I/O, no clock. A Timeline points into the rule store of the
// assessment it was built from (route rule, provenances); keep that store alive while reading it.
// Thread-compatible.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "engine/assessment.h"

namespace korvane::engine {

enum class MilestoneKind { kOfficialDeadline, kOfficialWindow, kRecommended, kTip };
std::string_view toText(MilestoneKind kind);
std::string_view milestoneKindLabelVi(MilestoneKind kind);
std::optional<MilestoneKind> milestoneKindFromText(std::string_view text);

enum class MilestoneStatus { kPast, kToday, kDueSoon, kUpcoming };
std::string_view toText(MilestoneStatus status);

enum class TimelineVerdict {
  kNoVisaNeeded,
  kOnTrack,
  kTight,
  kLate,
  kTooLate,
  // A visa may be needed but no route can be scheduled (no usable route, no structured rule,
  // conflicting sources): the timeline must not claim that no visa is needed.
  kUndetermined,
};
std::string_view toText(TimelineVerdict verdict);

struct Milestone {
  std::string id;    // window_open, start_prep, ..., or "arrival_ " + the form rule's id
  std::string date;  // YYYY-MM-DD
  std::string title_vi;
  std::string detail_vi;
  MilestoneKind kind = MilestoneKind::kTip;
  std::optional<Provenance> provenance;  // the rule the date comes from
  MilestoneStatus status = MilestoneStatus::kUpcoming;
};

struct Timeline {
  std::string travel_date;
  std::string today;
  std::optional<RouteAssessment> route;  // the route the dates are planned on
  std::vector<Milestone> milestones;     // by date, then by id
  std::optional<std::string> start_by;
  TimelineVerdict verdict = TimelineVerdict::kNoVisaNeeded;
  std::string verdict_vi;
  bool assumed_processing = false;  // the route publishes no processing time
};

struct TimelineOptions {
  std::optional<int> buffer_days;  // default 7 for an online route, 14 otherwise
  std::optional<int> prep_days;    // default 5 for an online route, 21 otherwise
};

inline constexpr int kDueSoonDays = 14;
inline constexpr int kAppointmentLeadDays = 10;

// past (before today), today, due_soon (1-14 days ahead) or upcoming. Malformed dates are errors.
Result<MilestoneStatus> milestoneStatus(std::string_view date, std::string_view today);

// Calendar days the route's processing takes: the published maximum, else the minimum, in
// working days (weekends added back, counted from the reference Monday 2026-01-05) or calendar
// days; without either, 7 for an online route and 21 otherwise.
rules::Int processingDays(const rules::Route& route);
// True when the route publishes neither processing bound.
bool processingAssumed(const rules::Route& route);

// Malformed dates, or a date pushed outside the years 0000-9999, are "invalid_date" errors.
Result<Timeline> buildTimeline(const DestinationAssessment& destination,
                               std::string_view travel_date, std::string_view today,
                               const TimelineOptions& options = {});

Json toJson(const Milestone& milestone);
Json toJson(const Timeline& timeline);

}  // namespace korvane::engine
