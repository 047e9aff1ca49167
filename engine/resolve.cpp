#include "engine/resolve.h"

#include <algorithm>

#include "engine/json_fields.h"
#include "rules/adapter_json.h"

namespace korvane::engine {
namespace {

namespace r = rules;
using State = ConditionState;

const char* const kTierNoteHead = "Có nguồn khác cho giá trị khác; áp dụng nguồn cấp ";
const char* const kTierNoteTail = " theo thứ bậc nguồn (quy tắc tất định).";
const char* const kConflictNote =
    "Các nguồn cùng cấp đang mâu thuẫn. Korvane không tự chọn — đã chuyển cho người duyệt.";
const char* const kConflictStatusNote =
    "Quy tắc này đang ở trạng thái mâu thuẫn nguồn và chờ người duyệt.";

Json conditionsJson(const std::vector<r::Condition>& conditions) {
  Json out = Json::array();
  for (const auto& condition : conditions) out.push_back(r::toJson(condition));
  return out;
}

Json applyWindowJson(const std::optional<r::ApplyWindow>& window) {
  if (!window) return Json();
  return Json{{"earliest_days_before", orNull(window->earliest_days_before)},
              {"latest_days_before", orNull(window->latest_days_before)}};
}

// The questions follow the alternatives, most specific first.
std::vector<Question> questionsOfAlternatives(const std::vector<Alternative>& alternatives) {
  std::vector<Question> all;
  for (const auto& a : alternatives) {
    auto qs = questionsOf(a.conditions, a.rule->rule_id);
    all.insert(all.end(), qs.begin(), qs.end());
  }
  return mergeQuestions(all);
}

std::vector<Alternative> alternativesOf(std::vector<const Match*> matches) {
  std::stable_sort(matches.begin(), matches.end(),
                   [](const Match* a, const Match* b) { return a->specificity > b->specificity; });
  std::vector<Alternative> out;
  for (const auto* m : matches) out.push_back({m->rule, m->provenance, m->results});
  return out;
}

bool sameSignature(const std::vector<const Match*>& group) {
  if (group.size() < 2) return true;
  const Json first = ruleSignature(*group.front()->rule);
  return std::all_of(group.begin() + 1, group.end(),
                     [&first](const Match* m) { return ruleSignature(*m->rule) == first; });
}

Resolution conflictOf(const std::vector<const Match*>& group, const char* note) {
  Resolution out;
  out.status = ResolutionStatus::kConflict;
  for (const auto* m : group) out.conflicting.push_back({m->rule, m->provenance});
  out.notes_vi = {note};
  return out;
}

// Narrows a disagreeing top group to its best-tiered members when those agree; false when the
// disagreement stands.
bool narrowByTier(std::vector<const Match*>& top, std::vector<std::string>& notes) {
  int best = 0;
  for (const auto* m : top) best = std::max(best, r::tierRank(m->provenance.best_tier));
  std::vector<const Match*> narrowed;
  for (const auto* m : top)
    if (r::tierRank(m->provenance.best_tier) == best) narrowed.push_back(m);
  if (narrowed.size() == top.size() || !sameSignature(narrowed)) return false;
  notes.push_back(kTierNoteHead + std::string(r::toText(narrowed.front()->provenance.best_tier)) +
                  kTierNoteTail);
  top = std::move(narrowed);
  return true;
}

const Match* chooseAmongAgreeing(std::vector<const Match*> top) {
  std::stable_sort(top.begin(), top.end(), [](const Match* a, const Match* b) {
    const r::Rule& x = *a->rule;
    const r::Rule& y = *b->rule;
    if (r::reviewRank(x.review_status) != r::reviewRank(y.review_status))
      return r::reviewRank(x.review_status) > r::reviewRank(y.review_status);
    if (x.version != y.version) return x.version > y.version;
    return x.valid_from > y.valid_from;
  });
  return top.front();
}

Resolution resolveMatches(const std::vector<Match>& matches) {
  std::vector<const Match*> met, unknown;
  for (const auto& m : matches) (m.state == State::kMet ? met : unknown).push_back(&m);
  Resolution out;
  if (met.empty() && unknown.empty()) return out;
  if (met.empty()) {
    out.status = ResolutionStatus::kConditional;
    out.conditional_alternatives = alternativesOf(unknown);
    out.questions = questionsOfAlternatives(out.conditional_alternatives);
    return out;
  }
  int top_specificity = 0;
  for (const auto* m : met) top_specificity = std::max(top_specificity, m->specificity);
  std::vector<const Match*> top;
  for (const auto* m : met)
    if (m->specificity == top_specificity) top.push_back(m);
  if (!sameSignature(top) && !narrowByTier(top, out.notes_vi))
    return conflictOf(top, kConflictNote);
  const Match* chosen = chooseAmongAgreeing(top);
  if (chosen->rule->review_status == r::ReviewStatus::kConflict)
    return conflictOf({chosen}, kConflictStatusNote);
  std::optional<Json> chosen_signature;
  std::vector<const Match*> alternatives;
  for (const auto* m : unknown) {
    if (m->specificity <= top_specificity) continue;
    if (!chosen_signature) chosen_signature = ruleSignature(*chosen->rule);
    if (ruleSignature(*m->rule) != *chosen_signature) alternatives.push_back(m);
  }
  out.status = alternatives.empty() ? ResolutionStatus::kResolved : ResolutionStatus::kConditional;
  out.rule = chosen->rule;
  out.provenance = chosen->provenance;
  out.rule_conditions = chosen->results;
  out.conditional_alternatives = alternativesOf(alternatives);
  out.questions = questionsOfAlternatives(out.conditional_alternatives);
  return out;
}

}  // namespace

std::string_view toText(ResolutionStatus status) {
  switch (status) {
    case ResolutionStatus::kResolved:
      return "resolved";
    case ResolutionStatus::kConditional:
      return "conditional";
    case ResolutionStatus::kConflict:
      return "conflict";
    case ResolutionStatus::kNoRule:
      break;
  }
  return "no_rule";
}

Resolution resolveRules(const RuleList& rules, const Context& context) {
  std::vector<Match> matches;
  for (const auto* rule : splitByDate(rules, context.date).effective) {
    auto match = matchRule(*rule, context);
    if (match && match->state != State::kNotMet) matches.push_back(std::move(*match));
  }
  return resolveMatches(matches);
}

GroupedResolutions resolveGrouped(const RuleList& rules, const RuleKeyFunction& key,
                                  const Context& context) {
  std::vector<std::pair<std::string, RuleList>> groups;
  for (const auto* rule : rules) {
    std::string k = key(*rule);
    auto it =
        std::find_if(groups.begin(), groups.end(), [&k](const auto& g) { return g.first == k; });
    if (it == groups.end()) {
      groups.push_back({std::move(k), {}});
      it = groups.end() - 1;
    }
    it->second.push_back(rule);
  }
  GroupedResolutions out;
  out.reserve(groups.size());
  for (auto& [k, group] : groups) out.emplace_back(k, resolveRules(group, context));
  return out;
}

std::vector<ApplicableRule> applicableRules(const RuleList& rules, const Context& context,
                                            const RuleKeyFunction& key) {
  std::vector<ApplicableRule> out;
  for (auto& [k, resolution] : resolveGrouped(rules, key, context)) {
    if (resolution.rule) {
      out.push_back({resolution.rule, std::move(*resolution.provenance),
                     std::move(resolution.rule_conditions), State::kMet});
    } else if (resolution.status == ResolutionStatus::kConditional) {
      for (auto& alternative : resolution.conditional_alternatives)
        out.push_back(
            {alternative.rule, alternative.provenance, alternative.conditions, State::kUnknown});
    }
  }
  return out;
}

std::string eachRuleItsOwnGroup(const r::Rule& rule) {
  return rule.rule_id;
}

Json ruleSignature(const r::Rule& rule) {
  return std::visit(
      [](const auto& d) -> Json {
        using D = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<D, r::VisaDetails>)
          return Json::array({orNull(d.visa_required), enumOrNull(d.visa_type),
                              orNull(d.max_stay_days), enumOrNull(d.entry_count),
                              orNull(d.visa_validity_days), orNull(d.stay_window_days)});
        else if constexpr (std::is_same_v<D, r::PassportValidityDetails>)
          return Json::array({orNull(d.passport_validity_days),
                              r::toText(d.passport_validity_basis), orNull(d.blank_pages)});
        else if constexpr (std::is_same_v<D, r::StayLimitDetails>)
          return Json::array({d.max_stay_days, orNull(d.stay_window_days)});
        else if constexpr (std::is_same_v<D, r::ArrivalForm>)
          return Json::array({d.mandatory, orNull(d.submit_window_hours_before)});
        else if constexpr (std::is_same_v<D, r::Route>)
          return Json::array(
              {r::toText(d.grants), orNull(d.max_stay_days), applyWindowJson(d.apply_window)});
        else if constexpr (std::is_same_v<D, r::Fee>)
          return Json::array({d.amount, d.currency});
        else if constexpr (std::is_same_v<D, r::DocumentLine>)
          return Json::array({r::toText(d.level)});
        else if constexpr (std::is_same_v<D, r::Transit>)
          return Json::array(
              {orNull(d.visa_required), enumOrNull(d.visa_type), orNull(d.max_hours)});
        else if constexpr (std::is_same_v<D, r::CustomsLine>)
          return Json::array({r::toText(d.status), d.threshold ? r::toJson(*d.threshold) : Json()});
        else if constexpr (std::is_same_v<D, r::HealthDetails>)
          return Json::array({d.mandatory});
        else
          return Json::array({r::toText(d.severity)});
      },
      rule.details);
}

Json ruleKey(const r::Rule& rule) {
  Json key = Json::array({rule.destination_country, r::toText(rule.rule_type),
                          orNull(rule.passport_country), enumOrNull(rule.passport_type),
                          orNull(rule.residence_country), enumOrNull(rule.purpose)});
  if (const auto* fee = rule.fee()) {
    for (Json v : {orNull(fee->route_key), Json(r::toText(fee->kind)), Json(r::toText(fee->payer)),
                   orNull(fee->child_age_min), orNull(fee->child_age_max)})
      key.push_back(std::move(v));
  } else if (const auto* document = rule.document()) {
    key.push_back(document->doc_key);
  } else if (const auto* form = rule.arrivalForm()) {
    key.push_back(form->name);
  } else if (const auto* customs = rule.customs()) {
    key.push_back(r::toText(customs->item_key));
  } else if (const auto* route = rule.route()) {
    key.push_back(route->route_key);
  } else if (const auto* transit = rule.transit()) {
    key.push_back(r::toText(transit->mode));
    key.push_back(transit->airports);
    key.push_back(conditionsJson(rule.conditions));
  } else {
    key.push_back(conditionsJson(rule.conditions));
  }
  return key;
}

RuleList ruleHistory(const r::Rule& rule, const RuleList& all_rules) {
  const Json key = ruleKey(rule);
  RuleList out;
  for (const auto* candidate : all_rules)
    if (ruleKey(*candidate) == key) out.push_back(candidate);
  std::stable_sort(out.begin(), out.end(), [](const r::Rule* a, const r::Rule* b) {
    if (a->valid_from != b->valid_from) return a->valid_from > b->valid_from;
    return a->version > b->version;
  });
  return out;
}

Json toJson(const RuleWithProvenance& item) {
  return Json{{"rule", r::toJson(*item.rule)}, {"provenance", toJson(item.provenance)}};
}

Json toJson(const ApplicableRule& item) {
  return Json{{"rule", r::toJson(*item.rule)},
              {"provenance", toJson(item.provenance)},
              {"conditions", toJson(item.conditions)},
              {"state", toText(item.state)}};
}

Json toJson(const Resolution& resolution) {
  Json alternatives = Json::array();
  for (const auto& a : resolution.conditional_alternatives)
    alternatives.push_back(Json{{"rule", r::toJson(*a.rule)},
                                {"provenance", toJson(a.provenance)},
                                {"conditions", toJson(a.conditions)}});
  Json conflicting = Json::array();
  for (const auto& c : resolution.conflicting) conflicting.push_back(toJson(c));
  return Json{{"status", toText(resolution.status)},
              {"rule", resolution.rule ? r::toJson(*resolution.rule) : Json()},
              {"provenance", resolution.provenance ? toJson(*resolution.provenance) : Json()},
              {"conditional_alternatives", std::move(alternatives)},
              {"conflicting", std::move(conflicting)},
              {"notes_vi", resolution.notes_vi},
              {"questions", toJson(resolution.questions)}};
}

}  // namespace korvane::engine
