// The world country table: every country a traveller may hold a passport of or travel to.
//
// The shipped table (data/countries, embedded by the build) has one row per country,
// "ISO2|ISO3|English name". From it the core builds the records the interface shows: the
// Vietnamese name (a fixed override, else ICU's Vietnamese name of the region, else English),
// the flag (two regional-indicator symbols) and the order (Vietnamese collation).
//
// worldCountries() and worldPickList() build once, on first use, and are kept for the process;
// they and every other function here are thread-safe. The returned references stay valid
// for the life of the process.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace korvane {

// The text of data/countries, embedded at build time.
extern const std::string_view kWorldCountryTable;

struct CountryRow {
  std::string iso2, iso3, name;
};

struct WorldCountry {
  std::string iso2, iso3, name, name_vi, flag;
};

// Parses "ISO2|ISO3|English name" lines; blank lines are skipped. Codes must be capital letters
// (two and three), names non-empty, and no code may repeat. The error names the line.
Result<std::vector<CountryRow>> parseCountryTable(std::string_view text);

// Records for the rows, sorted by name_vi with Vietnamese collation.
std::vector<WorldCountry> buildWorldCountries(const std::vector<CountryRow>& rows);

// The two regional-indicator symbols of a two-capital-letter code, else the white flag.
std::string flagOf(std::string_view iso2);

// The shipped table's records, sorted; empty only if the shipped table were unreadable.
const std::vector<WorldCountry>& worldCountries();
const WorldCountry* countryByIso3(std::string_view iso3);
// name_vi of the country, or the code itself when it is not in the table.
std::string countryNameVi(std::string_view iso3);

// Picker options [{iso3, name_vi, name, flag}] for all countries, in worldCountries() order.
const Json& worldPickList();
// The same list where every country in `offline_iso3` (the destinations that have an adapter in
// the active rule set) also carries "hint": "Offline".
Json worldPickListWithHints(const std::vector<std::string>& offline_iso3);

}  // namespace korvane
