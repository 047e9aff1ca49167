#include "trips/dashboard.h"

#include <unordered_set>

namespace korvane::trips {
namespace {

std::string textOf(const Json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Result<Json> nextMilestone(const std::optional<engine::Timeline>& timeline) {
  if (!timeline) return Json(nullptr);
  for (const engine::Milestone& milestone : timeline->milestones) {
    if (milestone.kind == engine::MilestoneKind::kTip) continue;
    auto status = engine::milestoneStatus(milestone.date, timeline->today);
    if (!status) return status.error();
    if (*status != engine::MilestoneStatus::kPast) return engine::toJson(milestone);
  }
  return Json(nullptr);
}

// The first required item a member has not ticked, members in member order.
Json nextTask(const AssessedMembers& assessed, const std::vector<Json>& marks) {
  std::unordered_set<std::string> ticked;
  for (const Json& mark : marks)
    if (mark.is_object() && mark.contains("done") && mark["done"] == true)
      ticked.insert(textOf(mark, "member_id") + '\n' + textOf(mark, "key"));
  for (const MemberAssessment& one : assessed.list) {
    const std::string member_id = textOf(one.member, "id");
    for (const engine::ChecklistItem& item : one.assessment.checklist) {
      if (item.level != engine::ChecklistLevel::kRequired) continue;
      if (ticked.contains(member_id + '\n' + item.key)) continue;
      return Json{{"key", item.key},
                  {"label_vi", item.label_vi},
                  {"member_id", member_id},
                  {"member_name", textOf(one.member, "display_name")}};
    }
  }
  return nullptr;
}

Json headlines(const AssessedMembers& assessed) {
  Json out = Json::array();
  if (assessed.list.empty()) return out;
  for (const engine::DestinationAssessment& d : assessed.list.front().assessment.destinations)
    out.push_back(d.headline_vi);
  return out;
}

Result<Json> daysToDeparture(const Json& trip, const std::string& today) {
  const std::string depart = textOf(trip, "depart_date");
  if (depart.empty()) return Json(nullptr);
  auto days = daysBetween(today, depart);
  if (!days) return days.error();
  return Json(*days);
}

}  // namespace

Result<Json> dashboardCard(const ActiveTrip& active, const std::vector<Json>& marks, Instant now) {
  auto milestone = nextMilestone(active.timeline);
  if (!milestone) return milestone.error();
  auto days = daysToDeparture(active.trip, todayIso(now));
  if (!days) return days.error();
  Json verdict = nullptr;
  if (active.timeline && !active.timeline->verdict_vi.empty())
    verdict = active.timeline->verdict_vi;
  return Json{{"trip", active.trip},
              {"members", Json(active.members)},
              {"progress", toJson(readinessProgress(active.assessed.list, marks))},
              {"next_milestone", std::move(milestone).value()},
              {"next_task", nextTask(active.assessed, marks)},
              {"verdict_vi", std::move(verdict)},
              {"headlines", headlines(active.assessed)},
              {"days_to_departure", std::move(days).value()}};
}

Result<Json> dashboardData(Trips& trips, Instant now) {
  auto active = activeTrips(trips, now);
  if (!active) return active.error();
  auto generated = generateAlerts(trips, *active, now);
  if (!generated) return generated.error();
  Json cards = Json::array();
  for (const ActiveTrip& one : *active) {
    auto marks = trips.repository().listMarks(textOf(one.trip, "id"));
    if (!marks) return marks.error();
    auto card = dashboardCard(one, *marks, now);
    if (!card) return card.error();
    cards.push_back(std::move(card).value());
  }
  auto alerts = trips.repository().listAlerts();
  if (!alerts) return alerts.error();
  return Json{{"generated", *generated},
              {"trips", std::move(cards)},
              {"alerts", Json(std::move(alerts).value())}};
}

}  // namespace korvane::trips
