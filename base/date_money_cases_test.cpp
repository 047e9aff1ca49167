// Runs the case table that the interface's helpers pass too, so both languages keep one rule.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/dates.h"
#include "base/json.h"
#include "base/money.h"
#include "tests/source_path.h"

namespace korvane {
namespace {

Json loadTable() {
  auto path = korvane::testing::sourceFile(__FILE__).parent_path() / "testdata" / "date_money_cases.json";
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  auto table = parseJson(text.str());
  return table ? *table : Json();
}

Money moneyOf(const Json& value) {
  auto money = moneyFromJson(value);
  EXPECT_TRUE(money.ok()) << value.dump();
  return money ? *money : Money{};
}

Instant instantOf(const Json& value) {
  auto instant = parseTimestamp(value.get<std::string>());
  EXPECT_TRUE(instant.ok()) << value.dump();
  return instant ? *instant : Instant{};
}

// The answer of one case: a JSON value, or nullopt when the input is refused.
template <class T>
std::optional<Json> answer(const Result<T>& result) {
  if (!result) return std::nullopt;
  return Json(*result);
}

std::optional<Json> run(const Json& c) {
  const std::string fn = c["fn"];
  const Json& a = c.contains("args") ? c["args"] : Json::array();
  if (fn == "isoOf") return Json(isoOf(instantOf(a[0])));
  if (fn == "todayIso") return Json(todayIso(instantOf(c["now"])));
  if (fn == "parseIsoDate") {
    auto instant = parseIsoDate(a[0].get<std::string>());
    if (!instant) return std::nullopt;
    return Json(instant->time_since_epoch().count());
  }
  if (fn == "addDays") return answer(addDays(a[0].get<std::string>(), a[1].get<std::int64_t>()));
  if (fn == "daysBetween")
    return answer(daysBetween(a[0].get<std::string>(), a[1].get<std::string>()));
  if (fn == "monthOf") return answer(monthOf(a[0].get<std::string>()));
  if (fn == "businessDaysBefore")
    return answer(businessDaysBefore(a[0].get<std::string>(), a[1].get<std::int64_t>()));
  if (fn == "monthLabel") return Json(monthLabel(a[0].get<double>()));
  if (fn == "formatDate") return Json(formatDate(a[0].get<std::string>()));
  if (fn == "formatDateTime") return Json(formatDateTime(a[0].get<std::string>()));
  if (fn == "formatMoney")
    return Json(a.size() > 2 ? formatMoney(a[0].get<double>(), a[1].get<std::string>(),
                                           a[2].get<std::string>())
                             : formatMoney(a[0].get<double>(), a[1].get<std::string>()));
  if (fn == "convertMoney" || fn == "toUsd") {
    auto value =
        fn == "toUsd" ? toUsd(moneyOf(a[0])) : convertMoney(moneyOf(a[0]), a[1].get<std::string>());
    return value ? Json(*value) : Json(nullptr);
  }
  if (fn == "sumByCurrency") {
    std::vector<Money> values;
    for (const Json& item : a[0]) values.push_back(moneyOf(item));
    Json out = Json::array();
    for (const Money& sum : sumByCurrency(values)) out.push_back(moneyToJson(sum));
    return out;
  }
  if (fn == "ratesNote") return Json(a.empty() ? ratesNote() : ratesNote(a[0].get<std::string>()));
  ADD_FAILURE() << "no such helper in the core: " << fn;
  return std::nullopt;
}

// Numbers compare by value (2 and 2.0 are the same answer); everything else exactly.
bool same(const Json& got, const Json& want) {
  if (got.is_number() && want.is_number()) {
    double g = got.get<double>(), w = want.get<double>();
    return g == w || std::fabs(g - w) <= 1e-9 * std::max(std::fabs(g), std::fabs(w));
  }
  if (got.is_array() && want.is_array()) {
    if (got.size() != want.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i)
      if (!same(got[i], want[i])) return false;
    return true;
  }
  if (got.is_object() && want.is_object()) {
    if (got.size() != want.size()) return false;
    for (const auto& [key, value] : want.items())
      if (!got.contains(key) || !same(got[key], value)) return false;
    return true;
  }
  return got == want;
}

TEST(DateMoneyCases, CoreAgreesWithTheSharedTable) {
  Json table = loadTable();
  ASSERT_TRUE(table.contains("cases")) << "base/testdata/date_money_cases.json is unreadable";
  ASSERT_GT(table["cases"].size(), 50u);
  for (const Json& c : table["cases"]) {
    SCOPED_TRACE(c.dump());
    std::optional<Json> got = run(c);
    if (c.value("invalid", false)) {
      EXPECT_FALSE(got.has_value()) << "accepted: " << (got ? got->dump() : "");
      continue;
    }
    ASSERT_TRUE(got.has_value()) << "refused";
    EXPECT_TRUE(same(*got, c["expect"])) << "got " << got->dump();
  }
}

TEST(DateMoneyCases, ReferenceRatesMatchTheSharedTable) {
  Json table = loadTable();
  EXPECT_EQ(referenceRatesJson(), table["reference_rates"]);
}

}  // namespace
}  // namespace korvane
