// The wire form of the trip assessment: member names and order as every consumer reads them.
#include "engine/assessment.h"
#include "engine/json_fields.h"
#include "rules/adapter_json.h"

namespace korvane::engine {
namespace {

namespace r = rules;

template <class Items, class Fn>
Json listOf(const Items& items, Fn fn) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(fn(item));
  return out;
}

Json ruleAndProvenance(const r::Rule& rule, const Provenance& provenance) {
  return Json{{"rule", r::toJson(rule)}, {"provenance", toJson(provenance)}};
}

Json moneyList(const std::vector<r::Money>& list) {
  return listOf(list, [](const r::Money& m) { return r::toJson(m); });
}

Json visaSummaryJson(const std::optional<VisaSummary>& s) {
  if (!s) return Json();
  return Json{{"visa_required", orNull(s->visa_required)},
              {"visa_type", enumOrNull(s->visa_type)},
              {"visa_name_vi", orNull(s->visa_name_vi)},
              {"entry_count", enumOrNull(s->entry_count)},
              {"max_stay_days", orNull(s->max_stay_days)},
              {"visa_validity_days", orNull(s->visa_validity_days)}};
}

std::string_view levelText(ChecklistLevel level) {
  switch (level) {
    case ChecklistLevel::kRequired:
      return "required";
    case ChecklistLevel::kConditional:
      return "conditional";
    case ChecklistLevel::kRecommended:
      break;
  }
  return "recommended";
}

Json provenanceIndexJson(const std::vector<std::pair<std::string, Provenance>>& index) {
  Json out = Json::object();
  for (const auto& [id, provenance] : index) out[id] = toJson(provenance);
  return out;
}

}  // namespace

std::string_view toText(Verdict verdict) {
  static constexpr std::string_view kTexts[] = {"visa_free",         "visa_free_with_registration",
                                                "visa_required",     "conditional",
                                                "entry_restricted",  "conflict",
                                                "no_structured_rule"};
  return kTexts[static_cast<int>(verdict)];
}

std::string_view verdictLabelVi(Verdict verdict) {
  static constexpr std::string_view kLabels[] = {"Miễn visa",
                                                 "Miễn visa, cần khai báo trước",
                                                 "Cần visa",
                                                 "Phụ thuộc điều kiện",
                                                 "Hạn chế nhập cảnh",
                                                 "Nguồn mâu thuẫn — đang chờ duyệt",
                                                 "Chưa có dữ liệu có cấu trúc"};
  return kLabels[static_cast<int>(verdict)];
}

std::string_view verdictTone(Verdict verdict) {
  static constexpr std::string_view kTones[] = {"ok",     "ok",     "warn",   "info",
                                                "danger", "danger", "neutral"};
  return kTones[static_cast<int>(verdict)];
}

std::string_view toText(Severity severity) {
  static constexpr std::string_view kTexts[] = {"critical", "warning", "info"};
  return kTexts[static_cast<int>(severity)];
}

std::string_view toText(Applicability applicability) {
  static constexpr std::string_view kTexts[] = {"applicable", "possible", "not_applicable"};
  return kTexts[static_cast<int>(applicability)];
}

Json toJson(const Warning& w) {
  Json out{{"code", w.code}, {"severity", toText(w.severity)}, {"message_vi", w.message_vi}};
  if (w.rule_ids) out["rule_ids"] = *w.rule_ids;
  return out;
}

Json toJson(const RouteAssessment& route) {
  Json window;
  if (route.apply_window)
    window = Json{{"earliest", orNull(route.apply_window->earliest)},
                  {"latest", orNull(route.apply_window->latest)}};
  return Json{{"rule", r::toJson(*route.rule)},
              {"provenance", toJson(route.provenance)},
              {"applicability", toText(route.applicability)},
              {"conditions", toJson(route.conditions)},
              {"reasons_vi", route.reasons_vi},
              {"fees", listOf(route.fees,
                              [](const FeeItem& fee) {
                                Json item = ruleAndProvenance(*fee.rule, fee.provenance);
                                item["applies"] = fee.applies;
                                return item;
                              })},
              {"apply_window", std::move(window)}};
}

Json toJson(const StayCheck& stay) {
  return Json{{"max_stay_days", orNull(stay.max_stay_days)},
              {"stay_window_days", orNull(stay.stay_window_days)},
              {"trip_days", orNull(stay.trip_days)},
              {"within_limit", orNull(stay.within_limit)},
              {"message_vi", stay.message_vi}};
}

Json toJson(const PassportCheck& passport) {
  return Json{{"resolution", toJson(passport.resolution)},
              {"passes", orNull(passport.passes)},
              {"required_until", orNull(passport.required_until)},
              {"message_vi", passport.message_vi}};
}

Json toJson(const DocumentItem& item) {
  return Json{{"rule", r::toJson(*item.rule)},
              {"provenance", toJson(item.provenance)},
              {"conditions", toJson(item.conditions)},
              {"applies", item.applies == DocumentApplies::kYes ? "yes" : "maybe"}};
}

Json toJson(const DestinationAssessment& d) {
  auto pairs = [](const auto& items) {
    return listOf(items, [](const auto& i) { return ruleAndProvenance(*i.rule, i.provenance); });
  };
  return Json{{"destination",
               {{"iso3", d.destination.iso3},
                {"name", d.destination.name},
                {"name_vi", d.destination.name_vi},
                {"flag", d.destination.flag},
                {"slug", d.destination.slug}}},
              {"overall", toText(d.overall)},
              {"headline_vi", d.headline_vi},
              {"visa", toJson(d.visa)},
              {"visa_summary", visaSummaryJson(d.visa_summary)},
              {"routes", listOf(d.routes, [](const auto& x) { return toJson(x); })},
              {"passport", toJson(d.passport)},
              {"stay", toJson(d.stay)},
              {"arrival_cards", pairs(d.arrival_cards)},
              {"health", pairs(d.health)},
              {"restrictions", listOf(d.restrictions, [](const auto& x) { return toJson(x); })},
              {"documents", listOf(d.documents, [](const auto& x) { return toJson(x); })},
              {"customs_highlights", pairs(d.customs_highlights)},
              {"admin_cost",
               {{"official", moneyList(d.admin_cost.official)},
                {"service", moneyList(d.admin_cost.service)}}},
              {"warnings", listOf(d.warnings, [](const auto& x) { return toJson(x); })},
              {"questions", toJson(d.questions)}};
}

Json toJson(const ChecklistItem& item) {
  Json out{{"key", item.key},
           {"label_vi", item.label_vi},
           {"level", levelText(item.level)},
           {"category", r::toText(item.category)},
           {"kind", item.kind == ChecklistKind::kOfficial ? "official" : "tip"}};
  if (item.why_vi) out["why_vi"] = *item.why_vi;
  if (item.notes_vi) out["notes_vi"] = *item.notes_vi;
  if (item.provenance) out["provenance"] = toJson(*item.provenance);
  if (item.conditions) out["conditions"] = toJson(*item.conditions);
  if (item.due_date) out["due_date"] = orNull(*item.due_date);
  return out;
}

Json toJson(const TripAssessment& trip) {
  return Json{{"engine_version", trip.engine_version},
              {"evaluated_for_date", trip.evaluated_for_date},
              {"evaluated_at", trip.evaluated_at},
              {"date_basis", trip.date_basis},
              {"destinations", listOf(trip.destinations, [](const auto& x) { return toJson(x); })},
              {"transit", trip.transit ? toJson(*trip.transit) : Json()},
              {"checklist", listOf(trip.checklist, [](const auto& x) { return toJson(x); })},
              {"questions", toJson(trip.questions)},
              {"warnings", listOf(trip.warnings, [](const auto& x) { return toJson(x); })},
              {"provenance_index", provenanceIndexJson(trip.provenance_index)}};
}

}  // namespace korvane::engine
