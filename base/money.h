// Money values and the reference exchange rates used for estimates.
//
// A money value is an amount in an ISO 4217 currency. Conversions go through the fixed reference
// table (units per 1 USD); a currency outside the table converts to nothing rather than to a
// guess. The interface has its own copy of these rules (shell/lib/money.ts); both pass
// base/testdata/date_money_cases.json.
//
// Pure functions over immutable data; thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"

namespace korvane {

struct Money {
  double amount = 0;
  std::string currency;
};

struct ReferenceRates {
  std::string as_of;                                    // "YYYY-MM-DD"
  std::string note_vi;                                  // shown beside every converted amount
  std::vector<std::pair<std::string, double>> per_usd;  // units of the currency per 1 USD

  std::optional<double> rate(std::string_view currency) const;
};

const ReferenceRates& referenceRates();
// {"as_of", "note_vi", "per_usd": {code: rate, ...}} in table order.
Json referenceRatesJson(const ReferenceRates& rates = referenceRates());

// amount / rate(source) * rate(target); nothing when either rate is unknown.
std::optional<double> convertMoney(const Money& money, std::string_view target,
                                   const ReferenceRates& rates = referenceRates());
std::optional<double> toUsd(const Money& money);

// One value per currency, in the order in which the currencies first appear.
std::vector<Money> sumByCurrency(const std::vector<Money>& values);

// VND, JPY, KRW, IDR and TWD are written without fraction digits.
bool isWholeUnitCurrency(std::string_view currency);

// The amount written for a reader of `locale` ("vi-VN" or "en-US"), as the interface's
// Intl.NumberFormat writes it: currency style, no fraction digits for whole-unit currencies and
// whole amounts, else two, halves rounded away from zero. A currency that is not three letters is
// written after the plain number. Over ICU (base/locale_format.cpp).
std::string formatMoney(double amount, std::string_view currency,
                        std::string_view locale = "vi-VN");

// "Quy đổi theo tỷ giá tham khảo ngày dd/mm/yyyy, không phải tỷ giá giao dịch."; text that does
// not start with a YYYY-MM-DD date is inserted unchanged.
std::string ratesNote(std::string_view date = referenceRates().as_of);

// Reads {"amount": number, "currency": "XYZ"}; the error names what is wrong.
Result<Money> moneyFromJson(const Json& value);
Json moneyToJson(const Money& money);

}  // namespace korvane
