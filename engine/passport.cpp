#include "engine/passport.h"

#include <algorithm>

#include "base/dates.h"

namespace korvane::engine {
namespace {

namespace r = rules;
using Basis = r::ValidityBasis;

std::optional<std::string> basisDate(Basis basis, const Profile& p,
                                     std::optional<r::Int> stay_fallback_days) {
  if (basis != Basis::kBeyondDeparture) return p.travel_date;
  if (p.return_date) return p.return_date;
  if (!p.travel_date || !stay_fallback_days) return std::nullopt;
  auto date = addDays(*p.travel_date, *stay_fallback_days - 1);
  return date ? std::optional<std::string>(*date) : std::nullopt;
}

std::string requirementPhrase(Basis basis, r::Int extra_days) {
  if (basis == Basis::kAtEntry) return "còn hạn vào ngày nhập cảnh";
  if (extra_days == 0)
    return basis == Basis::kBeyondArrival ? "còn hạn vào ngày nhập cảnh"
                                          : "còn hạn trong suốt thời gian lưu trú";
  const std::string days = std::to_string(extra_days);
  return basis == Basis::kBeyondArrival ? "ít nhất " + days + " ngày tính từ ngày nhập cảnh"
                                        : "ít nhất " + days + " ngày sau ngày rời đi";
}

// Shown only; nothing compares these with the passport.
std::string extrasPhrase(const r::PassportValidityDetails& v) {
  std::vector<std::string> parts;
  if (v.blank_pages && *v.blank_pages != 0)
    parts.push_back(std::to_string(*v.blank_pages) + " trang trống");
  if (v.issued_within_years)
    parts.push_back("cấp trong vòng " + std::to_string(*v.issued_within_years) + " năm");
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : ", ") + part;
  return out;
}

bool sharesKey(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return std::any_of(a.begin(), a.end(),
                     [&b](const auto& k) { return std::find(b.begin(), b.end(), k) != b.end(); });
}

}  // namespace

PassportCheck checkPassport(const r::Adapter& adapter, const Context& context,
                            std::optional<r::Int> stay_fallback_days) {
  PassportCheck check;
  check.resolution =
      resolveRules(ofType(adapter.entry_rules, r::RuleType::kPassportValidity), context);
  const r::Rule* rule = check.resolution.rule;
  if (!rule || !rule->passportValidity()) {
    check.message_vi = "Chưa có quy tắc có cấu trúc về hạn hộ chiếu cho điểm đến này.";
    return check;
  }
  const auto& validity = *rule->passportValidity();
  const Basis basis = validity.passport_validity_basis;
  const r::Int extra = validity.passport_validity_days.value_or(0);
  if (auto base = basisDate(basis, context.profile, stay_fallback_days)) {
    auto until = addDays(*base, basis == Basis::kAtEntry ? 0 : extra);
    if (until) check.required_until = *until;
  }
  const std::string extras = extrasPhrase(validity);
  const auto& expiry = context.profile.passport_expiry;
  if (!expiry || !check.required_until) {
    check.message_vi = "Hộ chiếu cần " + requirementPhrase(basis, extra) +
                       (extras.empty() ? "" : "; " + extras) + ".";
    if (check.required_until)
      check.message_vi += " Tức là còn hạn đến ít nhất " + formatDate(*check.required_until) + ".";
    return check;
  }
  check.passes = *expiry >= *check.required_until;
  if (*check.passes)
    check.message_vi = "Hộ chiếu đáp ứng: hết hạn " + formatDate(*expiry) +
                       ", yêu cầu còn hạn đến ít nhất " + formatDate(*check.required_until) +
                       (extras.empty() ? "" : " (lưu ý thêm: " + extras + ")") + ".";
  else
    check.message_vi = "Hộ chiếu KHÔNG đáp ứng: hết hạn " + formatDate(*expiry) +
                       ", nhưng cần còn hạn đến ít nhất " + formatDate(*check.required_until) +
                       ". Hãy gia hạn hoặc làm hộ chiếu mới trước khi nộp hồ sơ/đặt vé.";
  return check;
}

std::vector<DocumentItem> destinationDocuments(const r::Adapter& adapter, const Context& context,
                                               const std::vector<std::string>& open_route_keys) {
  RuleList candidates;
  for (const auto& rule : adapter.document_rules) {
    const auto* line = rule.document();
    if (line && (line->route_keys.empty() || sharesKey(line->route_keys, open_route_keys)))
      candidates.push_back(&rule);
  }
  std::vector<DocumentItem> items;
  auto by_doc_key = [](const r::Rule& rule) { return rule.document()->doc_key; };
  for (const auto& [key, resolution] : resolveGrouped(candidates, by_doc_key, context)) {
    const r::Rule* taken = resolution.rule;
    if (!taken && !resolution.conditional_alternatives.empty())
      taken = resolution.conditional_alternatives.front().rule;
    if (!taken) continue;
    auto match = matchRule(*taken, context);
    if (!match || match->state == ConditionState::kNotMet) continue;
    items.push_back(
        {taken, match->provenance, match->results,
         match->state == ConditionState::kMet ? DocumentApplies::kYes : DocumentApplies::kMaybe});
  }
  return items;
}

}  // namespace korvane::engine
