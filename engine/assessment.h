// The trip assessment: what the engine answers for one traveller profile over the whole trip —
// per destination the verdict, visa resolution, routes, passport and stay checks, documents and
// warnings; per trip the merged questions, warnings, provenance index and checklist.
//
// Plain data. Rule pointers point into the rule store the assessment was computed from and stay
// valid as long as that store lives (callers keep the store's shared_ptr while they read).
// toJson gives the shared wire form (assessment_json.cpp). Thread-compatible.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/resolve.h"
#include "engine/transit.h"

namespace korvane::engine {

enum class Verdict {
  kVisaFree,
  kVisaFreeWithRegistration,
  kVisaRequired,
  kConditional,
  kEntryRestricted,
  kConflict,
  kNoStructuredRule,
};
std::string_view toText(Verdict verdict);
std::string_view verdictLabelVi(Verdict verdict);
std::string_view verdictTone(Verdict verdict);  // ok, info, warn, danger, neutral

enum class Severity { kCritical, kWarning, kInfo };
std::string_view toText(Severity severity);

struct Warning {
  std::string code;
  Severity severity = Severity::kInfo;
  std::string message_vi;
  std::optional<std::vector<std::string>> rule_ids;  // only where the warning names rules
};

enum class Applicability { kApplicable, kPossible, kNotApplicable };
std::string_view toText(Applicability applicability);

struct FeeItem {
  const rules::Rule* rule = nullptr;
  Provenance provenance;
  bool applies = false;
};

struct ApplyDates {
  std::optional<std::string> earliest;
  std::optional<std::string> latest;
};

struct RouteAssessment {
  const rules::Rule* rule = nullptr;  // an application_channel rule
  Provenance provenance;
  Applicability applicability = Applicability::kPossible;
  std::vector<ConditionResult> conditions;
  std::vector<std::string> reasons_vi;
  std::vector<FeeItem> fees;
  std::optional<ApplyDates> apply_window;
};

struct StayCheck {
  std::optional<rules::Int> max_stay_days;
  std::optional<rules::Int> stay_window_days;
  std::optional<rules::Int> trip_days;
  std::optional<bool> within_limit;
  std::string message_vi;
};

struct VisaSummary {
  std::optional<bool> visa_required;
  std::optional<rules::VisaKind> visa_type;
  std::optional<std::string> visa_name_vi;
  std::optional<rules::EntryCount> entry_count;
  std::optional<rules::Int> max_stay_days;
  std::optional<rules::Int> visa_validity_days;
};

struct PassportCheck {
  Resolution resolution;
  std::optional<bool> passes;
  std::optional<std::string> required_until;
  std::string message_vi;
};

enum class DocumentApplies { kYes, kMaybe };

struct DocumentItem {
  const rules::Rule* rule = nullptr;  // a document rule
  Provenance provenance;
  std::vector<ConditionResult> conditions;
  DocumentApplies applies = DocumentApplies::kYes;
};

struct DestinationInfo {
  std::string iso3, name, name_vi, flag, slug;
};

struct AdminCost {
  std::vector<rules::Money> official;
  std::vector<rules::Money> service;
};

struct DestinationAssessment {
  DestinationInfo destination;
  Verdict overall = Verdict::kNoStructuredRule;
  std::string headline_vi;
  Resolution visa;
  std::optional<VisaSummary> visa_summary;
  std::vector<RouteAssessment> routes;
  PassportCheck passport;
  StayCheck stay;
  std::vector<ApplicableRule> arrival_cards;  // shown as {rule, provenance}
  std::vector<ApplicableRule> health;         // shown as {rule, provenance}
  std::vector<ApplicableRule> restrictions;
  std::vector<DocumentItem> documents;
  std::vector<RuleWithProvenance> customs_highlights;
  AdminCost admin_cost;
  std::vector<Warning> warnings;
  std::vector<Question> questions;
};

enum class ChecklistLevel { kRequired, kConditional, kRecommended };
enum class ChecklistKind { kOfficial, kTip };

struct ChecklistItem {
  std::string key;
  std::string label_vi;
  ChecklistLevel level = ChecklistLevel::kRequired;
  rules::DocumentCategory category = rules::DocumentCategory::kOther;
  ChecklistKind kind = ChecklistKind::kOfficial;
  std::optional<std::string> why_vi;
  std::optional<std::string> notes_vi;
  std::optional<Provenance> provenance;
  std::optional<std::vector<ConditionResult>> conditions;
  std::optional<std::optional<std::string>> due_date;  // absent, null or a date
};

struct TripAssessment {
  std::string engine_version = "1.0.0";
  std::string evaluated_for_date;
  std::string evaluated_at;
  std::string date_basis;  // travel_date or today
  std::vector<DestinationAssessment> destinations;
  std::optional<TransitAssessment> transit;  // none without route segments
  std::vector<ChecklistItem> checklist;
  std::vector<Question> questions;
  std::vector<Warning> warnings;
  // Rule id -> provenance, in order of first mention (a later mention replaces the value).
  std::vector<std::pair<std::string, Provenance>> provenance_index;
};

Json toJson(const Warning& warning);
Json toJson(const RouteAssessment& route);
Json toJson(const StayCheck& stay);
Json toJson(const PassportCheck& passport);
Json toJson(const DocumentItem& item);
Json toJson(const DestinationAssessment& destination);
Json toJson(const ChecklistItem& item);
Json toJson(const TripAssessment& assessment);

}  // namespace korvane::engine
