#include "engine/routes.h"

#include <algorithm>
#include <tuple>

#include "base/dates.h"

namespace korvane::engine {
namespace {

namespace r = rules;

Applicability applicabilityOf(ConditionState state) {
  switch (state) {
    case ConditionState::kMet:
      return Applicability::kApplicable;
    case ConditionState::kNotMet:
      return Applicability::kNotApplicable;
    case ConditionState::kUnknown:
      break;
  }
  return Applicability::kPossible;
}

std::vector<std::string> reasonsOf(const std::vector<ConditionResult>& results) {
  std::vector<std::string> reasons;
  for (const auto& result : results) {
    if (result.state == ConditionState::kNotMet)
      reasons.push_back("Không đáp ứng: " + result.label_vi);
    if (result.state == ConditionState::kUnknown)
      reasons.push_back("Cần xác nhận: " + result.label_vi);
  }
  return reasons;
}

std::optional<std::string> daysBefore(const std::string& date, const std::optional<r::Int>& n) {
  if (!n) return std::nullopt;
  auto out = addDays(date, -*n);
  return out ? std::optional<std::string>(*out) : std::nullopt;
}

std::optional<ApplyDates> applyDates(const r::Route& route, const Profile& p) {
  if (!route.apply_window || !p.travel_date) return std::nullopt;
  return ApplyDates{daysBefore(*p.travel_date, route.apply_window->earliest_days_before),
                    daysBefore(*p.travel_date, route.apply_window->latest_days_before)};
}

// The newest version per route key, keys in order of first appearance.
RuleList currentRoutes(const r::Adapter& adapter, const std::string& date) {
  RuleList routes = ofType(adapter.application_routes, r::RuleType::kApplicationChannel);
  RuleList kept;
  for (const auto* rule : splitByDate(routes, date).effective) {
    auto same_key = std::find_if(kept.begin(), kept.end(), [rule](const r::Rule* k) {
      return k->route()->route_key == rule->route()->route_key;
    });
    if (same_key == kept.end())
      kept.push_back(rule);
    else if (rule->version > (*same_key)->version)
      *same_key = rule;
  }
  return kept;
}

bool childRangeHolds(const r::Fee& fee, int age) {
  return fee.child_age_min.value_or(0) <= age && age <= fee.child_age_max.value_or(17);
}

bool feeApplies(const r::Fee& fee, const RuleList& candidates, const std::optional<int>& age) {
  switch (fee.payer) {
    case r::FeePayer::kAll:
      return true;
    case r::FeePayer::kChild:
      return age && childRangeHolds(fee, *age);
    case r::FeePayer::kAdult:
      break;
  }
  if (!age) return true;
  return std::none_of(candidates.begin(), candidates.end(), [&](const r::Rule* other) {
    const r::Fee& f = *other->fee();
    return f.payer == r::FeePayer::kChild && f.kind == fee.kind && childRangeHolds(f, *age);
  });
}

std::string feeGroupKey(const r::Rule& rule) {
  const r::Fee& f = *rule.fee();
  auto opt = [](const std::optional<r::Int>& v) { return v ? std::to_string(*v) : "-"; };
  // Unit separators keep labels containing "|" from colliding with other groups.
  const std::string sep = "\x1f";
  return f.route_key.value_or("\x1e") + sep + std::string(r::toText(f.kind)) + sep +
         std::string(r::toText(f.payer)) + sep + opt(f.child_age_min) + sep + opt(f.child_age_max) +
         sep + f.label_vi;
}

}  // namespace

std::optional<r::Int> tripDays(const Profile& p) {
  if (!p.travel_date || !p.return_date) return std::nullopt;
  auto days = daysBetween(*p.travel_date, *p.return_date);
  return days ? std::optional<r::Int>(*days + 1) : std::nullopt;
}

std::vector<FeeItem> routeFees(const RuleList& fee_rules,
                               const std::optional<std::string>& route_key,
                               const Context& context) {
  RuleList candidates;
  for (const auto* rule : fee_rules) {
    const r::Fee* fee = rule->fee();
    if (fee && (!fee->route_key || fee->route_key == route_key)) candidates.push_back(rule);
  }
  std::vector<FeeItem> items;
  for (const auto& [key, resolution] : resolveGrouped(candidates, feeGroupKey, context)) {
    if (!resolution.rule) continue;
    items.push_back({resolution.rule, *resolution.provenance,
                     feeApplies(*resolution.rule->fee(), candidates, context.profile.age)});
  }
  return items;
}

std::vector<RouteAssessment> listRoutes(const r::Adapter& adapter, const r::Rule* visa,
                                        const Context& context) {
  std::vector<std::string> allowed;
  if (visa && visa->visa()) allowed = visa->visa()->route_keys;
  const RuleList fee_rules = ofType(adapter.fees, r::RuleType::kFee);
  std::vector<RouteAssessment> routes;
  for (const auto* rule : currentRoutes(adapter, context.date)) {
    const r::Route& route = *rule->route();
    if (!allowed.empty() &&
        std::find(allowed.begin(), allowed.end(), route.route_key) == allowed.end() &&
        !r::isLightEntry(route.grants))
      continue;
    auto match = matchRule(*rule, context);
    if (!match) continue;
    RouteAssessment assessment;
    assessment.rule = rule;
    assessment.provenance = std::move(match->provenance);
    assessment.applicability = applicabilityOf(match->state);
    assessment.reasons_vi = reasonsOf(match->results);
    assessment.conditions = std::move(match->results);
    assessment.fees = routeFees(fee_rules, route.route_key, context);
    assessment.apply_window = applyDates(route, context.profile);
    routes.push_back(std::move(assessment));
  }
  std::stable_sort(routes.begin(), routes.end(), [](const auto& a, const auto& b) {
    return std::tuple(static_cast<int>(a.applicability), !a.rule->route()->is_official) <
           std::tuple(static_cast<int>(b.applicability), !b.rule->route()->is_official);
  });
  return routes;
}

StayCheck checkStay(const r::Adapter& adapter, const Context& context, const r::Rule* visa,
                    const r::Rule* granting_route) {
  const r::Rule* limit_rule =
      resolveRules(ofType(adapter.entry_rules, r::RuleType::kStayLimit), context).rule;
  const r::StayLimitDetails* limit = limit_rule ? limit_rule->stayLimit() : nullptr;
  const r::VisaDetails* v = visa ? visa->visa() : nullptr;
  const r::Route* granting = granting_route ? granting_route->route() : nullptr;
  StayCheck stay;
  if (granting && granting->max_stay_days)
    stay.max_stay_days = granting->max_stay_days;
  else if (v && v->max_stay_days)
    stay.max_stay_days = v->max_stay_days;
  else if (limit)
    stay.max_stay_days = limit->max_stay_days;
  if (v && v->stay_window_days)
    stay.stay_window_days = v->stay_window_days;
  else if (limit && limit->stay_window_days)
    stay.stay_window_days = limit->stay_window_days;
  stay.trip_days = tripDays(context.profile);
  const std::string window =
      stay.stay_window_days
          ? " trong mỗi chu kỳ " + std::to_string(*stay.stay_window_days) + " ngày"
          : "";
  if (!stay.max_stay_days) {
    stay.message_vi = "Thời gian lưu trú tối đa do quyết định cấp visa hoặc cán bộ cửa khẩu.";
    return stay;
  }
  const std::string max = std::to_string(*stay.max_stay_days);
  if (!stay.trip_days) {
    stay.message_vi = "Lưu trú tối đa " + max + " ngày" + window + ".";
    return stay;
  }
  const std::string days = std::to_string(*stay.trip_days);
  stay.within_limit = *stay.trip_days <= *stay.max_stay_days;
  stay.message_vi =
      *stay.within_limit
          ? "Chuyến đi " + days + " ngày, trong giới hạn lưu trú " + max + " ngày" + window + "."
          : "Chuyến đi " + days + " ngày VƯỢT giới hạn lưu trú " + max + " ngày" + window +
                ". Cần rút ngắn chuyến đi hoặc chọn loại visa khác.";
  return stay;
}

}  // namespace korvane::engine
