#include "engine/matching.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "base/countries.h"
#include "rules/adapter_json.h"

namespace korvane::engine {
namespace {

using State = ConditionState;
namespace r = rules;

template <class E>
std::string labelOrCode(E value) {
  auto label = r::labelVi(value);
  return std::string(label.empty() ? r::toText(value) : label);
}

template <class List, class Name>
std::string joined(const List& items, const char* separator, Name name) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += separator;
    out += name(item);
  }
  return out;
}

State presence(bool known, bool holds) {
  if (!known) return State::kUnknown;
  return holds ? State::kMet : State::kNotMet;
}

template <class V>
bool contains(const std::vector<V>& list, const V& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// An expired document still counts until its expiry plus the allowed years (a year is 365.25
// days, rounded to the nearest whole day, halves up) reaches the evaluation date.
bool expiredRecordCounts(const HeldDocumentRecord& record, const r::HoldsAnyCondition& c,
                         const std::string& date) {
  if (!c.allow_expired_within_years || !record.expired_on) return false;
  auto days = static_cast<std::int64_t>(
      std::floor(static_cast<double>(*c.allow_expired_within_years) * 365.25 + 0.5));
  auto until = addDays(*record.expired_on, days);
  return until && *until >= date;
}

State holdsAny(const r::HoldsAnyCondition& c, const Context& context) {
  const Profile& p = context.profile;
  for (const auto& record : p.held_documents) {
    if (!contains(c.documents, record.code)) continue;
    if (record.status == HeldStatus::kValid || expiredRecordCounts(record, c, context.date))
      return State::kMet;
  }
  if (p.held_documents.empty() && !p.held_documents_declared) return State::kUnknown;
  return State::kNotMet;
}

State stayDaysLte(const r::StayDaysLteCondition& c, const Profile& p) {
  if (!p.travel_date || !p.return_date) return State::kUnknown;
  auto days = daysBetween(*p.travel_date, *p.return_date);
  if (!days) return State::kUnknown;
  return *days + 1 <= c.days ? State::kMet : State::kNotMet;
}

State evaluate(const r::Condition& condition, const Context& context) {
  const Profile& p = context.profile;
  return std::visit(
      [&](const auto& c) -> State {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, r::HoldsAnyCondition>) {
          return holdsAny(c, context);
        } else if constexpr (std::is_same_v<C, r::ResidenceInCondition>) {
          return presence(p.residence_country.has_value(),
                          p.residence_country && contains(c.countries, *p.residence_country));
        } else if constexpr (std::is_same_v<C, r::ResidenceNotInCondition>) {
          return presence(p.residence_country.has_value(),
                          p.residence_country && !contains(c.countries, *p.residence_country));
        } else if constexpr (std::is_same_v<C, r::AgeLtCondition>) {
          return presence(p.age.has_value(), p.age && *p.age < c.years);
        } else if constexpr (std::is_same_v<C, r::AgeGteCondition>) {
          return presence(p.age.has_value(), p.age && *p.age >= c.years);
        } else if constexpr (std::is_same_v<C, r::TripStyleInCondition>) {
          return presence(p.trip_style.has_value(),
                          p.trip_style && contains(c.values, *p.trip_style));
        } else if constexpr (std::is_same_v<C, r::StayDaysLteCondition>) {
          return stayDaysLte(c, p);
        } else if constexpr (std::is_same_v<C, r::PassportTypeInCondition>) {
          return presence(true, contains(c.values, p.passport_type));
        } else if constexpr (std::is_same_v<C, r::PurposeInCondition>) {
          return presence(true, contains(c.values, p.purpose));
        } else {
          auto it = p.attestations.find(c.key);
          return presence(it != p.attestations.end(), it != p.attestations.end() && it->second);
        }
      },
      condition);
}

std::string typeLabel(const r::Condition& condition) {
  auto country = [](const std::string& iso3) { return countryNameVi(iso3); };
  return std::visit(
      [&](const auto& c) -> std::string {
        using C = std::decay_t<decltype(c)>;
        auto label = [](auto v) { return labelOrCode(v); };
        if constexpr (std::is_same_v<C, r::HoldsAnyCondition>)
          return "Có một trong: " + joined(c.documents, ", ", label);
        else if constexpr (std::is_same_v<C, r::ResidenceInCondition>)
          return "Cư trú tại " + joined(c.countries, ", ", country);
        else if constexpr (std::is_same_v<C, r::ResidenceNotInCondition>)
          return "Không cư trú tại " + joined(c.countries, ", ", country);
        else if constexpr (std::is_same_v<C, r::AgeLtCondition>)
          return "Dưới " + std::to_string(c.years) + " tuổi";
        else if constexpr (std::is_same_v<C, r::AgeGteCondition>)
          return "Từ " + std::to_string(c.years) + " tuổi trở lên";
        else if constexpr (std::is_same_v<C, r::TripStyleInCondition>)
          return "Hình thức: " + joined(c.values, " / ", label);
        else if constexpr (std::is_same_v<C, r::StayDaysLteCondition>)
          return "Lưu trú không quá " + std::to_string(c.days) + " ngày";
        else if constexpr (std::is_same_v<C, r::PassportTypeInCondition>)
          return "Hộ chiếu " + joined(c.values, " / ", label);
        else if constexpr (std::is_same_v<C, r::PurposeInCondition>)
          return "Mục đích: " + joined(c.values, " / ", label);
        else
          return c.label_vi;
      },
      condition);
}

const std::string* authoredLabel(const r::Condition& condition) {
  return std::visit(
      [](const auto& c) -> const std::string* {
        using L = std::decay_t<decltype(c.label_vi)>;
        if constexpr (std::is_same_v<L, std::string>)
          return &c.label_vi;
        else
          return c.label_vi ? &*c.label_vi : nullptr;
      },
      condition);
}

void addUnique(std::vector<std::string>& list, const std::string& value) {
  if (!contains(list, value)) list.push_back(value);
}

int specificityBase(const r::Rule& rule) {
  return (rule.passport_country ? 8 : 0) + (rule.residence_country ? 4 : 0) +
         (rule.passport_type ? 2 : 0) + (rule.purpose ? 1 : 0);
}

bool inWindow(const r::Rule& rule, const std::string& date) {
  return rule.valid_from <= date && (!rule.valid_until || date <= *rule.valid_until);
}

}  // namespace

std::string_view toText(ConditionState state) {
  switch (state) {
    case State::kMet:
      return "met";
    case State::kNotMet:
      return "not_met";
    case State::kUnknown:
      break;
  }
  return "unknown";
}

DatePartition splitByDate(const RuleList& rules, const std::string& date) {
  DatePartition out;
  for (const auto* rule : rules) {
    switch (rule->status) {
      case r::RuleStatus::kExpired:
        break;
      case r::RuleStatus::kPlanned:
        out.planned.push_back(rule);
        break;
      case r::RuleStatus::kSuspended:
        if (inWindow(*rule, date)) out.suspended.push_back(rule);
        break;
      default:
        if (inWindow(*rule, date))
          out.effective.push_back(rule);
        else if (rule->valid_from > date)
          out.upcoming.push_back(rule);
    }
  }
  return out;
}

ConditionResult evaluateCondition(const r::Condition& condition, const Context& context) {
  return ConditionResult{condition, evaluate(condition, context), conditionLabel(condition)};
}

ConditionState combineStates(const std::vector<ConditionResult>& results) {
  bool unknown = false;
  for (const auto& result : results) {
    if (result.state == State::kNotMet) return State::kNotMet;
    unknown = unknown || result.state == State::kUnknown;
  }
  return unknown ? State::kUnknown : State::kMet;
}

std::string conditionLabel(const r::Condition& condition) {
  const std::string* authored = authoredLabel(condition);
  if (authored && !authored->empty()) return *authored;
  return typeLabel(condition);
}

Question questionFor(const r::Condition& condition, const std::string& rule_id) {
  Question q;
  q.affects = {rule_id};
  switch (r::conditionType(condition)) {
    case r::ConditionType::kHoldsAny: {
      const auto& c = std::get<r::HoldsAnyCondition>(condition);
      q.key = "held:" + joined(c.documents, ",", [](auto d) { return std::string(r::toText(d)); });
      q.field = "held_documents";
      std::string label = conditionLabel(condition);
      if (label.rfind("Có ", 0) == 0) label.erase(0, std::string("Có ").size());
      q.prompt_vi = "Bạn có " + label + " không?";
      break;
    }
    case r::ConditionType::kResidenceIn:
    case r::ConditionType::kResidenceNotIn:
      q.key = q.field = "residence_country";
      q.prompt_vi = "Bạn đang cư trú ở quốc gia nào?";
      break;
    case r::ConditionType::kAgeLt:
    case r::ConditionType::kAgeGte:
      q.key = q.field = "age";
      q.prompt_vi = "Người đi bao nhiêu tuổi vào ngày khởi hành?";
      break;
    case r::ConditionType::kTripStyleIn:
      q.key = q.field = "trip_style";
      q.prompt_vi = "Bạn đi tự túc hay theo tour của công ty lữ hành?";
      break;
    case r::ConditionType::kStayDaysLte:
      q.key = q.field = "return_date";
      q.prompt_vi = "Bạn dự định về ngày nào?";
      break;
    case r::ConditionType::kAttestation: {
      const auto& c = std::get<r::AttestationCondition>(condition);
      q.key = "attest:" + c.key;
      q.field = "attestation";
      q.prompt_vi = c.label_vi;
      break;
    }
    default:
      // Passport type and purpose are always known; a question for them is never asked.
      q.key = q.field =
          r::conditionType(condition) == r::ConditionType::kPurposeIn ? "purpose" : "passport_type";
      q.prompt_vi = conditionLabel(condition);
  }
  return q;
}

std::vector<Question> mergeQuestions(const std::vector<Question>& questions) {
  std::vector<Question> merged;
  for (const auto& q : questions) {
    auto it = std::find_if(merged.begin(), merged.end(),
                           [&q](const Question& m) { return m.key == q.key; });
    if (it == merged.end()) {
      merged.push_back(q);
      it = merged.end() - 1;
      it->affects.clear();
    }
    for (const auto& id : q.affects) addUnique(it->affects, id);
  }
  return merged;
}

std::vector<Question> questionsOf(const std::vector<ConditionResult>& results,
                                  const std::string& rule_id) {
  std::vector<Question> out;
  for (const auto& result : results)
    if (result.state == State::kUnknown) out.push_back(questionFor(result.condition, rule_id));
  return out;
}

std::optional<Match> matchRule(const r::Rule& rule, const Context& context) {
  const Profile& p = context.profile;
  if (rule.passport_country && *rule.passport_country != p.passport_country) return std::nullopt;
  if (rule.passport_type && *rule.passport_type != p.passport_type) return std::nullopt;
  if (rule.purpose && *rule.purpose != p.purpose) return std::nullopt;
  Match match;
  match.rule = &rule;
  if (rule.residence_country) {
    if (!p.residence_country) {
      r::ResidenceInCondition synthetic{{*rule.residence_country}, std::nullopt};
      match.results.push_back(
          {synthetic, State::kUnknown, "Cư trú tại " + countryNameVi(*rule.residence_country)});
    } else if (*p.residence_country != *rule.residence_country) {
      return std::nullopt;
    }
  }
  for (const auto& condition : rule.conditions)
    match.results.push_back(evaluateCondition(condition, context));
  // Exceptions only decide whether the rule drops out; their labels are never shown.
  for (const auto& exception : rule.exceptions) {
    bool all_met = true;
    for (const auto& condition : exception.when)
      if (evaluate(condition, context) != State::kMet) {
        all_met = false;
        break;
      }
    if (all_met) return std::nullopt;
  }
  match.state = combineStates(match.results);
  match.specificity = specificityBase(rule) * 10 + static_cast<int>(rule.conditions.size());
  match.provenance = buildProvenance(rule, context.sources, context.now);
  return match;
}

RuleList pointersOf(const std::vector<r::Rule>& rules) {
  RuleList out;
  out.reserve(rules.size());
  for (const auto& rule : rules) out.push_back(&rule);
  return out;
}

RuleList ofType(const std::vector<r::Rule>& rules, r::RuleType type) {
  RuleList out;
  for (const auto& rule : rules)
    if (rule.rule_type == type) out.push_back(&rule);
  return out;
}

Json toJson(const ConditionResult& result) {
  return Json{{"condition", r::toJson(result.condition)},
              {"state", toText(result.state)},
              {"label_vi", result.label_vi}};
}

Json toJson(const Question& q) {
  return Json{
      {"key", q.key}, {"field", q.field}, {"prompt_vi", q.prompt_vi}, {"affects", q.affects}};
}

Json toJson(const std::vector<ConditionResult>& results) {
  Json out = Json::array();
  for (const auto& result : results) out.push_back(toJson(result));
  return out;
}

Json toJson(const std::vector<Question>& questions) {
  Json out = Json::array();
  for (const auto& q : questions) out.push_back(toJson(q));
  return out;
}

}  // namespace korvane::engine
