#include "engine/checklist.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/dates.h"

namespace korvane::engine {
namespace {

namespace r = rules;
using Level = ChecklistLevel;
using Category = r::DocumentCategory;

class Gate {
 public:
  void add(ChecklistItem item) {
    if (keys_.insert(item.key).second) items_.push_back(std::move(item));
  }
  bool hasCategory(Category category) const {
    return std::any_of(items_.begin(), items_.end(),
                       [category](const auto& item) { return item.category == category; });
  }
  std::vector<ChecklistItem> take() { return std::move(items_); }

 private:
  std::set<std::string> keys_;
  std::vector<ChecklistItem> items_;
};

ChecklistItem official(std::string key, std::string label, Level level, Category category,
                       const r::Rule& rule) {
  ChecklistItem item;
  item.key = std::move(key);
  item.label_vi = std::move(label);
  item.level = level;
  item.category = category;
  item.kind = ChecklistKind::kOfficial;
  item.why_vi = rule.why_vi;
  return item;
}

std::string joinedWithBlank(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : " ") + part;
  return out;
}

void addPassport(Gate& gate, const DestinationAssessment& d) {
  const auto& resolution = d.passport.resolution;
  if (!resolution.rule || !resolution.provenance) return;
  auto item = official(d.destination.iso3 + ":passport_validity",
                       d.passport.required_until ? "Hộ chiếu còn hạn đến ít nhất " +
                                                       formatDate(*d.passport.required_until)
                                                 : resolution.rule->title_vi,
                       Level::kRequired, Category::kIdentity, *resolution.rule);
  item.notes_vi = d.passport.message_vi;
  item.provenance = *resolution.provenance;
  gate.add(std::move(item));
}

void addApplication(Gate& gate, const DestinationAssessment& d) {
  if (!d.visa_summary || d.visa_summary->visa_required != true) return;
  auto find = [&d](Applicability a) {
    auto it = std::find_if(d.routes.begin(), d.routes.end(),
                           [a](const auto& route) { return route.applicability == a; });
    return it == d.routes.end() ? nullptr : &*it;
  };
  const RouteAssessment* route = find(Applicability::kApplicable);
  if (!route) route = find(Applicability::kPossible);
  if (!route) return;
  const r::Route& details = *route->rule->route();
  auto item = official(
      d.destination.iso3 + ":apply:" + details.route_key, "Nộp hồ sơ: " + details.name_vi,
      route->applicability == Applicability::kApplicable ? Level::kRequired : Level::kConditional,
      Category::kApplication, *route->rule);
  std::string steps;
  for (const auto& step : details.steps_vi) steps += (steps.empty() ? "" : " → ") + step;
  item.notes_vi = steps.empty() ? route->rule->summary_vi : steps;
  item.provenance = route->provenance;
  item.conditions = route->conditions;
  item.due_date = route->apply_window ? route->apply_window->latest : std::nullopt;
  gate.add(std::move(item));
}

void addDocuments(Gate& gate, const DestinationAssessment& d) {
  for (const auto& doc : d.documents) {
    const r::DocumentLine& line = *doc.rule->document();
    Level level = doc.applies == DocumentApplies::kMaybe ? Level::kConditional
                                                         : static_cast<Level>(line.level);
    auto item = official(d.destination.iso3 + ":doc:" + line.doc_key, line.name_vi, level,
                         line.category, *doc.rule);
    std::vector<std::string> notes;
    if (line.notes_vi) notes.push_back(*line.notes_vi);
    if (line.translation_note_vi) notes.push_back(*line.translation_note_vi);
    if (!notes.empty()) item.notes_vi = joinedWithBlank(notes);
    item.provenance = doc.provenance;
    if (!doc.conditions.empty()) item.conditions = doc.conditions;
    gate.add(std::move(item));
  }
}

void addArrivalCards(Gate& gate, const DestinationAssessment& d, const Profile& p) {
  for (const auto& card : d.arrival_cards) {
    const r::ArrivalForm& form = *card.rule->arrivalForm();
    auto item = official(d.destination.iso3 + ":arrival:" + form.name,
                         (form.mandatory ? "Khai " : "Nên khai ") + form.name,
                         form.mandatory ? Level::kRequired : Level::kRecommended, Category::kTravel,
                         *card.rule);
    std::vector<std::string> notes;
    if (form.how_vi) notes.push_back(*form.how_vi);
    if (p.travel_date && form.submit_window_hours_before) {
      auto days = static_cast<std::int64_t>(
          std::ceil(static_cast<double>(*form.submit_window_hours_before) / 24.0));
      if (auto opens = addDays(*p.travel_date, -days))
        notes.push_back("Mở khai từ " + formatDate(*opens) + ".");
    }
    if (!notes.empty()) item.notes_vi = joinedWithBlank(notes);
    item.provenance = card.provenance;
    item.due_date = p.travel_date;
    gate.add(std::move(item));
  }
}

void addHealth(Gate& gate, const DestinationAssessment& d) {
  for (const auto& health : d.health) {
    const r::HealthDetails& h = *health.rule->health();
    Level level = !health.rule->conditions.empty() ? Level::kConditional
                  : h.mandatory                    ? Level::kRequired
                                                   : Level::kRecommended;
    auto item = official(d.destination.iso3 + ":health:" + health.rule->rule_id,
                         health.rule->title_vi, level, Category::kOther, *health.rule);
    item.why_vi.reset();
    item.notes_vi = h.requirement_vi;
    item.provenance = health.provenance;
    gate.add(std::move(item));
  }
}

void addTransit(Gate& gate, const TransitAssessment& transit) {
  for (const auto& stop : transit.stops) {
    if (stop.outcome == TransitOutcome::kNoVisaNeeded) continue;
    const bool visa = stop.outcome == TransitOutcome::kVisaNeeded;
    const std::string& iata = stop.airport.iata;
    ChecklistItem item;
    item.key = "transit:" + iata;
    item.label_vi = "Quá cảnh " + iata +
                    (visa ? ": xin visa quá cảnh/nhập cảnh" : ": xác nhận điều kiện quá cảnh");
    item.level = visa ? Level::kRequired : Level::kConditional;
    item.category = Category::kTravel;
    item.kind = ChecklistKind::kOfficial;
    item.notes_vi = stop.message_vi;
    item.provenance = stop.resolution.provenance;
    gate.add(std::move(item));
  }
}

ChecklistItem tip(std::string key, std::string label, Category category,
                  std::optional<std::string> why = std::nullopt) {
  ChecklistItem item;
  item.key = std::move(key);
  item.label_vi = std::move(label);
  item.level = Level::kRecommended;
  item.category = category;
  item.kind = ChecklistKind::kTip;
  item.why_vi = std::move(why);
  return item;
}

void addTips(Gate& gate) {
  if (!gate.hasCategory(Category::kInsurance))
    gate.add(tip("tip:insurance", "Mua bảo hiểm du lịch", Category::kInsurance,
                 "Chi phí y tế ở nước ngoài có thể rất cao. Bảo hiểm còn giúp khi hủy chuyến, mất "
                 "hành lý hoặc trễ chuyến."));
  gate.add(tip("tip:copies", "Lưu bản sao hộ chiếu, visa, vé, đặt phòng (giấy + điện thoại)",
               Category::kIdentity,
               "Khi mất giấy tờ, bản sao giúp cơ quan đại diện xác minh và cấp giấy thông hành "
               "nhanh hơn."));
  gate.add(tip("tip:connectivity", "Chuẩn bị SIM/eSIM hoặc gói chuyển vùng", Category::kTravel));
  gate.add(tip("tip:money", "Chuẩn bị thẻ thanh toán quốc tế và một ít tiền mặt địa phương",
               Category::kFinancial));
  gate.add(
      tip("tip:emergency", "Lưu số khẩn cấp và liên hệ Đại sứ quán Việt Nam", Category::kOther));
}

}  // namespace

std::vector<ChecklistItem> buildChecklist(const TripAssessment& trip, const Profile& profile) {
  Gate gate;
  for (const auto& d : trip.destinations) {
    addPassport(gate, d);
    addApplication(gate, d);
    addDocuments(gate, d);
    addArrivalCards(gate, d, profile);
    addHealth(gate, d);
  }
  if (trip.transit) addTransit(gate, *trip.transit);
  addTips(gate);
  auto items = gate.take();
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
    return std::pair(a.kind, a.level) < std::pair(b.kind, b.level);
  });
  return items;
}

}  // namespace korvane::engine
