// Structural reading of rules: base fields, conditions, exceptions and the type extensions.
#include <algorithm>

#include "rules/structure.h"

namespace korvane::rules::detail {
namespace {

constexpr std::string_view kNeedsSource = "Every rule needs at least one source";

template <class E>
constexpr Enum<E> kEnum{};

// ---- conditions ----

template <class C>
bool readLabelled(ObjectReader& r, C& c) {
  return r.optional("label_vi", c.label_vi, kText);
}

bool readConditionFields(ObjectReader& r, ConditionType type, Condition& out) {
  auto countries = listOf(kIso3, 1);
  switch (type) {
    case ConditionType::kHoldsAny: {
      HoldsAnyCondition c;
      r.required("documents", c.documents, listOf(kEnum<HeldDocument>, 1));
      r.optional("allow_expired_within_years", c.allow_expired_within_years, kPositiveInt);
      r.required("label_vi", c.label_vi, kText);
      out = std::move(c);
      break;
    }
    case ConditionType::kResidenceIn: {
      ResidenceInCondition c;
      r.required("countries", c.countries, countries);
      readLabelled(r, c);
      out = std::move(c);
      break;
    }
    case ConditionType::kResidenceNotIn: {
      ResidenceNotInCondition c;
      r.required("countries", c.countries, countries);
      readLabelled(r, c);
      out = std::move(c);
      break;
    }
    case ConditionType::kAgeLt: {
      AgeLtCondition c;
      r.required("years", c.years, kPositiveInt);
      readLabelled(r, c);
      out = std::move(c);
      break;
    }
    case ConditionType::kAgeGte: {
      AgeGteCondition c;
      r.required("years", c.years, kNonNegativeInt);
      readLabelled(r, c);
      out = std::move(c);
      break;
    }
    case ConditionType::kTripStyleIn: {
      TripStyleInCondition c;
      r.required("values", c.values, listOf(kEnum<TripStyle>, 1));
      readLabelled(r, c);
      out = std::move(c);
      break;
    }
    case ConditionType::kStayDaysLte: {
      StayDaysLteCondition c;
      r.required("days", c.days, kPositiveInt);
      readLabelled(r, c);
      out = std::move(c);
      break;
    }
    case ConditionType::kPassportTypeIn: {
      PassportTypeInCondition c;
      r.required("values", c.values, listOf(kEnum<PassportType>, 1));
      readLabelled(r, c);
      out = std::move(c);
      break;
    }
    case ConditionType::kPurposeIn: {
      PurposeInCondition c;
      r.required("values", c.values, listOf(kEnum<Purpose>, 1));
      readLabelled(r, c);
      out = std::move(c);
      break;
    }
    case ConditionType::kAttestation: {
      AttestationCondition c;
      r.required("key", c.key, kKeySlug);
      r.required("label_vi", c.label_vi, kText);
      out = std::move(c);
      break;
    }
  }
  return true;
}

struct ConditionSpec {
  bool operator()(const Json& v, const PathNode& at, IssueSink& sink, Condition& out) const {
    ObjectReader r(v, at, sink);
    if (!r.ok()) return false;
    std::size_t before = sink.count();
    ConditionType type = ConditionType::kAttestation;
    if (r.required("type", type, kEnum<ConditionType>)) readConditionFields(r, type, out);
    return sink.count() == before;
  }
};
constexpr ConditionSpec kCondition{};

void readException(ObjectReader& r, RuleException& out) {
  r.required("id", out.id, kText);
  r.required("when", out.when, listOf(kCondition, 1));
  r.required("label_vi", out.label_vi, kText);
}

// ---- type extensions ----

void readApplyWindow(ObjectReader& r, ApplyWindow& out) {
  r.nullable("earliest_days_before", out.earliest_days_before, kNonNegativeInt);
  r.nullable("latest_days_before", out.latest_days_before, kNonNegativeInt);
}

void readProcessing(ObjectReader& r, Processing& out) {
  r.nullable("min_days", out.min_days, kNonNegativeInt);
  r.nullable("max_days", out.max_days, kNonNegativeInt);
  r.withDefault("unit", out.unit, kEnum<ProcessingUnit>);
  r.optional("note_vi", out.note_vi, kText);
}

void readRoute(ObjectReader& r, Route& out) {
  r.required("route_key", out.route_key, kKeySlug);
  r.required("name_vi", out.name_vi, kText);
  r.required("channel", out.channel, kEnum<Channel>);
  r.required("grants", out.grants, kEnum<VisaKind>);
  r.optional("visa_name_vi", out.visa_name_vi, kText);
  r.nullable("entry_count", out.entry_count, kEnum<EntryCount>);
  r.nullable("max_stay_days", out.max_stay_days, kPositiveInt);
  r.nullable("visa_validity_days", out.visa_validity_days, kPositiveInt);
  r.nullable("apply_window", out.apply_window, Record<ApplyWindow>{readApplyWindow});
  r.nullable("biometrics_required", out.biometrics_required, kBool);
  r.nullable("in_person", out.in_person, kBool);
  r.nullable("processing", out.processing, Record<Processing>{readProcessing});
  r.required("official_url", out.official_url, kUrl);
  r.withDefault("steps_vi", out.steps_vi, listOf(kText));
  r.withDefault("is_official", out.is_official, kBool);
}

void readFee(ObjectReader& r, Fee& out) {
  r.requiredNullable("route_key", out.route_key, kKeySlug);
  r.required("kind", out.kind, kEnum<FeeKind>);
  r.required("payer", out.payer, kEnum<FeePayer>);
  r.nullable("child_age_max", out.child_age_max, kNonNegativeInt);
  r.nullable("child_age_min", out.child_age_min, kNonNegativeInt);
  r.required("amount", out.amount, kNonNegativeNumber);
  r.required("currency", out.currency, kCurrency);
  r.required("label_vi", out.label_vi, kText);
}

void readDocument(ObjectReader& r, DocumentLine& out) {
  r.required("doc_key", out.doc_key, kKeySlug);
  r.required("name_vi", out.name_vi, kText);
  r.required("level", out.level, kEnum<DocumentLevel>);
  r.required("category", out.category, kEnum<DocumentCategory>);
  r.withDefault("route_keys", out.route_keys, listOf(kKeySlug));
  r.optional("notes_vi", out.notes_vi, kText);
  r.optional("translation_note_vi", out.translation_note_vi, kText);
  r.nullable("min_coverage", out.min_coverage, kMoney);
}

void readTransit(ObjectReader& r, Transit& out) {
  r.required("mode", out.mode, kEnum<TransitMode>);
  r.withDefault("airports", out.airports, listOf(Formatted{Format::kIata}));
  r.requiredNullable("visa_required", out.visa_required, kBool);
  r.nullable("visa_type", out.visa_type, kEnum<VisaKind>);
  r.optional("visa_name_vi", out.visa_name_vi, kText);
  r.nullable("max_hours", out.max_hours, kPositiveNumber);
  r.optional("notes_vi", out.notes_vi, kText);
}

void readArrivalForm(ObjectReader& r, ArrivalForm& out) {
  r.required("name", out.name, kText);
  r.required("official_url", out.official_url, kUrl);
  r.required("mandatory", out.mandatory, kBool);
  r.nullable("submit_window_hours_before", out.submit_window_hours_before, kPositiveInt);
  r.nullable("cost", out.cost, kMoney);
  r.optional("how_vi", out.how_vi, kText);
}

void readCustoms(ObjectReader& r, CustomsLine& out) {
  r.required("item_key", out.item_key, kEnum<CustomsItem>);
  r.required("status", out.status, kEnum<CustomsStatus>);
  r.optional("limit_vi", out.limit_vi, kText);
  r.nullable("threshold", out.threshold, kMoney);
  r.optional("notes_vi", out.notes_vi, kText);
  r.optional("penalty_vi", out.penalty_vi, kText);
}

void readHealth(ObjectReader& r, HealthDetails& out) {
  r.required("mandatory", out.mandatory, kBool);
  r.required("requirement_vi", out.requirement_vi, kText);
}

void readRestriction(ObjectReader& r, Restriction& out) {
  r.required("severity", out.severity, kEnum<RestrictionSeverity>);
  r.required("description_vi", out.description_vi, kText);
}

void readVisa(ObjectReader& r, VisaDetails& out) {
  r.requiredNullable("visa_required", out.visa_required, kBool);
  r.requiredNullable("visa_type", out.visa_type, kEnum<VisaKind>);
  r.optional("visa_name_vi", out.visa_name_vi, kText);
  r.nullable("entry_count", out.entry_count, kEnum<EntryCount>);
  r.nullable("max_stay_days", out.max_stay_days, kPositiveInt);
  r.nullable("stay_window_days", out.stay_window_days, kPositiveInt);
  r.nullable("visa_validity_days", out.visa_validity_days, kPositiveInt);
  r.withDefault("route_keys", out.route_keys, listOf(kKeySlug));
}

void readPassportValidity(ObjectReader& r, PassportValidityDetails& out) {
  r.requiredNullable("passport_validity_days", out.passport_validity_days, kNonNegativeInt);
  r.required("passport_validity_basis", out.passport_validity_basis, kEnum<ValidityBasis>);
  r.nullable("blank_pages", out.blank_pages, kNonNegativeInt);
  r.nullable("issued_within_years", out.issued_within_years, kPositiveInt);
}

void readStayLimit(ObjectReader& r, StayLimitDetails& out) {
  r.required("max_stay_days", out.max_stay_days, kPositiveInt);
  r.nullable("stay_window_days", out.stay_window_days, kPositiveInt);
}

// Extensions kept in a member record ("route", "fee", ...).
template <class T>
void readNested(ObjectReader& r, std::string_view key, void (*read)(ObjectReader&, T&),
                RuleDetails& out) {
  T details;
  r.required(key, details, Record<T>{read});
  out = std::move(details);
}

// Extensions whose members sit on the rule itself (visa, passport_validity, stay_limit).
template <class T>
void readFlat(ObjectReader& r, void (*read)(ObjectReader&, T&), RuleDetails& out) {
  T details;
  read(r, details);
  out = std::move(details);
}

void readDetails(ObjectReader& r, RuleType type, RuleDetails& out) {
  switch (type) {
    case RuleType::kVisa:
      return readFlat<VisaDetails>(r, readVisa, out);
    case RuleType::kPassportValidity:
      return readFlat<PassportValidityDetails>(r, readPassportValidity, out);
    case RuleType::kStayLimit:
      return readFlat<StayLimitDetails>(r, readStayLimit, out);
    case RuleType::kArrivalCard:
      return readNested<ArrivalForm>(r, "arrival_form", readArrivalForm, out);
    case RuleType::kApplicationChannel:
      return readNested<Route>(r, "route", readRoute, out);
    case RuleType::kFee:
      return readNested<Fee>(r, "fee", readFee, out);
    case RuleType::kDocument:
      return readNested<DocumentLine>(r, "document", readDocument, out);
    case RuleType::kTransit:
      return readNested<Transit>(r, "transit", readTransit, out);
    case RuleType::kCustoms:
      return readNested<CustomsLine>(r, "customs", readCustoms, out);
    case RuleType::kHealth:
      return readNested<HealthDetails>(r, "health", readHealth, out);
    case RuleType::kEntryRestriction:
      return readNested<Restriction>(r, "restriction", readRestriction, out);
  }
}

void readBaseFields(ObjectReader& r, Rule& out) {
  r.required("rule_id", out.rule_id, Formatted{Format::kRuleId});
  r.withDefault("version", out.version, kPositiveInt);
  r.requiredNullable("passport_country", out.passport_country, kIso3);
  r.nullable("passport_type", out.passport_type, kEnum<PassportType>);
  r.nullable("residence_country", out.residence_country, kIso3);
  r.required("destination_country", out.destination_country, kIso3);
  r.nullable("purpose", out.purpose, kEnum<Purpose>);
  r.required("status", out.status, kEnum<RuleStatus>);
  r.required("valid_from", out.valid_from, kDate);
  r.nullable("valid_until", out.valid_until, kDate);
  r.nullable("scope_note", out.scope_note, kText);
  r.withDefault("conditions", out.conditions, listOf(kCondition));
  r.withDefault("exceptions", out.exceptions, listOf(Record<RuleException>{readException}));
  ListOf<Formatted> sources{kSourceId, 1, std::nullopt, kNeedsSource};
  r.required("source_ids", out.source_ids, sources, kNeedsSource);
  r.required("review_status", out.review_status, kEnum<ReviewStatus>);
  r.nullable("reviewed_at", out.reviewed_at, kTimestamp);
  r.nullable("content_hash", out.content_hash, kText);
  r.optional("priority", out.priority, kEnum<Priority>);
  r.required("title_vi", out.title_vi, kText2);
  r.required("summary_vi", out.summary_vi, kText2);
  r.optional("why_vi", out.why_vi, kText);
}

std::string allowedList(const SectionRuleTypes& section) {
  std::string list;
  for (RuleType type : section.allowed) {
    if (!list.empty()) list += ", ";
    list += toText(type);
  }
  return list;
}

}  // namespace

bool readRule(const Json& value, const PathNode& at, IssueSink& sink,
              const SectionRuleTypes& section, Rule& out) {
  ObjectReader r(value, at, sink);
  if (!r.ok()) return false;
  std::size_t before = sink.count();
  readBaseFields(r, out);
  if (r.required("rule_type", out.rule_type, kEnum<RuleType>)) {
    if (std::find(section.allowed.begin(), section.allowed.end(), out.rule_type) ==
        section.allowed.end()) {
      PathNode type_at{&at, "rule_type"};
      sink.add(&type_at, "rule_type " + std::string(toText(out.rule_type)) + " is not allowed in " +
                             std::string(section.section) + " (allowed: " + allowedList(section) +
                             ")");
    } else {
      readDetails(r, out.rule_type, out.details);
    }
  }
  return sink.count() == before;
}

}  // namespace korvane::rules::detail
