/*
 * Ranks every installed destination against planner filters. plannerFiltersFromJson validates the
 * filters, then planDestinations assesses each adapter through the engine for a tourism profile
 * dated the 15th of the chosen month, adds cost, climate, flight hours, interests and season, and
 * collects reasons and fails; a result matches only when it has no fails, and the results are
 * stably sorted. DestinationPlanner::plan caches runs per store, keyed on filters and evaluation
 * date, drops the oldest entry beyond kCapacity, and clears everything when a different store
 * arrives.
 */
#include "trips/planner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/money.h"
#include "base/text.h"
#include "engine/assess.h"
#include "engine/profile.h"
#include "engine/verdict.h"
#include "trips/budget.h"

namespace korvane::trips {
namespace {

namespace r = rules;
namespace e = engine;

// Unlike the packing RPC, messages carry no "invalid params: " prefix.
Error badParam(const std::string& message) {
  return makeError("bad_params", message);
}


// A month missing from the table yields no climate; there is no fallback to the first entry.
std::optional<MonthClimate> climateOf(const r::Adapter& adapter, int month) {
  for (const auto& entry : adapter.travel_knowledge.climate_by_month)
    if (entry.month == month) return MonthClimate{entry.temp_min_c, entry.temp_max_c, entry.rain};
  return std::nullopt;
}

// Only the origins HAN and SGN have flight hours; any other origin gives none.
std::optional<double> flightHours(const r::Adapter& adapter, const std::string& origin) {
  const r::FlightHours& hours = adapter.travel_knowledge.flight_hours_from;
  if (origin == "HAN") return hours.HAN;
  if (origin == "SGN") return hours.SGN;
  return std::nullopt;
}

template <class T>
bool contains(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

e::Profile profileFor(const std::string& passport, const std::string& residence,
                      const std::string& destination, const std::string& date) {
  e::Profile profile;
  profile.passport_country = passport;
  profile.residence_country = residence;
  profile.destination_country = destination;
  profile.purpose = r::Purpose::kTourism;
  profile.trip_style = r::TripStyle::kIndependent;
  profile.travel_date = date;
  return profile;
}

// No difficulty and a difficulty above the limit are both fails; only an allowed difficulty adds a
// reason.
void addVisaVerdict(PlannerResult& out, int max_complexity) {
  if (!out.complexity) {
    out.fails_vi.push_back("Chưa có dữ liệu visa có cấu trúc cho hộ chiếu này");
  } else if (*out.complexity > max_complexity) {
    out.fails_vi.push_back("Thủ tục visa: " + lowerCase(e::difficultyLabelVi(*out.complexity)));
  } else {
    out.reasons_vi.emplace_back(e::difficultyDescriptionVi(*out.complexity));
  }
}

void addBudgetVerdict(PlannerResult& out, std::optional<double> budget_vnd) {
  if (!budget_vnd) return;
  // An unknown cost is a reason, not a fail, so it does not stop a match.
  if (!out.est_cost_vnd)
    out.reasons_vi.push_back("Chưa có dữ liệu chi phí để so ngân sách");
  else if (*out.est_cost_vnd > *budget_vnd)
    out.fails_vi.push_back("Vượt ngân sách ước tính");
  else
    out.reasons_vi.push_back("Trong ngân sách ước tính");
}

void addInterestVerdict(PlannerResult& out, const std::vector<r::Interest>& chosen) {
  if (chosen.empty()) return;
  if (out.matched_interests.empty()) {
    out.fails_vi.push_back("Không khớp sở thích đã chọn");
    return;
  }
  // chosen has no duplicates because interestsMember drops them, e.g. "Khớp 2/3 sở thích".
  out.reasons_vi.push_back("Khớp " + std::to_string(out.matched_interests.size()) + "/" +
                           std::to_string(chosen.size()) + " sở thích");
}

PlannerResult planOne(const r::Adapter& adapter, const PlannerFilters& filters,
                      const r::RuleStore& store, const std::string& date, Instant now) {
  PlannerResult out;
  out.adapter = &adapter;
  e::TripAssessment trip = e::assessTrip(
      profileFor(filters.passport_country, filters.residence_country, adapter.country.iso3, date),
      store, now);
  // The profile names one destination, whose assessment is taken from the first entry.
  out.assessment = std::move(trip.destinations.front());
  out.complexity = e::entryDifficulty(out.assessment);
  // The engine's admin fees, in USD, are added into the per-person estimate.
  out.est_cost_usd = tripCostPerPerson(adapter, filters.days, filters.budget_profile,
                                       adminCostUsd(out.assessment));
  if (out.est_cost_usd)
    if (auto vnd = referenceRates().rate("VND")) out.est_cost_vnd = *out.est_cost_usd * *vnd;

  const r::TravelKnowledge& guide = adapter.travel_knowledge;
  out.climate = climateOf(adapter, filters.month);
  out.flight_hours = flightHours(adapter, filters.origin);
  for (r::Interest interest : filters.interests)
    if (contains(guide.interests, interest)) out.matched_interests.push_back(interest);
  out.in_best_season = contains(guide.best_time.months, r::Int{filters.month});

  addVisaVerdict(out, filters.max_complexity);
  addBudgetVerdict(out, filters.budget_vnd);
  addInterestVerdict(out, filters.interests);
  if (out.in_best_season) out.reasons_vi.push_back("Đúng mùa đẹp");
  // Only fails decide the match; reasons never do.
  out.matches = out.fails_vi.empty();
  return out;
}

// Matching first, then fewer fails, lower difficulty (none last), lower cost (none last).
bool sortsBefore(const PlannerResult& a, const PlannerResult& b) {
  if (a.matches != b.matches) return a.matches;
  if (a.fails_vi.size() != b.fails_vi.size()) return a.fails_vi.size() < b.fails_vi.size();
  // 9 lies beyond the accepted range of 1 to 4, so a missing difficulty sorts last.
  const int ca = a.complexity.value_or(9), cb = b.complexity.value_or(9);
  if (ca != cb) return ca < cb;
  const double inf = std::numeric_limits<double>::infinity();
  // Equal costs give false both ways, so stable_sort keeps the store's order.
  return a.est_cost_usd.value_or(inf) < b.est_cost_usd.value_or(inf);
}

// Filters ------------------------------------------------------------------------------------

bool present(const Json& object, const char* name) {
  // An explicit null counts as absent, so the default applies.
  return object.contains(name) && !object[name].is_null();
}

Result<std::string> codeMember(const Json& filters, const char* name, const std::string& fallback,
                               bool (*valid)(const std::string&), const char* what) {
  // The fallback is the default of a fresh PlannerFilters.
  if (!present(filters, name)) return fallback;
  const Json& value = filters[name];
  if (!value.is_string() || !valid(value.get<std::string>()))
    return badParam(std::string(name) + " must be " + what);
  return value.get<std::string>();
}

Result<int> wholeMember(const Json& filters, const char* name, int fallback, int low, int high) {
  if (!present(filters, name)) return fallback;
  const Json& value = filters[name];
  const std::string message = std::string(name) + " must be a whole number from " +
                              std::to_string(low) + " to " + std::to_string(high);
  if (!value.is_number()) return badParam(message);
  const double number = value.get<double>();
  // A whole-valued number such as 3.0 passes and 1.5 fails; the range check runs before the cast,
  // so the cast stays in range.
  if (number != std::floor(number) || number < low || number > high) return badParam(message);
  return static_cast<int>(number);
}

Result<std::vector<r::Interest>> interestsMember(const Json& filters) {
  std::vector<r::Interest> out;
  if (!present(filters, "interests")) return out;
  const Json& list = filters["interests"];
  if (!list.is_array()) return badParam("interests must be a list of interest keys");
  for (const Json& key : list) {
    auto interest =
        key.is_string() ? r::parseEnum<r::Interest>(key.get<std::string>()) : std::nullopt;
    if (!interest) return badParam("interests must be a list of interest keys");
    // Duplicate keys are dropped while first-seen order is kept.
    if (!contains(out, *interest)) out.push_back(*interest);
  }
  return out;
}

Result<std::optional<double>> budgetMember(const Json& filters) {
  if (!present(filters, "budget_vnd")) return std::optional<double>();
  const Json& value = filters["budget_vnd"];
  // NaN, infinities and negatives are rejected; 0 is allowed.
  if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0)
    return badParam("budget_vnd must be a number of at least 0");
  return std::optional<double>(value.get<double>());
}

}  // namespace

std::string evaluationDate(int month, Instant now) {
  const std::string today = todayIso(now);
  int year = std::stoi(today.substr(0, 4));
  // Only an earlier month moves to next year: with today 2027-03-20, month 2 gives 2028-02-15 and
  // month 3 gives 2027-03-15.
  if (month < std::stoi(today.substr(5, 2))) ++year;
  std::string y = std::to_string(year);
  // The year is padded to four digits.
  y.insert(0, 4 - std::min<std::size_t>(4, y.size()), '0');
  return y + "-" + (month < 10 ? "0" : "") + std::to_string(month) + "-15";
}

std::optional<double> tripCostPerPerson(const r::Adapter& adapter, int days, r::CostStyle style,
                                        double fees_usd) {
  const auto& ranges = adapter.travel_knowledge.budget_ranges;
  if (!ranges) return std::nullopt;
  const r::DailyCosts& level = ranges->forStyle(style);
  // For 5 days: 4 nights and 1 week; for 1 day, 1 night; for 8 days, 2 weeks of connectivity.
  const double nights = std::max(1, days - 1);
  const double weeks = std::ceil(days / 7.0);
  const double cost = flightPricePerAdult(*ranges, style) + nights * level.accommodation +
                      days * (level.food + level.local_transport + level.attractions) +
                      ranges->connectivity_week * weeks + fees_usd;
  // The estimate is rounded to whole dollars.
  return std::round(cost);
}

double adminCostUsd(const e::DestinationAssessment& destination) {
  double total = 0;
  for (const auto* list : {&destination.admin_cost.official, &destination.admin_cost.service})
    for (const r::Money& money : *list) total += toUsd({money.amount, money.currency}).value_or(0);
  return total;
}

Result<PlannerFilters> plannerFiltersFromJson(const Json& input) {
  if (!input.is_object()) return badParam("filters must be an object");
  PlannerFilters f;
  auto passport =
      codeMember(input, "passport_country", f.passport_country, e::isIso3, "three capital letters");
  if (!passport) return passport.error();
  auto residence = codeMember(input, "residence_country", f.residence_country, e::isIso3,
                              "three capital letters");
  if (!residence) return residence.error();
  auto origin = codeMember(input, "origin", f.origin, e::isIata, "an airport code");
  if (!origin) return origin.error();
  // Month is required, so the fallback of 1 below is never used.
  if (!present(input, "month")) return badParam("month must be a whole number from 1 to 12");
  auto month = wholeMember(input, "month", 1, 1, 12);
  if (!month) return month.error();
  auto days = wholeMember(input, "days", f.days, 1, 366);
  if (!days) return days.error();
  auto complexity = wholeMember(input, "max_complexity", f.max_complexity, 1, 4);
  if (!complexity) return complexity.error();
  if (present(input, "budget_profile")) {
    const Json& style = input["budget_profile"];
    auto parsed =
        style.is_string() ? r::parseEnum<r::CostStyle>(style.get<std::string>()) : std::nullopt;
    if (!parsed) return badParam("budget_profile must be saving, balanced, comfort or premium");
    f.budget_profile = *parsed;
  }
  auto interests = interestsMember(input);
  if (!interests) return interests.error();
  auto budget = budgetMember(input);
  if (!budget) return budget.error();
  // The fields are written only after every member has parsed, so an error returns no partial
  // filters.
  f.passport_country = *passport;
  f.residence_country = *residence;
  f.origin = *origin;
  f.month = *month;
  f.days = *days;
  f.max_complexity = *complexity;
  f.interests = std::move(*interests);
  f.budget_vnd = *budget;
  return f;
}

PlannerRun planDestinations(const PlannerFilters& filters, const r::RuleStore& store, Instant now) {
  PlannerRun run;
  run.evaluation_date = evaluationDate(filters.month, now);
  // Results are reserved for every installed adapter, one each.
  run.results.reserve(store.adapterCount());
  for (const r::Adapter& adapter : store.listAdapters())
    run.results.push_back(planOne(adapter, filters, store, run.evaluation_date, now));
  // Stable, so ties keep the store's listing order.
  std::stable_sort(run.results.begin(), run.results.end(), sortsBefore);
  return run;
}

// Missing optional values become null; climate, when present, is an object of min, max and rain.
Json toJson(const PlannerResult& result, const std::string& evaluation_date) {
  const r::Country& country = result.adapter->country;
  auto optional = [](const std::optional<double>& value) {
    return value ? Json(*value) : Json(nullptr);
  };
  Json interests = Json::array();
  for (r::Interest interest : result.matched_interests) interests.push_back(r::toText(interest));
  Json climate = nullptr;
  if (result.climate)
    climate = {{"min", result.climate->min},
               {"max", result.climate->max},
               {"rain", r::toText(result.climate->rain)}};
  return Json{
      {"destination",
       {{"iso3", country.iso3},
        {"name_vi", country.name_vi},
        {"flag", country.flag},
        {"slug", country.slug}}},
      {"overall", e::toText(result.assessment.overall)},
      {"complexity", result.complexity ? Json(*result.complexity) : Json(nullptr)},
      {"est_cost_usd", optional(result.est_cost_usd)},
      {"est_cost_vnd", optional(result.est_cost_vnd)},
      {"climate", std::move(climate)},
      {"flight_hours", optional(result.flight_hours)},
      {"matched_interests", std::move(interests)},
      {"in_best_season", result.in_best_season},
      {"reasons_vi", result.reasons_vi},
      {"fails_vi", result.fails_vi},
      {"matches", result.matches},
      {"evaluation_date", evaluation_date},
  };
}

std::shared_ptr<const PlannerRun> DestinationPlanner::plan(
    const PlannerFilters& filters, std::shared_ptr<const r::RuleStore> store, Instant now) {
  // Stores are compared as pointers; any other store drops all cached runs.
  if (store != store_) {
    entries_.clear();
    store_ = std::move(store);
  }
  // The date is part of the key, so the same filters are planned again after today moves into a
  // new year for that month.
  std::string date = evaluationDate(filters.month, now);
  auto hit = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return entry.evaluation_date == date && entry.filters == filters;
  });
  if (hit != entries_.end()) {
    // A hit moves to the back, making the front the least recently used entry.
    std::rotate(hit, hit + 1, entries_.end());
    return entries_.back().run;
  }
  PlannerRun fresh = planDestinations(filters, *store_, now);
  // The run holds the store, which keeps the adapters its results point to alive.
  fresh.store = store_;
  auto run = std::make_shared<const PlannerRun>(std::move(fresh));
  // At capacity the front entry, the least recently used, is evicted.
  if (entries_.size() >= kCapacity) entries_.erase(entries_.begin());
  entries_.push_back({filters, std::move(date), run});
  return run;
}

}  // namespace korvane::trips
