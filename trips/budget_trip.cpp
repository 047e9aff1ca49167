#include "trips/budget_trip.h"

#include <cmath>

#include "base/money.h"
#include "engine/assess.h"
#include "engine/profile.h"
#include "store/clock.h"
#include "trips/assessments.h"
#include "trips/records.h"

namespace korvane::trips {
namespace {

namespace r = rules;
using store::Table;

constexpr int kAdultAge = 12;
constexpr int kUnknownAge = 30;
constexpr int kUndatedDays = 7;
constexpr const char* kAlreadySeeded =
    "Chuyến đi đã có dòng chi tiêu — chỉ lấy từ ước tính khi bảng còn trống.";

double roundedToThousand(double amount) {
  return std::round(amount / 1000) * 1000;
}

std::optional<int> ageOf(const Json& member) {
  auto it = member.find("age");
  if (it == member.end() || !it->is_number()) return std::nullopt;
  const double age = it->get<double>();
  if (!std::isfinite(age) || age < 0 || age > 200) return std::nullopt;
  return static_cast<int>(age);
}

std::string textMember(const Json& record, const char* name) {
  auto it = record.find(name);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A stored amount converted to VND; anything that is not a number ≥ 0 counts 0.
double vndOf(const Json& amount, const std::string& currency) {
  if (!amount.is_number()) return 0;
  const double value = amount.get<double>();
  if (!std::isfinite(value) || value < 0) return 0;
  return convertMoney({value, currency.empty() ? "VND" : currency}, "VND").value_or(0);
}

std::optional<int> tripDaysOf(const Json& trip) {
  const std::string depart = textMember(trip, "depart_date");
  const std::string back = textMember(trip, "return_date");
  if (depart.empty() || back.empty()) return std::nullopt;
  auto days = daysBetween(depart, back);
  if (!days) return std::nullopt;
  return static_cast<int>(std::max<std::int64_t>(1, *days + 1));
}

// The first member's assessment of the destination, with the context it was made in.
struct FirstAssessment {
  engine::Profile profile;
  engine::TripAssessment assessment;
};

std::optional<FirstAssessment> assessFirstMember(const Json& trip, const std::vector<Json>& members,
                                                 const r::RuleStore& store, Instant now) {
  if (members.empty()) return std::nullopt;
  auto profile = engine::validateProfile(buildMemberProfile(trip, members.front()));
  if (!profile) return std::nullopt;
  FirstAssessment first{*profile, engine::assessTrip(*profile, store, now)};
  return first;
}

Json trackingJson(const TrackingTotals& t) {
  return Json{
      {"estimated", t.estimated}, {"booked", t.booked}, {"paid", t.paid}, {"actual", t.actual}};
}

Json costGroupsJson() {
  Json out = Json::array();
  for (const auto& info : costGroups())
    out.push_back(
        {{"key", info.key}, {"label_vi", info.label_vi}, {"description_vi", info.description_vi}});
  return out;
}

Json stylesJson() {
  Json out = Json::array();
  for (const auto& info : costStyles())
    out.push_back({{"key", r::toText(info.style)}, {"label_vi", r::labelVi(info.style)}});
  return out;
}

Json refusal(const std::string& message) {
  return Json{{"ok", false}, {"error_vi", message}};
}

}  // namespace

BudgetGroup budgetGroupOf(const Json& trip, const std::vector<Json>& members) {
  BudgetGroup group;
  int adults = 0;
  for (const Json& member : members) {
    const auto age = ageOf(member);
    group.ages.push_back(age);
    if (age.value_or(kUnknownAge) >= kAdultAge) ++adults;
  }
  group.adults = std::max(1, adults);
  group.children = std::max(0, static_cast<int>(members.size()) - group.adults);
  group.days = tripDaysOf(trip).value_or(kUndatedDays);
  return group;
}

TrackingTotals trackingTotals(const std::vector<Json>& lines) {
  TrackingTotals t;
  for (const Json& line : lines) {
    const std::string currency = textMember(line, "currency");
    auto amount = [&](const char* name) {
      auto it = line.find(name);
      return it == line.end() ? 0.0 : vndOf(*it, currency);
    };
    t.estimated += amount("estimated");
    t.booked += amount("booked");
    t.paid += amount("paid");
    t.actual += amount("actual");
  }
  for (double* sum : {&t.estimated, &t.booked, &t.paid, &t.actual}) *sum = roundedToThousand(*sum);
  return t;
}

double bookingsTotalVnd(const std::vector<Json>& bookings) {
  double total = 0;
  for (const Json& booking : bookings) {
    auto cost = booking.find("cost");
    if (cost == booking.end() || !cost->is_object() || !cost->contains("amount")) continue;
    total += vndOf((*cost)["amount"], textMember(*cost, "currency"));
  }
  return roundedToThousand(total);
}

std::optional<Estimate> tripEstimate(const Json& trip, const std::vector<Json>& members,
                                     const r::RuleStore& store, r::CostStyle style, Instant now) {
  auto destinations = trip.find("destinations");
  if (destinations == trip.end() || !destinations->is_array() || destinations->empty() ||
      !destinations->front().is_string())
    return std::nullopt;
  const std::string iso3 = destinations->front().get<std::string>();
  const r::Adapter* adapter = store.getAdapter(iso3);
  if (!adapter) return std::nullopt;

  const BudgetGroup group = budgetGroupOf(trip, members);
  const EstimateRequest request{
      group.days, group.adults, group.children, style, kBudget.tab_contingency_pct, "VND"};
  std::optional<FeeBasis> fees;
  if (auto first = assessFirstMember(trip, members, store, now)) {
    for (const auto& d : first->assessment.destinations) {
      if (d.destination.iso3 != iso3) continue;
      const engine::Context context{first->profile, first->assessment.evaluated_for_date, now,
                                    [&store](std::string_view id) { return store.getSource(id); }};
      fees = billedFees(*adapter, d, context, group.ages);
      break;
    }
  }
  return estimateBudget(*adapter, fees ? &*fees : nullptr, request);
}

Result<std::optional<Json>> tripBudget(store::Repository& repository, const r::RuleStore& store,
                                       std::string_view trip_id, r::CostStyle style, Instant now) {
  auto trip = repository.recordStore().get(Table::kTrips, trip_id);
  if (!trip) return trip.error();
  if (!*trip) return std::optional<Json>();
  auto members = repository.listMembers(trip_id);
  if (!members) return members.error();
  auto lines = repository.listBudgetLines(trip_id);
  if (!lines) return lines.error();
  auto bookings = repository.listBookings(trip_id);
  if (!bookings) return bookings.error();

  const BudgetGroup group = budgetGroupOf(**trip, *members);
  auto estimate = tripEstimate(**trip, *members, store, style, now);
  return std::optional<Json>(Json{{"adults", group.adults},
                                  {"children", group.children},
                                  {"days", group.days},
                                  {"estimate", estimate ? toJson(*estimate) : Json(nullptr)},
                                  {"tracking", trackingJson(trackingTotals(*lines))},
                                  {"bookings_vnd", bookingsTotalVnd(*bookings)},
                                  {"cost_groups", costGroupsJson()},
                                  {"styles", stylesJson()}});
}

Result<Json> seedBudgetFromEstimate(store::Repository& repository, const r::RuleStore& store,
                                    std::string_view trip_id, r::CostStyle style, Instant now) {
  auto trip = repository.recordStore().get(Table::kTrips, trip_id);
  if (!trip) return trip.error();
  if (!*trip) return refusal(kTripNotFoundMessage);
  auto lines = repository.listBudgetLines(trip_id);
  if (!lines) return lines.error();
  // RPC calls run one at a time on the core thread, so nothing can slip in between this check
  // and the batch below.
  if (!lines->empty()) return refusal(kAlreadySeeded);
  auto members = repository.listMembers(trip_id);
  if (!members) return members.error();

  auto estimate = tripEstimate(**trip, *members, store, style, now);
  std::vector<store::PendingPut> puts;
  if (estimate)
    for (const GroupTotal& total : estimate->groups) {
      auto id = store::newRecordId();
      if (!id) return id.error();
      Json line{{"id", *id},
                {"trip_id", std::string(trip_id)},
                {"group", groupInfo(total.group).key},
                {"label", groupInfo(total.group).label_vi},
                {"currency", "VND"},
                {"estimated", roundedToThousand(total.total)}};
      puts.push_back({Table::kBudget, std::move(line), std::string(trip_id)});
    }
  if (!puts.empty()) {
    if (Status s = repository.recordStore().putAll(puts); !s) return s.error();
    repository.notifyChanges();
  }
  return Json{{"ok", true}, {"count", puts.size()}};
}

}  // namespace korvane::trips
