// Transit: what each connection of the trip requires — whether the traveller stays airside or
// passes immigration, which transit rules of the airport's country apply, and the outcome.
//
// When the connection mode is not known both modes are evaluated, and the traveller is asked only
// what would change the answer. Pure functions over the store and context; results point into the
// store. Thread-safe.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/airports.h"
#include "engine/resolve.h"
#include "rules/rule_store.h"

namespace korvane::engine {

enum class ConnectionMode { kAirside, kLandside, kUnknown };
std::string_view toText(ConnectionMode mode);

enum class TransitOutcome {
  kNoVisaNeeded,
  kVisaNeeded,
  kConditional,
  kConflict,
  kNoStructuredRule,
  kNeedsInfo,
  kUnknownAirport,
};
std::string_view toText(TransitOutcome outcome);
std::string_view transitOutcomeLabelVi(TransitOutcome outcome);
std::string_view transitOutcomeTone(TransitOutcome outcome);

struct ModeDecision {
  ConnectionMode mode = ConnectionMode::kUnknown;
  std::vector<std::string> reasons;
  std::vector<Question> questions;
};

struct StopAirport {
  std::string iata, name, country, country_name_vi;
};

struct TransitStop {
  StopAirport airport;
  ConnectionMode mode = ConnectionMode::kUnknown;
  std::vector<std::string> mode_reasons_vi;
  Resolution resolution;
  std::optional<bool> visa_required;
  TransitOutcome outcome = TransitOutcome::kUnknownAirport;
  std::string message_vi;
  std::vector<Question> questions;
};

struct TransitAssessment {
  std::vector<TransitStop> stops;
  bool any_visa_needed = false;
  bool needs_attention = false;
};

ModeDecision connectionMode(const RouteSegment& segment, const Airport& airport);

// The transit rules of the airport country's adapter for that mode, airport and layover.
RuleList transitCandidates(const rules::RuleStore& store, const std::string& country,
                           const std::string& iata, rules::TransitMode mode,
                           std::optional<double> layover_hours);

TransitStop evaluateStop(const RouteSegment& segment, const Context& context,
                         const rules::RuleStore& store);

// None when the profile has no route segments.
std::optional<TransitAssessment> assessTransit(const Context& context,
                                               const rules::RuleStore& store);

Json toJson(const TransitStop& stop);
Json toJson(const TransitAssessment& transit);

}  // namespace korvane::engine
