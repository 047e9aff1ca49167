#include "trips/alerts.h"

#include <algorithm>
#include <iterator>

namespace korvane::trips {
namespace {

std::string textOf(const Json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool isActive(const Json& trip, const std::string& today) {
  auto archived = trip.find("archived");
  if (archived != trip.end() && *archived == true) return false;
  const std::string back = textOf(trip, "return_date");
  return back.empty() || back >= today;
}

// The renew milestone is dated today for as long as the passport fails; its date would make a
// new key every day.
std::string deadlineKey(const ActiveTrip& active, const engine::Milestone& milestone) {
  const std::string trip_id = textOf(active.trip, "id");
  if (milestone.id == "renew_passport" && !active.assessed.list.empty()) {
    const Json& member = active.assessed.list.front().member;
    return trip_id + ":renew_passport:" + textOf(member, "id") + ":" +
           textOf(member, "passport_expiry");
  }
  return trip_id + ":" + milestone.id + ":" + milestone.date;
}

Result<std::optional<Json>> deadlineAlert(const ActiveTrip& active,
                                          const engine::Milestone& milestone,
                                          const std::string& today) {
  if (milestone.kind == engine::MilestoneKind::kTip && milestone.id != "depart")
    return std::optional<Json>();
  auto days = daysBetween(today, milestone.date);
  if (!days) return days.error();
  if (*days < 0 || *days > kDeadlineHorizonDays) return std::optional<Json>();
  const std::string when = *days == 0 ? "Hôm nay" : "Còn " + std::to_string(*days) + " ngày";
  return std::optional<Json>(
      Json{{"key", deadlineKey(active, milestone)},
           {"trip_id", textOf(active.trip, "id")},
           {"kind", "deadline"},
           {"title", textOf(active.trip, "title") + ": " + milestone.title_vi},
           {"body", when + " (" + formatDate(milestone.date) + "). " + milestone.detail_vi},
           {"due", milestone.date}});
}

void addPassportAlerts(const ActiveTrip& active, std::vector<Json>& out) {
  const std::string trip_id = textOf(active.trip, "id");
  for (const MemberAssessment& one : active.assessed.list) {
    for (const engine::DestinationAssessment& d : one.assessment.destinations) {
      if (d.passport.passes != false) continue;
      out.push_back(Json{
          {"key", trip_id + ":" + textOf(one.member, "id") + ":passport:" + d.destination.iso3},
          {"trip_id", trip_id},
          {"kind", "document"},
          {"title", "Hộ chiếu của " + textOf(one.member, "display_name") + " chưa đạt yêu cầu"},
          {"body", d.passport.message_vi}});
    }
  }
}

void addRuleChangeAlert(const ActiveTrip& active, std::vector<Json>& out) {
  std::vector<std::string> changed = changedRules(active.trip, active.assessed.list);
  if (changed.empty()) return;
  // Rule ids are ASCII, so byte order is code-unit order: the key never depends on a locale.
  std::sort(changed.begin(), changed.end());
  std::string joined;
  for (const std::string& id : changed) joined += (joined.empty() ? "" : ",") + id;
  const std::string trip_id = textOf(active.trip, "id");
  out.push_back(Json{{"key", trip_id + ":rules:" + joined},
                     {"trip_id", trip_id},
                     {"kind", "rule_change"},
                     {"title", "Quy định thay đổi: " + textOf(active.trip, "title")},
                     {"body", std::to_string(changed.size()) +
                                  " quy tắc liên quan đến chuyến đi có phiên bản mới. Mở chuyến "
                                  "đi để xem lại và xác nhận."}});
}

}  // namespace

Result<std::vector<ActiveTrip>> activeTrips(Trips& trips, Instant now) {
  auto listed = trips.listTrips();
  if (!listed) return listed.error();
  const std::string today = todayIso(now);
  std::shared_ptr<const rules::RuleStore> rules = trips.rules().store();
  std::vector<ActiveTrip> out;
  for (Json& trip : *listed) {
    if (!trip.is_object() || !isActive(trip, today)) continue;
    auto members = trips.repository().listMembers(textOf(trip, "id"));
    if (!members) return members.error();
    ActiveTrip active{rules, std::move(trip), std::move(members).value(), {}, {}};
    active.assessed = assessTripMembers(active.trip, active.members, *rules, now);
    // A departure so early that its milestones leave the calendar has no timeline: that trip
    // gets no deadlines, rather than every other trip losing its card and alerts.
    auto timeline = tripTimeline(active.trip, active.assessed.list, now);
    if (timeline) active.timeline = std::move(timeline).value();
    out.push_back(std::move(active));
  }
  return out;
}

Result<std::vector<Json>> alertCandidates(const ActiveTrip& active, const std::string& today) {
  std::vector<Json> out;
  if (active.timeline) {
    for (const engine::Milestone& milestone : active.timeline->milestones) {
      auto alert = deadlineAlert(active, milestone, today);
      if (!alert) return alert.error();
      if (alert->has_value()) out.push_back(std::move(**alert));
    }
  }
  addPassportAlerts(active, out);
  addRuleChangeAlert(active, out);
  return out;
}

Result<int> generateAlerts(Trips& trips, const std::vector<ActiveTrip>& active, Instant now) {
  const std::string today = todayIso(now);
  std::vector<Json> all;
  for (const ActiveTrip& one : active) {
    auto candidates = alertCandidates(one, today);
    if (!candidates) return candidates.error();
    std::move(candidates->begin(), candidates->end(), std::back_inserter(all));
  }
  return trips.repository().addAlertsIfNew(all);
}

Result<int> generateAlerts(Trips& trips, Instant now) {
  auto active = activeTrips(trips, now);
  if (!active) return active.error();
  return generateAlerts(trips, *active, now);
}

}  // namespace korvane::trips
