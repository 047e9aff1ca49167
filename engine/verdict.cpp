#include "engine/verdict.h"

#include <algorithm>

#include "base/countries.h"

namespace korvane::engine {
namespace {

namespace r = rules;

const r::VisaDetails* visaOf(const DestinationAssessment& d) {
  return d.visa.rule ? d.visa.rule->visa() : nullptr;
}

bool grantsLightEntry(const RouteAssessment& route) {
  return r::isLightEntry(route.rule->route()->grants);
}

const RouteAssessment* firstLightRoute(const DestinationAssessment& d) {
  for (const auto& route : d.routes)
    if (grantsLightEntry(route) && route.applicability != Applicability::kNotApplicable)
      return &route;
  return nullptr;
}

bool mandatoryCardApplies(const DestinationAssessment& d) {
  return std::any_of(d.arrival_cards.begin(), d.arrival_cards.end(), [](const auto& card) {
    return card.state == ConditionState::kMet && card.rule->arrivalForm()->mandatory;
  });
}

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string visaName(const r::VisaDetails& v) {
  if (v.visa_name_vi) return *v.visa_name_vi;
  if (v.visa_type) return std::string(r::labelVi(*v.visa_type));
  return "visa";
}

std::string conditionalHeadline(const DestinationAssessment& d, const std::string& name) {
  const RouteAssessment* light = firstLightRoute(d);
  if (!light) return "Yêu cầu vào " + name + " phụ thuộc thông tin bạn cung cấp thêm";
  const std::string& route_name = light->rule->route()->name_vi;
  if (light->applicability == Applicability::kApplicable)
    return "Bạn đáp ứng điều kiện " + quoted(route_name) + " để vào " + name;
  return "Cần visa vào " + name + " — trừ khi bạn đáp ứng điều kiện " + quoted(route_name);
}

int routeLevel(const r::Route& route) {
  switch (route.grants) {
    case r::VisaKind::kVisaFree:
    case r::VisaKind::kVisaOnArrival:
      return 1;
    case r::VisaKind::kEvisa:
    case r::VisaKind::kEta:
    case r::VisaKind::kTravelAuthorization:
      return 2;
    default:
      break;
  }
  return route.biometrics_required.value_or(false) || route.in_person.value_or(false) ? 4 : 3;
}

}  // namespace

Verdict decideVerdict(const DestinationAssessment& d) {
  for (const auto& item : d.restrictions)
    if (r::blocksEntry(item.rule->restriction()->severity)) return Verdict::kEntryRestricted;
  if (d.visa.status == ResolutionStatus::kConflict) return Verdict::kConflict;
  const r::VisaDetails* v = visaOf(d);
  if (!v) {
    return d.visa.status == ResolutionStatus::kNoRule ? Verdict::kNoStructuredRule
                                                      : Verdict::kConditional;
  }
  const bool conditional = d.visa.status == ResolutionStatus::kConditional;
  if (!v->visa_required) return Verdict::kConditional;
  if (!*v->visa_required) {
    if (conditional) return Verdict::kConditional;
    return mandatoryCardApplies(d) ? Verdict::kVisaFreeWithRegistration : Verdict::kVisaFree;
  }
  const bool light_open = std::any_of(d.routes.begin(), d.routes.end(), [](const auto& route) {
    return grantsLightEntry(route) && route.applicability != Applicability::kNotApplicable;
  });
  return light_open || conditional ? Verdict::kConditional : Verdict::kVisaRequired;
}

std::string headlineOf(const DestinationAssessment& d) {
  const std::string& name = d.destination.name_vi;
  const r::VisaDetails* v = visaOf(d);
  const bool has_max = v && v->max_stay_days;
  switch (d.overall) {
    case Verdict::kVisaFree:
      return "Miễn visa vào " + name +
             (has_max ? " — tối đa " + std::to_string(*v->max_stay_days) + " ngày" : "");
    case Verdict::kVisaFreeWithRegistration:
      return "Miễn visa vào " + name +
             (has_max ? " (tối đa " + std::to_string(*v->max_stay_days) + " ngày)" : "") +
             " — cần khai báo nhập cảnh trước";
    case Verdict::kVisaRequired:
      return "Cần " + (v ? visaName(*v) : std::string("visa")) + " để vào " + name;
    case Verdict::kConditional:
      return conditionalHeadline(d, name);
    case Verdict::kEntryRestricted:
      return "Đang có hạn chế nhập cảnh vào " + name;
    case Verdict::kConflict:
      return "Nguồn chính thức đang mâu thuẫn về yêu cầu vào " + name + " — chưa thể kết luận";
    case Verdict::kNoStructuredRule:
      break;
  }
  return "Chưa có quy tắc có cấu trúc cho hành trình này vào " + name;
}

DestinationAssessment noAdapterAssessment(const std::string& iso3) {
  DestinationAssessment d;
  const std::string name = countryNameVi(iso3);
  d.destination = {iso3, iso3, name, "", ""};
  d.overall = Verdict::kNoStructuredRule;
  d.headline_vi = "Chưa có dữ liệu có cấu trúc cho " + name;
  d.passport.message_vi = "Chưa có quy tắc có cấu trúc.";
  d.warnings.push_back(
      {"no_structured_rule", Severity::kWarning,
       "Korvane chưa có quy tắc nhập cảnh đã cấu trúc cho " + name +
           ". Chúng tôi không đoán kết quả — hãy kiểm tra trực tiếp với cơ quan chính thức của "
           "nước đến.",
       std::nullopt});
  return d;
}

std::optional<int> entryDifficulty(const DestinationAssessment& d) {
  switch (d.overall) {
    case Verdict::kNoStructuredRule:
    case Verdict::kConflict:
    case Verdict::kEntryRestricted:
      return std::nullopt;
    case Verdict::kVisaFree:
    case Verdict::kVisaFreeWithRegistration:
      return 1;
    default:
      break;
  }
  std::optional<int> level;
  for (const auto& route : d.routes) {
    if (route.applicability == Applicability::kNotApplicable) continue;
    int l = routeLevel(*route.rule->route());
    level = level ? std::min(*level, l) : l;
  }
  return level.value_or(3);
}

namespace {

struct Difficulty {
  std::string_view label_vi;
  std::string_view description_vi;
};

constexpr Difficulty kDifficulties[] = {
    {"Rất dễ", "Miễn visa (có thể cần khai báo nhập cảnh online)"},
    {"Dễ", "Xin trực tuyến (eVisa/ETA/giấy phép điện tử)"},
    {"Trung bình", "Nộp hồ sơ giấy tờ chứng minh"},
    {"Phức tạp", "Nộp hồ sơ, lấy sinh trắc học/phỏng vấn trực tiếp"},
};

const Difficulty* difficultyOf(int level) {
  return level >= 1 && level <= 4 ? &kDifficulties[level - 1] : nullptr;
}

}  // namespace

std::string_view difficultyLabelVi(int level) {
  const Difficulty* d = difficultyOf(level);
  return d ? d->label_vi : std::string_view();
}

std::string_view difficultyDescriptionVi(int level) {
  const Difficulty* d = difficultyOf(level);
  return d ? d->description_vi : std::string_view();
}

}  // namespace korvane::engine
