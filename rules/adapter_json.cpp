/*
 * Converts a validated Adapter and its parts into Json values. The public toJson overloads for
 * Money, Condition, SourceRecord, Rule and Adapter sit at the end and build on helpers in an
 * anonymous namespace, roughly one per document section. Two conventions run through every helper:
 * nullable members go through orNull and appear as null when unset, while optional members go
 * through setIf and are left out, and doubles go through number so that whole values print as
 * integers. A rule's shared members are written first, then a visitor over its details variant
 * adds the type-specific part, and the adapter's rule sections follow the order of kRuleSections.
 */
#include "rules/adapter_json.h"

#include <cmath>

namespace korvane::rules {
namespace {

// Whole values below 9e15 in magnitude become Int, so 3.0 is written as 3 while 2.5 stays 2.5. The
// bound keeps the cast within the range where a double holds every integer exactly, and it also
// keeps infinity out, since floor(inf) equals inf; NaN fails the equality test and stays a double.
Json number(double value) {
  if (std::floor(value) == value && std::fabs(value) < 9.0e15) return static_cast<Int>(value);
  return value;
}

template <class E>
Json enumText(E value) {
  // Calls the toText overload for the enum's type, so any enum with a toText can be written.
  return toText(value);
}

// Nullable members: the value, or null.
template <class T, class F>
Json orNull(const std::optional<T>& value, F convert) {
  // convert runs only when a value is present; otherwise the result is JSON null.
  return value ? convert(*value) : Json(nullptr);
}
// Plain overloads for the common member types, chosen over the template when no converter is
// passed.
Json orNull(const std::optional<std::string>& value) {
  return value ? Json(*value) : Json(nullptr);
}
Json orNull(const std::optional<Int>& value) {
  return value ? Json(*value) : Json(nullptr);
}
Json orNull(const std::optional<bool>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// Optional members: set only when present.
template <class T>
void setIf(Json& object, const char* key, const std::optional<T>& value) {
  // An unset value leaves the key out altogether, which is what separates optional members from
  // nullable ones.
  if (value) object[key] = *value;
}
void setNumberIf(Json& object, const char* key, const std::optional<double>& value) {
  // Works like setIf but passes the value through number first, for optional doubles.
  if (value) object[key] = number(*value);
}

template <class T, class F>
Json list(const std::vector<T>& values, F convert) {
  // Starting from an explicit array makes an empty input come out as [] rather than null.
  Json out = Json::array();
  for (const T& v : values) out.push_back(convert(v));
  return out;
}

template <class E>
Json enumList(const std::vector<E>& values) {
  return list(values, [](E v) { return enumText(v); });
}

Json moneyOrNull(const std::optional<Money>& money) {
  // Used for every nullable Money member, so each is written either as an amount-and-currency
  // object or as null.
  return orNull(money, [](const Money& m) { return toJson(m); });
}

// ---- conditions ----

template <class C>
Json withLabel(Json object, const C& c) {
  // Adds label_vi only when it is set; the two conditions whose label is required write it
  // themselves instead.
  setIf(object, "label_vi", c.label_vi);
  return object;
}

// One overload per Condition alternative; each writes a "type" tag naming the alternative,
// followed by its own members.
struct ConditionJson {
  Json operator()(const HoldsAnyCondition& c) const {
    Json o{{"type", "holds_any"}, {"documents", enumList(c.documents)}};
    setIf(o, "allow_expired_within_years", c.allow_expired_within_years);
    // The label is required here, so it is written even when the string is empty.
    o["label_vi"] = c.label_vi;
    return o;
  }
  Json operator()(const ResidenceInCondition& c) const {
    return withLabel(Json{{"type", "residence_in"}, {"countries", c.countries}}, c);
  }
  Json operator()(const ResidenceNotInCondition& c) const {
    return withLabel(Json{{"type", "residence_not_in"}, {"countries", c.countries}}, c);
  }
  Json operator()(const AgeLtCondition& c) const {
    return withLabel(Json{{"type", "age_lt"}, {"years", c.years}}, c);
  }
  Json operator()(const AgeGteCondition& c) const {
    return withLabel(Json{{"type", "age_gte"}, {"years", c.years}}, c);
  }
  Json operator()(const TripStyleInCondition& c) const {
    return withLabel(Json{{"type", "trip_style_in"}, {"values", enumList(c.values)}}, c);
  }
  Json operator()(const StayDaysLteCondition& c) const {
    return withLabel(Json{{"type", "stay_days_lte"}, {"days", c.days}}, c);
  }
  Json operator()(const PassportTypeInCondition& c) const {
    return withLabel(Json{{"type", "passport_type_in"}, {"values", enumList(c.values)}}, c);
  }
  Json operator()(const PurposeInCondition& c) const {
    return withLabel(Json{{"type", "purpose_in"}, {"values", enumList(c.values)}}, c);
  }
  Json operator()(const AttestationCondition& c) const {
    return Json{{"type", "attestation"}, {"key", c.key}, {"label_vi", c.label_vi}};
  }
};

Json conditionList(const std::vector<Condition>& conditions) {
  // Goes through the public toJson(Condition), which dispatches on the held alternative with
  // ConditionJson.
  return list(conditions, [](const Condition& c) { return toJson(c); });
}

// ---- rule extensions ----

void addVisa(Json& o, const VisaDetails& d) {
  // Visa members go straight into the rule object rather than under a nested key; the nullable
  // ones are always present, as null when unset.
  o["visa_required"] = orNull(d.visa_required);
  o["visa_type"] = orNull(d.visa_type, enumText<VisaKind>);
  setIf(o, "visa_name_vi", d.visa_name_vi);
  o["entry_count"] = orNull(d.entry_count, enumText<EntryCount>);
  o["max_stay_days"] = orNull(d.max_stay_days);
  o["stay_window_days"] = orNull(d.stay_window_days);
  o["visa_validity_days"] = orNull(d.visa_validity_days);
  // Written even when empty, as [].
  o["route_keys"] = d.route_keys;
}

void addPassportValidity(Json& o, const PassportValidityDetails& d) {
  o["passport_validity_days"] = orNull(d.passport_validity_days);
  o["passport_validity_basis"] = enumText(d.passport_validity_basis);
  o["blank_pages"] = orNull(d.blank_pages);
  o["issued_within_years"] = orNull(d.issued_within_years);
}

void addStayLimit(Json& o, const StayLimitDetails& d) {
  // Not nullable here, so it is always a number, while stay_window_days can be null.
  o["max_stay_days"] = d.max_stay_days;
  o["stay_window_days"] = orNull(d.stay_window_days);
}

Json routeJson(const Route& r) {
  // The four members that always have a value come first; the rest follow in the same order as in
  // Route.
  Json o{{"route_key", r.route_key},
         {"name_vi", r.name_vi},
         {"channel", enumText(r.channel)},
         {"grants", enumText(r.grants)}};
  setIf(o, "visa_name_vi", r.visa_name_vi);
  o["entry_count"] = orNull(r.entry_count, enumText<EntryCount>);
  o["max_stay_days"] = orNull(r.max_stay_days);
  o["visa_validity_days"] = orNull(r.visa_validity_days);
  // A set window becomes an object whose two bounds can each be null; an unset window is null as a
  // whole.
  o["apply_window"] = orNull(r.apply_window, [](const ApplyWindow& w) {
    return Json{{"earliest_days_before", orNull(w.earliest_days_before)},
                {"latest_days_before", orNull(w.latest_days_before)}};
  });
  o["biometrics_required"] = orNull(r.biometrics_required);
  o["in_person"] = orNull(r.in_person);
  // For a set processing value, unit is always written and note_vi only when present.
  o["processing"] = orNull(r.processing, [](const Processing& p) {
    Json j{{"min_days", orNull(p.min_days)},
           {"max_days", orNull(p.max_days)},
           {"unit", enumText(p.unit)}};
    setIf(j, "note_vi", p.note_vi);
    return j;
  });
  o["official_url"] = r.official_url;
  o["steps_vi"] = r.steps_vi;
  o["is_official"] = r.is_official;
  return o;
}

Json feeJson(const Fee& f) {
  // Every key is always present: route_key and the child age bounds are null when unset, and
  // amount goes through number, so 50.0 is written as 50.
  return Json{{"route_key", orNull(f.route_key)},
              {"kind", enumText(f.kind)},
              {"payer", enumText(f.payer)},
              {"child_age_max", orNull(f.child_age_max)},
              {"child_age_min", orNull(f.child_age_min)},
              {"amount", number(f.amount)},
              {"currency", f.currency},
              {"label_vi", f.label_vi}};
}

Json documentJson(const DocumentLine& d) {
  Json o{{"doc_key", d.doc_key},
         {"name_vi", d.name_vi},
         {"level", enumText(d.level)},
         {"category", enumText(d.category)},
         {"route_keys", d.route_keys}};
  setIf(o, "notes_vi", d.notes_vi);
  setIf(o, "translation_note_vi", d.translation_note_vi);
  o["min_coverage"] = moneyOrNull(d.min_coverage);
  return o;
}

Json transitJson(const Transit& t) {
  Json o{{"mode", enumText(t.mode)},
         {"airports", t.airports},
         {"visa_required", orNull(t.visa_required)},
         {"visa_type", orNull(t.visa_type, enumText<VisaKind>)}};
  setIf(o, "visa_name_vi", t.visa_name_vi);
  // number serves as the converter, so a set value of 24.0 hours is written as 24 and an unset one
  // as null, meaning no limit.
  o["max_hours"] = orNull(t.max_hours, number);
  setIf(o, "notes_vi", t.notes_vi);
  return o;
}

Json arrivalFormJson(const ArrivalForm& f) {
  Json o{{"name", f.name},
         {"official_url", f.official_url},
         {"mandatory", f.mandatory},
         {"submit_window_hours_before", orNull(f.submit_window_hours_before)},
         {"cost", moneyOrNull(f.cost)}};
  setIf(o, "how_vi", f.how_vi);
  return o;
}

Json customsJson(const CustomsLine& c) {
  Json o{{"item_key", enumText(c.item_key)}, {"status", enumText(c.status)}};
  setIf(o, "limit_vi", c.limit_vi);
  o["threshold"] = moneyOrNull(c.threshold);
  setIf(o, "notes_vi", c.notes_vi);
  setIf(o, "penalty_vi", c.penalty_vi);
  return o;
}

struct DetailsJson {
  // Refers to the rule object under construction, and every overload writes into it. Visa,
  // passport-validity and stay-limit details merge their keys in flat, while all other
  // alternatives nest under a key of their own.
  Json& o;
  void operator()(const VisaDetails& d) const { addVisa(o, d); }
  void operator()(const PassportValidityDetails& d) const { addPassportValidity(o, d); }
  void operator()(const StayLimitDetails& d) const { addStayLimit(o, d); }
  void operator()(const Route& d) const { o["route"] = routeJson(d); }
  void operator()(const Fee& d) const { o["fee"] = feeJson(d); }
  void operator()(const DocumentLine& d) const { o["document"] = documentJson(d); }
  void operator()(const Transit& d) const { o["transit"] = transitJson(d); }
  void operator()(const ArrivalForm& d) const { o["arrival_form"] = arrivalFormJson(d); }
  void operator()(const CustomsLine& d) const { o["customs"] = customsJson(d); }
  void operator()(const HealthDetails& d) const {
    o["health"] = Json{{"mandatory", d.mandatory}, {"requirement_vi", d.requirement_vi}};
  }
  void operator()(const Restriction& d) const {
    o["restriction"] =
        Json{{"severity", enumText(d.severity)}, {"description_vi", d.description_vi}};
  }
};

// ---- document sections ----

Json countryJson(const Country& c) {
  // The three required numbers are always present; the two optional ones are added only when set.
  Json emergency{{"police", c.emergency_numbers.police},
                 {"ambulance", c.emergency_numbers.ambulance},
                 {"fire", c.emergency_numbers.fire}};
  setIf(emergency, "tourist_police", c.emergency_numbers.tourist_police);
  setIf(emergency, "general", c.emergency_numbers.general);
  // Each mission becomes an object with its four required strings and whichever optional contacts
  // are set.
  Json missions = list(c.vn_missions, [](const Mission& m) {
    Json o{{"name_vi", m.name_vi}, {"city", m.city}, {"address", m.address}, {"phone", m.phone}};
    setIf(o, "emergency_phone", m.emergency_phone);
    setIf(o, "email", m.email);
    setIf(o, "url", m.url);
    return o;
  });
  return Json{{"iso2", c.iso2},
              {"iso3", c.iso3},
              {"slug", c.slug},
              {"name", c.name},
              {"name_vi", c.name_vi},
              {"flag", c.flag},
              {"region", enumText(c.region)},
              {"capital", c.capital},
              {"currency", c.currency},
              {"currency_name_vi", c.currency_name_vi},
              {"languages", c.languages},
              {"plug_types", c.plug_types},
              {"voltage", c.voltage},
              {"frequency_hz", c.frequency_hz},
              {"timezones", c.timezones},
              {"driving_side", enumText(c.driving_side)},
              {"calling_code", c.calling_code},
              {"emergency_numbers", std::move(emergency)},
              {"vn_missions", std::move(missions)},
              {"schengen", c.schengen}};
}

Json metaJson(const Meta& m) {
  Json o{{"adapter_version", m.adapter_version},
         {"coverage_passports", m.coverage_passports},
         {"coverage_purposes", enumList(m.coverage_purposes)}};
  setIf(o, "data_note_vi", m.data_note_vi);
  o["compiled_at"] = m.compiled_at;
  o["coverage_level"] = enumText(m.coverage_level);
  return o;
}

Json dailyJson(const DailyCosts& d) {
  // All four figures go through number, so whole amounts print as integers.
  return Json{{"accommodation", number(d.accommodation)},
              {"food", number(d.food)},
              {"local_transport", number(d.local_transport)},
              {"attractions", number(d.attractions)}};
}

Json budgetJson(const BudgetRanges& b) {
  // Each cost style becomes its own daily object, and the flight range is nested as an object with
  // low and high.
  return Json{{"as_of", b.as_of},
              {"currency", b.currency},
              {"saving", dailyJson(b.saving)},
              {"balanced", dailyJson(b.balanced)},
              {"comfort", dailyJson(b.comfort)},
              {"premium", dailyJson(b.premium)},
              {"flight_roundtrip_from_vn",
               {{"low", number(b.flight_roundtrip_from_vn.low)},
                {"high", number(b.flight_roundtrip_from_vn.high)}}},
              {"connectivity_week", number(b.connectivity_week)}};
}

Json placeJson(const Place& p) {
  Json o{{"id", p.id},
         {"name", p.name},
         {"city_id", p.city_id},
         {"type", enumText(p.type)},
         {"summary_vi", p.summary_vi},
         {"est_cost", moneyOrNull(p.est_cost)}};
  // Omitted when unset; est_cost above is written as null when unset instead.
  setNumberIf(o, "time_needed_hours", p.time_needed_hours);
  return o;
}

Json itineraryJson(const Itinerary& it) {
  Json plan = list(it.plan, [](const ItineraryDay& d) {
    return Json{
        {"day", d.day}, {"city_id", d.city_id}, {"title_vi", d.title_vi}, {"items_vi", d.items_vi}};
  });
  return Json{{"id", it.id},
              {"title_vi", it.title_vi},
              {"days", it.days},
              {"style_vi", it.style_vi},
              {"plan", std::move(plan)}};
}

Json guideJson(const TravelKnowledge& g) {
  // Starting from an explicit object keeps "flight_hours_from" an object, empty when both HAN and
  // SGN are unset, instead of null.
  Json flight = Json::object();
  setNumberIf(flight, "HAN", g.flight_hours_from.HAN);
  setNumberIf(flight, "SGN", g.flight_hours_from.SGN);
  Json o{{"tagline_vi", g.tagline_vi},
         {"overview_vi", g.overview_vi},
         {"interests", enumList(g.interests)},
         {"cost_level", g.cost_level},
         {"flight_hours_from", std::move(flight)},
         {"best_time", {{"months", g.best_time.months}, {"summary_vi", g.best_time.summary_vi}}},
         {"climate_by_month", list(g.climate_by_month, [](const ClimateMonth& c) {
            // Each month is written with its temperatures through number and with note_vi only
            // when set.
            Json m{{"month", c.month},
                   {"temp_min_c", number(c.temp_min_c)},
                   {"temp_max_c", number(c.temp_max_c)},
                   {"rain", enumText(c.rain)}};
            setIf(m, "note_vi", c.note_vi);
            return m;
          })}};
  setIf(o, "climate_summary_vi", g.climate_summary_vi);
  o["cities"] = list(g.cities, [](const City& c) {
    Json j{{"id", c.id},
           {"name", c.name},
           {"summary_vi", c.summary_vi},
           {"highlights_vi", c.highlights_vi},
           {"days_suggested", c.days_suggested}};
    setIf(j, "climate_ref", c.climate_ref);
    return j;
  });
  // placeJson and itineraryJson are passed directly as converters.
  o["places"] = list(g.places, placeJson);
  o["sample_itineraries"] = list(g.sample_itineraries, itineraryJson);
  o["food"] = list(g.food, [](const Food& f) {
    return Json{{"name", f.name}, {"summary_vi", f.summary_vi}};
  });
  o["transport"] = list(g.transport, [](const TransportMode& t) {
    return Json{{"mode", t.mode}, {"summary_vi", t.summary_vi}};
  });
  o["sim_esim"] = Json{{"summary_vi", g.sim_esim.summary_vi},
                       {"options", list(g.sim_esim.options, [](const SimOption& s) {
                          return Json{{"type", enumText(s.type)},
                                      {"note_vi", s.note_vi},
                                      {"est_cost", moneyOrNull(s.est_cost)}};
                        })}};
  Json money{{"cash_vs_card_vi", g.money.cash_vs_card_vi}, {"tipping_vi", g.money.tipping_vi}};
  setIf(money, "atm_vi", g.money.atm_vi);
  o["money"] = std::move(money);
  o["etiquette_vi"] = g.etiquette_vi;
  // A set range is converted with budgetJson; an unset one becomes null.
  o["budget_ranges"] = orNull(g.budget_ranges, budgetJson);
  return o;
}

Json lawJson(const LocalLaw& law) {
  return Json{{"id", law.id},
              {"title_vi", law.title_vi},
              {"detail_vi", law.detail_vi},
              {"severity", enumText(law.severity)},
              {"kind", enumText(law.kind)},
              {"source_ids", law.source_ids}};
}

}  // namespace

Json toJson(const Money& money) {
  // The amount goes through number, so 100.0 becomes 100 while 12.5 stays as it is.
  return Json{{"amount", number(money.amount)}, {"currency", money.currency}};
}

Json toJson(const Condition& condition) {
  // std::visit calls the ConditionJson overload that matches the held alternative.
  return std::visit(ConditionJson{}, condition);
}

Json toJson(const SourceRecord& s) {
  // Every member is written, with the nullable ones as null when unset.
  return Json{{"id", s.id},
              {"country", s.country},
              {"name", s.name},
              {"authority", s.authority},
              {"authority_level", enumText(s.authority_level)},
              {"tier", enumText(s.tier)},
              {"url", s.url},
              {"jurisdiction", orNull(s.jurisdiction)},
              {"language", orNull(s.language)},
              {"recheck_hours", s.recheck_hours},
              {"last_fetched_at", orNull(s.last_fetched_at)},
              {"last_verified_at", orNull(s.last_verified_at)},
              {"content_hash", orNull(s.content_hash)},
              {"health", enumText(s.health)}};
}

Json toJson(const Rule& r) {
  // The shared members come first; those marked nullable in adapter.h appear as null when unset.
  Json o{
      {"rule_id", r.rule_id},
      {"version", r.version},
      {"passport_country", orNull(r.passport_country)},
      {"passport_type", orNull(r.passport_type, enumText<PassportType>)},
      {"residence_country", orNull(r.residence_country)},
      {"destination_country", r.destination_country},
      {"purpose", orNull(r.purpose, enumText<Purpose>)},
      {"status", enumText(r.status)},
      {"valid_from", r.valid_from},
      {"valid_until", orNull(r.valid_until)},
      {"scope_note", orNull(r.scope_note)},
      {"conditions", conditionList(r.conditions)},
      {"exceptions",
       list(r.exceptions,
            [](const RuleException& e) {
              // Each exception is written with its id, its conditions under "when" and its label.
              return Json{{"id", e.id}, {"when", conditionList(e.when)}, {"label_vi", e.label_vi}};
            })},
      {"source_ids", r.source_ids},
      {"review_status", enumText(r.review_status)},
      {"reviewed_at", orNull(r.reviewed_at)},
      {"content_hash", orNull(r.content_hash)}};
  // Only an explicitly set priority is written, so the type default from effectivePriority never
  // appears in the JSON.
  if (r.priority) o["priority"] = enumText(*r.priority);
  o["title_vi"] = r.title_vi;
  o["summary_vi"] = r.summary_vi;
  setIf(o, "why_vi", r.why_vi);
  // rule_type is written from the field while the details come from the variant; the two agree
  // because a validated Rule keeps rule_type matching details.index().
  o["rule_type"] = enumText(r.rule_type);
  // Works on o in place, adding the type-specific keys beside the shared ones.
  std::visit(DetailsJson{o}, r.details);
  return o;
}

Json toJson(const Adapter& a) {
  Json o{{"schema_version", a.schema_version},
         {"meta", metaJson(a.meta)},
         {"country", countryJson(a.country)},
         {"source_registry",
          list(a.source_registry, [](const SourceRecord& s) { return toJson(s); })}};
  // Writes each rule section under its key from kRuleSections, converting every rule with
  // toJson(Rule).
  for (const RuleSection& section : kRuleSections)
    o[section.key] = list(a.*section.rules, [](const Rule& r) { return toJson(r); });
  o["local_laws"] = list(a.local_laws, lawJson);
  o["travel_knowledge"] = guideJson(a.travel_knowledge);
  return o;
}

}  // namespace korvane::rules
