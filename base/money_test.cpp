// Core-only money behaviour; the rules shared with the interface are in date_money_cases_test.cpp.
#include "base/money.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(Money, ReadsMoneyValuesAndRefusesMalformedOnes) {
  auto ok = moneyFromJson(Json{{"amount", 12.5}, {"currency", "EUR"}});
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->amount, 12.5);
  EXPECT_EQ(ok->currency, "EUR");
  for (const Json& bad : {Json(nullptr), Json::array(), Json{{"amount", "12"}, {"currency", "EUR"}},
                          Json{{"currency", "EUR"}}, Json{{"amount", 1}, {"currency", 3}}}) {
    EXPECT_FALSE(moneyFromJson(bad).ok()) << bad.dump();
  }
}

TEST(Money, WholeUnitCurrencies) {
  for (const char* code : {"VND", "JPY", "KRW", "IDR", "TWD"})
    EXPECT_TRUE(isWholeUnitCurrency(code));
  for (const char* code : {"USD", "EUR", "vnd", ""}) EXPECT_FALSE(isWholeUnitCurrency(code));
}

}  // namespace
}  // namespace korvane
