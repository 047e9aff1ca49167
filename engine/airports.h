// The airports table: the connection points the engine knows, with the country each belongs to
// and whether it has a sealed international transit area.
//
// The shipped table (data/airports, embedded by the build) has one row per airport,
// "IATA|ISO3|yes-or-no airside transit|English name|display city". airports() parses it once, on
// first use, and keeps it for the process; every function here is thread-safe and the returned
// references stay valid for the life of the process.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace korvane::engine {

// The text of data/airports, embedded at build time.
extern const std::string_view kAirportTable;

struct Airport {
  std::string iata;
  std::string name;
  std::string city;
  std::string country;  // ISO3
  bool airside_transit = true;
};

// Blank lines are skipped; codes must be three capital letters, names and cities non-empty, the
// flag "yes" or "no", and no code may repeat. The error names the line.
Result<std::vector<Airport>> parseAirportTable(std::string_view text);

// The shipped rows in table order; empty only if the shipped table were unreadable.
const std::vector<Airport>& airports();
// Looked up after conversion to capitals; null when the table has no such airport.
const Airport* findAirport(std::string_view iata);

}  // namespace korvane::engine
