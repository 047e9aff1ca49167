// compareDestinations: the side-by-side table of the compare tool, one ready text per cell.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/money.h"
#include "engine/assess.h"
#include "engine/verdict.h"
#include "trips/planner.h"

namespace korvane::trips {
namespace {

namespace r = rules;
namespace e = engine;

// kNone marks a value that does not apply or is unknown, such as a missing stay limit or rating;
// kNoData marks the cells that need the adapter's reference budget.
const std::string kNone = "—";
const std::string kNoData = "Chưa có dữ liệu";

// Numbers as the interface writes them: 5, 4.5, 1.2.
std::string numberText(double value) {
  // Comparing with 0 also catches negative zero, which std::to_chars would otherwise write as
  // "-0".
  if (value == 0) return "0";
  char buf[32];
  // Without a format, to_chars writes the shortest text that reads back as the same value, so 4.5
  // gives "4.5" and 18.0 gives "18"; if it fails, the result is empty.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  // The separator goes only before the second and later parts: {"a","b"} with ", " gives "a, b",
  // and an empty list gives "".
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
  return out;
}

// A missing visa summary never counts as visa-free.
bool noVisaRequired(const e::DestinationAssessment& d) {
  return d.visa_summary && d.visa_summary->visa_required == false;
}

std::string statusText(const e::DestinationAssessment& d) {
  // When the verdict has no Vietnamese label, its machine text is shown instead.
  std::string_view label = e::verdictLabelVi(d.overall);
  return std::string(label.empty() ? e::toText(d.overall) : label);
}

std::string complexityText(const e::DestinationAssessment& d) {
  // When entryDifficulty gives no level, the cell shows the dash; the tests expect "Trung bình"
  // for a sticker visa and "Rất dễ" for a visa-free entry.
  auto level = e::entryDifficulty(d);
  return level ? std::string(e::difficultyLabelVi(*level)) : kNone;
}

std::string stayText(const e::DestinationAssessment& d) {
  // Both the summary and its max_stay_days must be present; a stay of 15 gives "15 ngày".
  if (!d.visa_summary || !d.visa_summary->max_stay_days) return kNone;
  return std::to_string(*d.visa_summary->max_stay_days) + " ngày";
}

std::string feeText(const e::DestinationAssessment& d) {
  std::vector<std::string> fees;
  for (const r::Money& money : d.admin_cost.official)
    fees.push_back(formatMoney(money.amount, money.currency));
  if (!fees.empty()) return joined(fees, " + ");
  // "Miễn phí" appears only when there is no official fee and the summary says no visa is needed;
  // any other case without a fee shows the dash.
  return noVisaRequired(d) ? "Miễn phí" : kNone;
}

std::string processingText(const e::DestinationAssessment& d) {
  // Only the first route that is not marked not-applicable is read. The loop either returns it or
  // breaks on it, so later routes are never tried.
  for (const e::RouteAssessment& route : d.routes) {
    if (route.applicability == e::Applicability::kNotApplicable) continue;
    const auto& p = route.rule->route()->processing;
    if (!p || (!p->min_days && !p->max_days)) break;
    // A missing end prints "?": a minimum of 5 working days with no maximum gives "5–? ngày làm
    // việc".
    auto end = [](const std::optional<r::Int>& days) {
      return days ? std::to_string(*days) : std::string("?");
    };
    return end(p->min_days) + "–" + end(p->max_days) +
           (p->unit == r::ProcessingUnit::kWorking ? " ngày làm việc" : " ngày");
  }
  // This is reached when no route applies or the first applicable route has no days; a visa-free
  // entry then shows "Không cần".
  return noVisaRequired(d) ? "Không cần" : kNone;
}

std::string arrivalText(const e::DestinationAssessment& d) {
  std::vector<std::string> names;
  // The form name of every arrival card, in assessment order; with no cards the cell reads
  // "Không".
  for (const auto& card : d.arrival_cards) names.push_back(card.rule->arrivalForm()->name);
  return names.empty() ? "Không" : joined(names, ", ");
}

std::string usd(double amount) {
  return formatMoney(amount, "USD", "en-US");
}

std::string costText(const ComparisonColumn& c, int days) {
  // The estimate uses the balanced style and the assessment's administrative costs in USD as fees,
  // so it equals the planner's balanced estimate: 1792 for seven days in the tests.
  auto cost =
      tripCostPerPerson(*c.adapter, days, r::CostStyle::kBalanced, adminCostUsd(c.assessment));
  return cost ? usd(*cost) : kNoData;
}

std::string dailyText(const r::Adapter& adapter) {
  const auto& ranges = adapter.travel_knowledge.budget_ranges;
  if (!ranges) return kNoData;
  const r::DailyCosts& b = ranges->balanced;
  // The sum of the four balanced daily amounts, without flight or connectivity: 100 + 45 + 20 + 25
  // = 190 gives "$190".
  return usd(b.accommodation + b.food + b.local_transport + b.attractions);
}

std::string flightText(const r::Adapter& adapter) {
  const r::FlightHours& hours = adapter.travel_knowledge.flight_hours_from;
  // A missing origin prints "?h", so HAN 4.5 with no SGN gives "4.5h / ?h".
  auto h = [](const std::optional<double>& value) {
    return (value ? numberText(*value) : std::string("?")) + "h";
  };
  return h(hours.HAN) + " / " + h(hours.SGN);
}

std::string climateText(const r::Adapter& adapter, int month) {
  // The first climate entry for the month is used, and only its temperatures are shown; a month
  // without an entry gives the dash.
  for (const auto& entry : adapter.travel_knowledge.climate_by_month)
    if (entry.month == month)
      return numberText(entry.temp_min_c) + "–" + numberText(entry.temp_max_c) + "°C";
  return kNone;
}

std::string bestText(const r::Adapter& adapter) {
  std::vector<std::string> months;
  // Months keep the adapter's order and are not sorted, for example "T11, T12, T1, T2".
  for (r::Int m : adapter.travel_knowledge.best_time.months)
    months.push_back("T" + std::to_string(m));
  return joined(months, ", ");
}

std::string plugText(const r::Country& country) {
  return joined(country.plug_types, "/") + " · " + country.voltage;
}

std::string languageText(const r::Country& country) {
  // At most the first two languages are shown; an empty list gives "".
  std::vector<std::string> first(
      country.languages.begin(),
      country.languages.begin() + std::min<std::size_t>(2, country.languages.size()));
  return joined(first, ", ");
}

void addRows(Comparison& out, const ComparisonOptions& options) {
  // `value` is called once per column, in column order, so every row's values line up with
  // `out.columns`; rows must therefore be added only after all columns exist.
  auto row = [&out](const char* key, std::string label, auto value) {
    ComparisonRow added{key, std::move(label), {}};
    for (const ComparisonColumn& column : out.columns) added.values.push_back(value(column));
    out.rows.push_back(std::move(added));
  };
  using Column = const ComparisonColumn&;
  // The order of these calls is the order of the table's rows; the tests read cost at index 6,
  // daily at 7 and climate at 9, so inserting a row moves them.
  row("status", "Visa", [](Column c) { return statusText(c.assessment); });
  row("complexity", "Độ phức tạp thủ tục", [](Column c) { return complexityText(c.assessment); });
  row("stay", "Lưu trú tối đa", [](Column c) { return stayText(c.assessment); });
  row("fee", "Phí visa chính thức", [](Column c) { return feeText(c.assessment); });
  row("processing", "Thời gian xử lý (ước tính)",
      [](Column c) { return processingText(c.assessment); });
  row("arrival", "Khai báo nhập cảnh", [](Column c) { return arrivalText(c.assessment); });
  // The label carries the day count; `options` is captured by reference and is used only while
  // addRows runs.
  row("cost", "Ước tính " + std::to_string(options.days) + " ngày/người (cân bằng)",
      [&options](Column c) { return costText(c, options.days); });
  row("daily", "Chi tiêu/ngày (cân bằng)", [](Column c) { return dailyText(*c.adapter); });
  row("flight", "Bay từ Hà Nội / TP.HCM", [](Column c) { return flightText(*c.adapter); });
  row("climate", "Thời tiết tháng " + std::to_string(options.month),
      [&options](Column c) { return climateText(*c.adapter, options.month); });
  row("best", "Mùa đẹp", [](Column c) { return bestText(*c.adapter); });
  row("currency", "Tiền tệ", [](Column c) {
    return c.adapter->country.currency_name_vi + " (" + c.adapter->country.currency + ")";
  });
  row("plug", "Ổ cắm / điện áp", [](Column c) { return plugText(c.adapter->country); });
  row("language", "Ngôn ngữ", [](Column c) { return languageText(c.adapter->country); });
}

// The same four destination members as in the planner's JSON.
Json destinationJson(const r::Country& country) {
  return {{"iso3", country.iso3},
          {"name_vi", country.name_vi},
          {"flag", country.flag},
          {"slug", country.slug}};
}

}  // namespace

Comparison compareDestinations(const std::vector<std::string>& codes, const r::RuleStore& store,
                               const ComparisonOptions& options, Instant now) {
  Comparison out;
  // Every column is assessed on one shared date, the 15th of the chosen month.
  out.evaluation_date = evaluationDate(options.month, now);
  for (const std::string& code : codes) {
    const r::Adapter* adapter = store.getAdapter(code);
    // Codes that are not installed are skipped without an error.
    if (!adapter) continue;
    e::Profile profile;
    profile.passport_country = options.passport_country;
    profile.residence_country = options.residence_country;
    profile.destination_country = code;
    // Each code is assessed for an independent traveller with only the passport, residence,
    // destination and date set; the other profile members keep their defaults.
    profile.trip_style = r::TripStyle::kIndependent;
    profile.travel_date = out.evaluation_date;
    e::TripAssessment trip = e::assessTrip(profile, store, now);
    // Only the trip's first destination assessment is kept. It is stored next to an adapter
    // pointer that stays valid only while the store lives.
    out.columns.push_back({adapter, std::move(trip.destinations.front())});
  }
  // Rows are built after every column exists, so each row holds one value per column.
  addRows(out, options);
  return out;
}

Json toJson(const Comparison& comparison) {
  Json columns = Json::array();
  for (const ComparisonColumn& column : comparison.columns)
    columns.push_back({{"destination", destinationJson(column.adapter->country)},
                       {"overall", e::toText(column.assessment.overall)}});
  Json rows = Json::array();
  for (const ComparisonRow& row : comparison.rows)
    rows.push_back({{"key", row.key}, {"label_vi", row.label_vi}, {"values", row.values}});
  return {{"evaluation_date", comparison.evaluation_date},
          {"columns", std::move(columns)},
          {"rows", std::move(rows)}};
}

}  // namespace korvane::trips
