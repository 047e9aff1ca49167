// Country adapter: the typed, validated rule document of one destination.
//
// Values of these types come only out of validateAdapter (rules/validator.h), so every invariant of
// the format holds: patterns match, bounds hold, defaults are filled. std::optional stands both for
// "null" (nullable members, serialised as null) and for "absent" (optional members, omitted when
// serialised); the comment on each member says which. Plain copyable data; an Adapter inside a
// RuleStore is immutable and may be read from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "rules/vocabulary.h"

namespace korvane::rules {

using Int = std::int64_t;

// An amount paired with a currency code; toJson writes it as an object with "amount" and
// "currency", the amount as an integer when it is whole.
struct Money {
  double amount = 0;  // non-negative
  std::string currency;
};

// One entry of the adapter's source_registry, found by its id; toJson writes every nullable member
// as JSON null when it is unset and never omits it.
struct SourceRecord {
  std::string id;
  std::string country;
  std::string name;
  std::string authority;
  AuthorityLevel authority_level = AuthorityLevel::kGovernment;
  SourceTier tier = SourceTier::kE;
  std::string url;
  std::optional<std::string> jurisdiction;  // nullable
  std::optional<std::string> language;      // nullable
  // Defaults to 24 and is always written as a number.
  Int recheck_hours = 24;
  std::optional<std::string> last_fetched_at;   // nullable timestamp
  std::optional<std::string> last_verified_at;  // nullable timestamp
  std::optional<std::string> content_hash;      // nullable
  SourceHealth health = SourceHealth::kUnknown;
};

// ---- conditions (label_vi is optional unless stated) ----
struct HoldsAnyCondition {
  // Each entry is written as its enum text under "documents".
  std::vector<HeldDocument> documents;
  // When unset, the key is left out of the JSON rather than written as null.
  std::optional<Int> allow_expired_within_years;  // optional
  // Written unconditionally, unlike the optional label_vi of most other conditions, which is
  // omitted when unset.
  std::string label_vi;                           // required
};
struct ResidenceInCondition {
  // Country codes are written as a plain string array; ResidenceNotInCondition below has the same
  // shape and differs only in its "type" tag.
  std::vector<std::string> countries;
  std::optional<std::string> label_vi;
};
struct ResidenceNotInCondition {
  std::vector<std::string> countries;
  std::optional<std::string> label_vi;
};
struct AgeLtCondition {
  Int years = 1;
  std::optional<std::string> label_vi;
};
struct AgeGteCondition {
  Int years = 0;
  std::optional<std::string> label_vi;
};
struct TripStyleInCondition {
  // A list of enum values written as their texts under "values"; the passport type and purpose
  // conditions have the same shape.
  std::vector<TripStyle> values;
  std::optional<std::string> label_vi;
};
struct StayDaysLteCondition {
  Int days = 1;
  std::optional<std::string> label_vi;
};
struct PassportTypeInCondition {
  std::vector<PassportType> values;
  std::optional<std::string> label_vi;
};
struct PurposeInCondition {
  std::vector<Purpose> values;
  std::optional<std::string> label_vi;
};
struct AttestationCondition {
  // Written under "key" beside a label that, unlike in most conditions, is always present.
  std::string key;
  std::string label_vi;  // required; a yes/no question
};
// Alternatives in ConditionType order.
using Condition =
    std::variant<HoldsAnyCondition, ResidenceInCondition, ResidenceNotInCondition, AgeLtCondition,
                 AgeGteCondition, TripStyleInCondition, StayDaysLteCondition,
                 PassportTypeInCondition, PurposeInCondition, AttestationCondition>;

// Casts the variant index straight to ConditionType, so the two orders must stay in step. An
// AgeLtCondition is alternative 3 and maps to the fourth ConditionType enumerator; reordering
// either list changes that mapping without any error.
inline ConditionType conditionType(const Condition& c) {
  return static_cast<ConditionType>(c.index());
}

// An exception attached to a rule: its id, its conditions under "when" and a label that is always
// written.
struct RuleException {
  std::string id;
  std::vector<Condition> when;  // at least one; all must hold
  std::string label_vi;
};

// ---- rule type extensions ----
struct VisaDetails {
  // Each required-key member is always written, as null when unset, while visa_name_vi is left out
  // when unset.
  std::optional<bool> visa_required;        // required key, nullable
  std::optional<VisaKind> visa_type;        // required key, nullable
  std::optional<std::string> visa_name_vi;  // optional
  std::optional<EntryCount> entry_count;    // nullable
  std::optional<Int> max_stay_days;         // nullable
  std::optional<Int> stay_window_days;      // nullable
  std::optional<Int> visa_validity_days;    // nullable
  // Always written, as an empty array when there are no keys.
  std::vector<std::string> route_keys;
};

struct PassportValidityDetails {
  // Written as null when unset, beside the basis, which always has a value.
  std::optional<Int> passport_validity_days;  // required key, nullable
  ValidityBasis passport_validity_basis = ValidityBasis::kBeyondArrival;
  std::optional<Int> blank_pages;          // nullable
  std::optional<Int> issued_within_years;  // nullable
};

struct StayLimitDetails {
  // Unlike in VisaDetails, max_stay_days is not nullable here and defaults to 1; only
  // stay_window_days can be null.
  Int max_stay_days = 1;
  std::optional<Int> stay_window_days;  // nullable
};

// Written nested under "arrival_form" in its rule object.
struct ArrivalForm {
  std::string name;
  std::string official_url;
  bool mandatory = false;
  // Written as null when unset, not omitted.
  std::optional<Int> submit_window_hours_before;  // nullable
  std::optional<Money> cost;                      // nullable; null = free
  std::optional<std::string> how_vi;              // optional
};

// Both bounds can be null independently; a route with no window at all writes "apply_window":
// null.
struct ApplyWindow {
  std::optional<Int> earliest_days_before;  // nullable
  std::optional<Int> latest_days_before;    // nullable
};

// min_days and max_days can be null independently; unit always has a value, and note_vi is left
// out when unset.
struct Processing {
  std::optional<Int> min_days;  // nullable
  std::optional<Int> max_days;  // nullable
  ProcessingUnit unit = ProcessingUnit::kWorking;
  std::optional<std::string> note_vi;  // optional
};

// Written nested under "route" in its rule; nullable members appear as null, and visa_name_vi is
// omitted when unset.
struct Route {
  std::string route_key;
  std::string name_vi;
  Channel channel = Channel::kOnline;
  VisaKind grants = VisaKind::kVisaFree;
  std::optional<std::string> visa_name_vi;  // optional
  std::optional<EntryCount> entry_count;    // nullable
  std::optional<Int> max_stay_days;         // nullable
  std::optional<Int> visa_validity_days;    // nullable
  std::optional<ApplyWindow> apply_window;  // nullable
  std::optional<bool> biometrics_required;  // nullable
  std::optional<bool> in_person;            // nullable
  std::optional<Processing> processing;     // nullable
  std::string official_url;
  std::vector<std::string> steps_vi;
  // Defaults to true and is always written.
  bool is_official = true;
};

struct Fee {
  // A required key, so a fee with no route is written as "route_key": null.
  std::optional<std::string> route_key;  // required key, nullable
  FeeKind kind = FeeKind::kGovernment;
  FeePayer payer = FeePayer::kAll;
  std::optional<Int> child_age_max;  // nullable (17 when applied)
  std::optional<Int> child_age_min;  // nullable (0 when applied)
  // Written through the number helper, so 25.0 comes out as 25 and 12.5 stays 12.5.
  double amount = 0;
  std::string currency;
  std::string label_vi;
};

struct DocumentLine {
  std::string doc_key;
  std::string name_vi;
  DocumentLevel level = DocumentLevel::kRequired;
  DocumentCategory category = DocumentCategory::kOther;
  std::vector<std::string> route_keys;             // empty = every route
  std::optional<std::string> notes_vi;             // optional
  std::optional<std::string> translation_note_vi;  // optional
  // Written as "min_coverage": null when unset.
  std::optional<Money> min_coverage;               // nullable
};

struct Transit {
  TransitMode mode = TransitMode::kAirside;
  std::vector<std::string> airports;        // empty = every airport
  std::optional<bool> visa_required;        // required key, nullable
  std::optional<VisaKind> visa_type;        // nullable
  std::optional<std::string> visa_name_vi;  // optional
  // A fractional count of hours, written as an integer when whole, so 24.0 becomes 24.
  std::optional<double> max_hours;          // nullable; null = no limit
  std::optional<std::string> notes_vi;      // optional
};

struct CustomsLine {
  // Both members always carry a value; threshold is written as null when unset, and the text
  // members are omitted when unset.
  CustomsItem item_key = CustomsItem::kCashCurrency;
  CustomsStatus status = CustomsStatus::kAllowed;
  std::optional<std::string> limit_vi;    // optional
  std::optional<Money> threshold;         // nullable
  std::optional<std::string> notes_vi;    // optional
  std::optional<std::string> penalty_vi;  // optional
};

struct HealthDetails {
  // Written nested under "health", with both members always present.
  bool mandatory = false;
  std::string requirement_vi;
};

struct Restriction {
  // Written nested under "restriction"; severity defaults to kAdvisory.
  RestrictionSeverity severity = RestrictionSeverity::kAdvisory;
  std::string description_vi;
};

// Alternatives in RuleType order; Rule::rule_type always matches details.index().
using RuleDetails =
    std::variant<Restriction, VisaDetails, PassportValidityDetails, StayLimitDetails, Fee, Transit,
                 HealthDetails, ArrivalForm, Route, DocumentLine, CustomsLine>;

// A single rule of any section: the members up to why_vi are shared by every type, and details
// carries the part specific to rule_type.
struct Rule {
  std::string rule_id;
  Int version = 1;
  std::optional<std::string> passport_country;   // required key, nullable = any passport
  std::optional<PassportType> passport_type;     // nullable = any type
  std::optional<std::string> residence_country;  // nullable = any residence
  std::string destination_country;
  std::optional<Purpose> purpose;  // nullable = any purpose
  RuleStatus status = RuleStatus::kActive;
  // Always present, while valid_until can be null.
  std::string valid_from;
  std::optional<std::string> valid_until;  // nullable = open-ended, inclusive
  std::optional<std::string> scope_note;   // nullable
  // Written in order as a list, which is empty when there are no conditions.
  std::vector<Condition> conditions;
  std::vector<RuleException> exceptions;
  std::vector<std::string> source_ids;  // at least one
  ReviewStatus review_status = ReviewStatus::kUnverified;
  std::optional<std::string> reviewed_at;   // nullable timestamp
  std::optional<std::string> content_hash;  // nullable
  std::optional<Priority> priority;         // optional; see effectivePriority
  std::string title_vi;
  std::string summary_vi;
  std::optional<std::string> why_vi;  // optional
  RuleType rule_type = RuleType::kVisa;
  // DetailsJson writes this into the rule object: the visa, passport-validity and stay-limit
  // alternatives merge their keys in flat, and the others nest under a key of their own.
  RuleDetails details;

  // An explicit priority wins; otherwise the default for the rule's type applies. The serialiser
  // writes "priority" only when it was set explicitly, so the default never reaches the JSON.
  Priority effectivePriority() const { return priority ? *priority : defaultPriority(rule_type); }
  // Each accessor returns null unless details holds that alternative, so callers can test the
  // pointer instead of checking rule_type.
  const VisaDetails* visa() const { return std::get_if<VisaDetails>(&details); }
  const PassportValidityDetails* passportValidity() const {
    return std::get_if<PassportValidityDetails>(&details);
  }
  const StayLimitDetails* stayLimit() const { return std::get_if<StayLimitDetails>(&details); }
  const Route* route() const { return std::get_if<Route>(&details); }
  const Fee* fee() const { return std::get_if<Fee>(&details); }
  const DocumentLine* document() const { return std::get_if<DocumentLine>(&details); }
  const Transit* transit() const { return std::get_if<Transit>(&details); }
  const ArrivalForm* arrivalForm() const { return std::get_if<ArrivalForm>(&details); }
  const CustomsLine* customs() const { return std::get_if<CustomsLine>(&details); }
  const HealthDetails* health() const { return std::get_if<HealthDetails>(&details); }
  const Restriction* restriction() const { return std::get_if<Restriction>(&details); }
};

// ---- country record ----
struct EmergencyNumbers {
  // These three are always written; tourist_police and general are left out when unset.
  std::string police;
  std::string ambulance;
  std::string fire;
  std::optional<std::string> tourist_police;  // optional
  std::optional<std::string> general;         // optional
};

struct Mission {
  std::string name_vi;
  std::string city;
  std::string address;
  std::string phone;
  std::optional<std::string> emergency_phone;  // optional
  std::optional<std::string> email;            // optional
  std::optional<std::string> url;              // optional
};

struct Country {
  std::string iso2;
  std::string iso3;
  std::string slug;
  std::string name;
  std::string name_vi;
  std::string flag;
  Region region = Region::kEurope;
  std::string capital;
  std::string currency;
  std::string currency_name_vi;
  std::vector<std::string> languages;
  std::vector<std::string> plug_types;  // letters A–O
  std::string voltage;
  // Defaults to 0 and is written as an integer.
  Int frequency_hz = 0;
  std::vector<std::string> timezones;
  DrivingSide driving_side = DrivingSide::kRight;
  std::string calling_code;
  EmergencyNumbers emergency_numbers;
  // Each mission is written with its four required strings and with whichever of emergency_phone,
  // email and url are set.
  std::vector<Mission> vn_missions;
  bool schengen = false;
};

struct LocalLaw {
  // A law or tip with its own severity, kind and source_ids list, written under "local_laws" after
  // all rule sections.
  std::string id;
  std::string title_vi;
  std::string detail_vi;
  LawSeverity severity = LawSeverity::kInfo;
  LawKind kind = LawKind::kTip;
  std::vector<std::string> source_ids;
};

// ---- travel knowledge ----
struct FlightHours {
  // Each is left out when unset; if both are unset, the JSON still holds an empty
  // "flight_hours_from" object.
  std::optional<double> HAN;  // optional
  std::optional<double> SGN;  // optional
};

struct BestTime {
  // Month numbers, written as a plain integer array.
  std::vector<Int> months;
  std::string summary_vi;
};

struct ClimateMonth {
  // Defaults to 1; temperatures are written as integers when whole.
  Int month = 1;
  double temp_min_c = 0;
  double temp_max_c = 0;
  RainLevel rain = RainLevel::kLow;
  std::optional<std::string> note_vi;  // optional
};

struct City {
  std::string id;
  std::string name;
  std::string summary_vi;
  std::vector<std::string> highlights_vi;
  Int days_suggested = 1;
  // Left out of the JSON when unset.
  std::optional<std::string> climate_ref;  // optional
};

struct Place {
  std::string id;
  std::string name;
  std::string city_id;
  PlaceType type = PlaceType::kLandmark;
  std::string summary_vi;
  std::optional<Money> est_cost;            // nullable
  // Left out when unset and written as an integer when whole, so 2.0 becomes 2.
  std::optional<double> time_needed_hours;  // optional
};

struct ItineraryDay {
  Int day = 1;
  std::string city_id;
  std::string title_vi;
  std::vector<std::string> items_vi;
};

struct Itinerary {
  std::string id;
  std::string title_vi;
  Int days = 1;
  std::string style_vi;
  std::vector<ItineraryDay> plan;
};

struct Food {
  std::string name;
  std::string summary_vi;
};

struct TransportMode {
  std::string mode;
  std::string summary_vi;
};

struct SimOption {
  SimOptionType type = SimOptionType::kEsim;
  std::string note_vi;
  // Written as null when unset.
  std::optional<Money> est_cost;  // nullable
};

struct SimEsim {
  std::string summary_vi;
  std::vector<SimOption> options;
};

struct MoneyTips {
  std::string cash_vs_card_vi;
  std::string tipping_vi;
  std::optional<std::string> atm_vi;  // optional
};

// Four per-day figures; BudgetRanges holds one set for each CostStyle, and forStyle picks among
// them.
struct DailyCosts {
  double accommodation = 0;
  double food = 0;
  double local_transport = 0;
  double attractions = 0;
};

struct FlightRange {
  // Written as an object with "low" and "high", each as an integer when whole.
  double low = 0;
  double high = 0;
};

struct BudgetRanges {
  std::string as_of;
  // Defaults to "USD" and is always written.
  std::string currency = "USD";
  DailyCosts saving;
  DailyCosts balanced;
  DailyCosts comfort;
  DailyCosts premium;
  FlightRange flight_roundtrip_from_vn;
  double connectivity_week = 0;

  // Returns the set for the given style, or balanced for a value outside the four named styles;
  // the reference points into this object.
  const DailyCosts& forStyle(CostStyle style) const;
};

struct TravelKnowledge {
  std::string tagline_vi;
  std::string overview_vi;
  std::vector<Interest> interests;
  // Defaults to 1 and is written as an integer.
  Int cost_level = 1;
  FlightHours flight_hours_from;
  BestTime best_time;
  std::vector<ClimateMonth> climate_by_month;     // exactly 12
  std::optional<std::string> climate_summary_vi;  // optional
  std::vector<City> cities;
  std::vector<Place> places;
  std::vector<Itinerary> sample_itineraries;
  std::vector<Food> food;
  std::vector<TransportMode> transport;
  SimEsim sim_esim;
  MoneyTips money;
  std::vector<std::string> etiquette_vi;
  // Written as "budget_ranges": null when unset.
  std::optional<BudgetRanges> budget_ranges;  // nullable
};

struct Meta {
  std::string adapter_version;
  std::vector<std::string> coverage_passports;
  std::vector<Purpose> coverage_purposes;
  std::optional<std::string> data_note_vi;  // optional
  std::string compiled_at;
  CoverageLevel coverage_level = CoverageLevel::kFull;
};

struct Adapter {
  // Defaults to "1.1" and is written as it stands.
  std::string schema_version = "1.1";
  Meta meta;
  Country country;
  std::vector<SourceRecord> source_registry;
  // Each Rule vector here is listed in kRuleSections, which fixes both its JSON key and its place
  // in the all-rules order.
  std::vector<Rule> entry_rules;
  std::vector<Rule> application_routes;
  std::vector<Rule> document_rules;
  std::vector<Rule> fees;
  std::vector<Rule> transit_rules;
  std::vector<Rule> arrival_forms;
  std::vector<Rule> customs;
  std::vector<Rule> medicines;
  std::vector<LocalLaw> local_laws;
  TravelKnowledge travel_knowledge;
};

// The rule sections in all-rules order, with their document keys.
struct RuleSection {
  // The section's key in the JSON, used as the object key by toJson(Adapter).
  const char* key;
  // A pointer to the Adapter member that holds the section; applying it with .* reaches that
  // vector in a given adapter.
  std::vector<Rule> Adapter::*rules;
};
// allRules and toJson(Adapter) both use this table, so a Rule vector added to Adapter but not
// listed here is neither returned by allRules nor written.
inline constexpr RuleSection kRuleSections[] = {
    {"entry_rules", &Adapter::entry_rules},
    {"application_routes", &Adapter::application_routes},
    {"document_rules", &Adapter::document_rules},
    {"fees", &Adapter::fees},
    {"transit_rules", &Adapter::transit_rules},
    {"arrival_forms", &Adapter::arrival_forms},
    {"customs", &Adapter::customs},
    {"medicines", &Adapter::medicines},
};

// The all-rules sequence: every section's rules, in section order. Pointers into `adapter`.
std::vector<const Rule*> allRules(const Adapter& adapter);

}  // namespace korvane::rules
