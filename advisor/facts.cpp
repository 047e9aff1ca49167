/*
 * Turns the engine's trip assessment into citeable facts and a plain rule-based answer, and moves
 * fact sets to and from JSON. buildFacts walks each destination through per-kind helpers (visa,
 * passport, routes with their fees, arrival cards, documents, health), then the transit stops. It
 * then gathers allowed_numbers from the fact values plus every number read out of fact and
 * question texts, sorted and deduplicated so FactSet::allows can binary-search it.
 * deterministicAnswer writes its lines straight from the same assessment, not from the fact set.
 * factSetFromJson restores the sorted order that allows relies on.
 */
#include "advisor/facts.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/locale_number.h"
#include "base/money.h"
#include "base/regex.h"
#include "base/utf8.h"
#include "rules/vocabulary.h"

namespace korvane::advisor {
namespace {

using engine::Applicability;
using engine::DestinationAssessment;
using engine::TripAssessment;

std::string number(rules::Int value) {
  return std::to_string(value);
}

// Skips absent values, so a fact's value list holds only numbers the rule states.
void addValue(std::vector<double>& values, const std::optional<rules::Int>& value) {
  if (value) values.push_back(static_cast<double>(*value));
}

// Needs both a visa rule and its summary, or no visa fact is made; with a type and a 30-day stay
// the text reads "<name>: <verdict>. <type label>, lưu trú tối đa 30 ngày."
void visaFact(const DestinationAssessment& d, std::vector<Fact>& out) {
  if (!d.visa.rule || !d.visa_summary) return;
  const engine::VisaSummary& summary = *d.visa_summary;
  Fact fact{d.visa.rule->rule_id, {}, {}};
  // Without a visa kind the next clause opens the sentence: no stray ", " after ". ".
  std::vector<std::string> clauses;
  if (summary.visa_type) clauses.emplace_back(rules::labelVi(*summary.visa_type));
  if (summary.max_stay_days)
    clauses.push_back("lưu trú tối đa " + number(*summary.max_stay_days) + " ngày");
  if (summary.visa_validity_days)
    clauses.push_back("hiệu lực visa " + number(*summary.visa_validity_days) + " ngày");
  fact.text_vi = d.destination.name_vi + ": " + std::string(engine::verdictLabelVi(d.overall)) + ".";
  // The first clause follows the period with a space, later ones with ", ", and the closing period
  // is added only when some clause exists.
  for (std::size_t i = 0; i < clauses.size(); ++i) fact.text_vi += (i == 0 ? " " : ", ") + clauses[i];
  if (!clauses.empty()) fact.text_vi += ".";
  // Values keep the order stay, then validity; a missing one is left out rather than stored as
  // zero.
  addValue(fact.values, summary.max_stay_days);
  addValue(fact.values, summary.visa_validity_days);
  out.push_back(std::move(fact));
}

void passportFact(const DestinationAssessment& d, std::vector<Fact>& out) {
  const rules::Rule* rule = d.passport.resolution.rule;
  if (!rule) return;
  // The engine's passport message is the text; the values come from the rule's validity section,
  // when it has one.
  Fact fact{rule->rule_id, d.passport.message_vi, {}};
  if (const auto* validity = rule->passportValidity()) {
    // A zero is "no requirement", not a number an answer should repeat.
    for (const auto& value : {validity->passport_validity_days, validity->blank_pages})
      if (value && *value != 0) fact.values.push_back(static_cast<double>(*value));
  }
  out.push_back(std::move(fact));
}

// Emits one fact for the route and then one per fee line; the fee facts are added even when the
// route body is missing.
void routeFacts(const engine::RouteAssessment& route, std::vector<Fact>& out) {
  if (!route.rule) return;
  Fact fact{route.rule->rule_id, {}, {}};
  const rules::Route* body = route.rule->route();
  // With no route body the quoted name is empty, giving Lộ trình "" followed by the applicability.
  fact.text_vi = "Lộ trình \"" + (body ? body->name_vi : std::string()) + "\" (" +
                 std::string(engine::toText(route.applicability)) + "). " + route.rule->summary_vi;
  if (body) {
    addValue(fact.values, body->max_stay_days);
    addValue(fact.values, body->visa_validity_days);
    // Processing and application-window bounds join the values, so an answer may quote, say, a
    // processing range if the rule states one.
    if (body->processing) {
      addValue(fact.values, body->processing->min_days);
      addValue(fact.values, body->processing->max_days);
    }
    if (body->apply_window) {
      addValue(fact.values, body->apply_window->earliest_days_before);
      addValue(fact.values, body->apply_window->latest_days_before);
    }
  }
  out.push_back(std::move(fact));
  for (const auto& item : route.fees) {
    if (!item.rule) continue;
    const rules::Fee* fee = item.rule->fee();
    if (!fee) continue;
    // Each fee is its own fact citing the fee rule, not the route; its amount is the only value,
    // while any numbers the formatted money text prints reach allowed_numbers through buildFacts.
    out.push_back(Fact{item.rule->rule_id,
                       fee->label_vi + ": " + formatMoney(fee->amount, fee->currency),
                       {fee->amount}});
  }
}

// Facts come in the order visa, passport, each route followed by its fees, arrival cards,
// documents, health.
void destinationFacts(const DestinationAssessment& d, std::vector<Fact>& out) {
  visaFact(d, out);
  passportFact(d, out);
  for (const auto& route : d.routes) routeFacts(route, out);
  for (const auto& card : d.arrival_cards) {
    const rules::ArrivalForm* form = card.rule ? card.rule->arrivalForm() : nullptr;
    if (!form) continue;
    Fact fact{card.rule->rule_id, form->name + ": " + card.rule->summary_vi, {}};
    // A submit window is kept in hours and in days: 72 hours gives values 72 and 3, so an answer
    // saying 3 days stays grounded; 36 hours gives 1.5.
    if (form->submit_window_hours_before) {
      const auto hours = static_cast<double>(*form->submit_window_hours_before);
      fact.values = {hours, hours / 24};
    }
    out.push_back(std::move(fact));
  }
  // Documents and health items carry no values; numbers written in their texts still reach
  // allowed_numbers through buildFacts.
  for (const auto& item : d.documents) {
    const rules::DocumentLine* document = item.rule ? item.rule->document() : nullptr;
    if (document) out.push_back(Fact{item.rule->rule_id, "Giấy tờ: " + document->name_vi, {}});
  }
  for (const auto& item : d.health) {
    const rules::HealthDetails* health = item.rule ? item.rule->health() : nullptr;
    if (health)
      out.push_back(
          Fact{item.rule->rule_id, item.rule->title_vi + ": " + health->requirement_vi, {}});
  }
}

// Scans all routes for an applicable one before accepting a merely possible one; routes without a
// rule never count.
const engine::RouteAssessment* chosenRoute(const DestinationAssessment& d) {
  for (Applicability wanted : {Applicability::kApplicable, Applicability::kPossible})
    for (const auto& route : d.routes)
      if (route.rule && route.applicability == wanted) return &route;
  return nullptr;
}

Json numberJson(double value) {
  // Whole values below 9e15 in magnitude, where doubles hold integers exactly, are written as
  // integers, so 30.0 appears as 30; 1.5 or 1e20 stay floating.
  if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 9.0e15)
    return Json(static_cast<std::int64_t>(value));
  return Json(value);
}

Json numbersJson(const std::vector<double>& values) {
  Json out = Json::array();
  for (double value : values) out.push_back(numberJson(value));
  return out;
}

Error badFacts(std::string message) {
  return makeError("bad_params", "facts: " + std::move(message));
}

// The member must exist and be an array of finite numbers, and one bad element rejects the whole
// list; where prefixes the member name, giving e.g. "facts: fact values must be a list of
// numbers".
Result<std::vector<double>> numberList(const Json& object, const char* name,
                                       const std::string& where) {
  if (!object.contains(name) || !object[name].is_array())
    return badFacts(where + name + " must be a list of numbers");
  std::vector<double> values;
  for (const auto& value : object[name]) {
    if (!value.is_number() || !std::isfinite(value.get<double>()))
      return badFacts(where + name + " must be a list of numbers");
    values.push_back(value.get<double>());
  }
  return values;
}

Result<std::string> textMember(const Json& object, const char* name, const std::string& where) {
  if (!object.contains(name) || !object[name].is_string())
    return badFacts(where + name + " must be text");
  std::string text = object[name].get<std::string>();
  // Invalid UTF-8 is repaired, not rejected, so later text handling gets valid input.
  return isValidUtf8(text) ? text : repairUtf8(text);
}

}  // namespace

bool FactSet::allows(double value) const {
  // Exact double equality on a sorted list, so allowed_numbers must be ascending (buildFacts and
  // factSetFromJson ensure it); 30.0000001 does not match 30.
  return std::binary_search(allowed_numbers.begin(), allowed_numbers.end(), value);
}

std::vector<double> numbersIn(std::string_view text) {
  // A run is digits joined by single dots or commas: "1.500,5" is one run, "30-45" gives two runs,
  // 30 and 45; what each run is worth is left to readLocaleNumber.
  static const Regex kRun(R"(\d+(?:[.,]\d+)*)");
  std::vector<double> out;
  for (const auto& match : kRun.findAll(text, Regex::Utf8::kKnownValid))
    if (auto value = readLocaleNumber(match.group(text, 0)); value && std::isfinite(*value))
      out.push_back(*value);
  return out;
}

FactSet buildFacts(const TripAssessment& assessment) {
  FactSet set;
  set.evaluated_for_date = assessment.evaluated_for_date;
  for (const auto& d : assessment.destinations) {
    destinationFacts(d, set.facts);
    // One overall verdict per destination, in assessment order, even when the destination adds no
    // facts.
    set.overall.push_back({d.destination.iso3, std::string(engine::toText(d.overall))});
  }
  if (assessment.transit) {
    // Stops without a resolved rule are skipped; each other stop cites its rule with the engine's
    // message and, when the rule caps hours, that cap as its value.
    for (const auto& stop : assessment.transit->stops) {
      const rules::Rule* rule = stop.resolution.rule;
      if (!rule) continue;
      Fact fact{rule->rule_id, stop.message_vi, {}};
      if (const rules::Transit* transit = rule->transit(); transit && transit->max_hours)
        fact.values.push_back(*transit->max_hours);
      set.facts.push_back(std::move(fact));
    }
  }
  // The pool holds fact values plus numbers read out of fact texts; question prompts add numbers
  // without becoming facts.
  std::vector<double>& allowed = set.allowed_numbers;
  auto addText = [&](const std::string& text) {
    const std::vector<double> numbers =
        isValidUtf8(text) ? numbersIn(text) : numbersIn(repairUtf8(text));
    allowed.insert(allowed.end(), numbers.begin(), numbers.end());
  };
  for (const auto& fact : set.facts) {
    allowed.insert(allowed.end(), fact.values.begin(), fact.values.end());
    addText(fact.text_vi);
  }
  for (const auto& question : assessment.questions) addText(question.prompt_vi);
  // Sorted and deduplicated, as FactSet::allows requires.
  std::sort(allowed.begin(), allowed.end());
  allowed.erase(std::unique(allowed.begin(), allowed.end()), allowed.end());
  return set;
}

// For each destination: a headline citing the visa rule, a stay line, the chosen route, arrival
// cards, the passport line and an unverified-data note; then transit stops, then one line
// collecting every open question.
std::string deterministicAnswer(const TripAssessment& assessment) {
  std::vector<std::string> lines;
  for (const auto& d : assessment.destinations) {
    std::string head = d.destination.name_vi + ": " + d.headline_vi + ".";
    if (d.visa.rule) head += " [" + d.visa.rule->rule_id + "]";
    lines.push_back(std::move(head));
    // The stay line appears only with a max stay; a known validity is added in parentheses, so 30
    // and 90 give "...30 ngày mỗi lần — khác với hiệu lực visa (90 ngày)."
    if (d.visa_summary && d.visa_summary->max_stay_days) {
      std::string stay = "• Thời gian lưu trú tối đa " + number(*d.visa_summary->max_stay_days) +
                         " ngày mỗi lần — khác với hiệu lực visa";
      if (d.visa_summary->visa_validity_days)
        stay += " (" + number(*d.visa_summary->visa_validity_days) + " ngày)";
      lines.push_back(stay + ".");
    }
    if (const engine::RouteAssessment* route = chosenRoute(d)) {
      const rules::Route* body = route->rule->route();
      std::string line = "• Lộ trình phù hợp: " + (body ? body->name_vi : std::string());
      // A route that is only possible is marked as needing its conditions confirmed.
      if (route->applicability == Applicability::kPossible) line += " (cần xác nhận điều kiện)";
      lines.push_back(line + ". [" + route->rule->rule_id + "]");
    }
    for (const auto& card : d.arrival_cards) {
      const rules::ArrivalForm* form = card.rule ? card.rule->arrivalForm() : nullptr;
      if (form)
        lines.push_back("• " + form->name + ": " + card.rule->summary_vi + " [" +
                        card.rule->rule_id + "]");
    }
    std::string passport = "• " + d.passport.message_vi;
    if (d.passport.resolution.rule) passport += " [" + d.passport.resolution.rule->rule_id + "]";
    lines.push_back(std::move(passport));
    // At most one note per destination, however many unverified_data warnings it has.
    const bool unverified = std::any_of(d.warnings.begin(), d.warnings.end(),
                                        [](const auto& w) { return w.code == "unverified_data"; });
    if (unverified)
      lines.push_back(
          "• Lưu ý: dữ liệu chưa được người duyệt xác minh — hãy mở nguồn chính thức kèm theo.");
  }
  if (assessment.transit)
    for (const auto& stop : assessment.transit->stops)
      lines.push_back("• Quá cảnh " + stop.airport.iata + ": " + stop.message_vi);
  if (!assessment.questions.empty()) {
    std::string ask = "Để chính xác hơn, hãy trả lời:";
    for (const auto& question : assessment.questions) ask += " " + question.prompt_vi;
    lines.push_back(std::move(ask));
  }
  std::string out;
  // Single line feeds between lines and none at the end; with no destinations, transit or
  // questions the answer is empty.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

Json toJson(const FactSet& set) {
  Json facts = Json::array();
  for (const auto& fact : set.facts)
    facts.push_back(
        Json{{"id", fact.id}, {"text_vi", fact.text_vi}, {"values", numbersJson(fact.values)}});
  Json overall = Json::array();
  for (const auto& item : set.overall)
    overall.push_back(Json{{"iso3", item.iso3}, {"status", item.status}});
  return Json{{"facts", std::move(facts)},
              {"allowed_numbers", numbersJson(set.allowed_numbers)},
              {"overall", std::move(overall)},
              {"evaluated_for_date", set.evaluated_for_date}};
}

// Checks in a fixed order and returns the first problem: the object, the facts list, each fact's
// id, text_vi and values, then allowed_numbers, overall and the optional date; no partial set is
// returned.
Result<FactSet> factSetFromJson(const Json& value) {
  if (!value.is_object()) return badFacts("must be an object");
  FactSet set;
  if (!value.contains("facts") || !value["facts"].is_array())
    return badFacts("facts must be a list");
  for (const auto& item : value["facts"]) {
    if (!item.is_object()) return badFacts("every fact must be an object");
    auto id = textMember(item, "id", "fact ");
    if (!id) return id.error();
    auto text = textMember(item, "text_vi", "fact ");
    if (!text) return text.error();
    auto values = numberList(item, "values", "fact ");
    if (!values) return values.error();
    set.facts.push_back(Fact{std::move(*id), std::move(*text), std::move(*values)});
  }
  // allowed_numbers is required, even if empty, and is re-sorted and deduplicated because allows
  // depends on that order.
  auto allowed = numberList(value, "allowed_numbers", "");
  if (!allowed) return allowed.error();
  set.allowed_numbers = std::move(*allowed);
  std::sort(set.allowed_numbers.begin(), set.allowed_numbers.end());
  set.allowed_numbers.erase(std::unique(set.allowed_numbers.begin(), set.allowed_numbers.end()),
                            set.allowed_numbers.end());
  if (!value.contains("overall") || !value["overall"].is_array())
    return badFacts("overall must be a list");
  for (const auto& item : value["overall"]) {
    if (!item.is_object()) return badFacts("every overall entry must be an object");
    auto iso3 = textMember(item, "iso3", "overall ");
    if (!iso3) return iso3.error();
    auto status = textMember(item, "status", "overall ");
    if (!status) return status.error();
    set.overall.push_back({std::move(*iso3), std::move(*status)});
  }
  // An absent or null date leaves the field empty; any other value must be text.
  if (value.contains("evaluated_for_date") && !value["evaluated_for_date"].is_null()) {
    auto date = textMember(value, "evaluated_for_date", "");
    if (!date) return date.error();
    set.evaluated_for_date = std::move(*date);
  }
  return set;
}

}  // namespace korvane::advisor
