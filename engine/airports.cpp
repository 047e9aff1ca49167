#include "engine/airports.h"

#include <set>

#include "engine/profile.h"

namespace korvane::engine {
namespace {

std::vector<std::string_view> splitBar(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    auto bar = line.find('|', start);
    fields.push_back(line.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) return fields;
    start = bar + 1;
  }
}

Result<Airport> parseRow(std::string_view line, std::size_t number) {
  auto bad = [number](const std::string& why) {
    return makeError("bad_airports", "airports line " + std::to_string(number) + ": " + why);
  };
  auto fields = splitBar(line);
  if (fields.size() != 5) return bad("expected IATA|ISO3|yes/no|name|city");
  Airport a{std::string(fields[0]), std::string(fields[3]), std::string(fields[4]),
            std::string(fields[1]), fields[2] == "yes"};
  if (!isIata(a.iata)) return bad("the IATA code must be three capital letters");
  if (!isIso3(a.country)) return bad("the country must be three capital letters");
  if (fields[2] != "yes" && fields[2] != "no") return bad("the airside flag must be yes or no");
  if (a.name.empty() || a.city.empty()) return bad("name and city must not be empty");
  return a;
}

}  // namespace

Result<std::vector<Airport>> parseAirportTable(std::string_view text) {
  std::vector<Airport> rows;
  std::set<std::string> seen;
  std::size_t number = 0;
  for (std::size_t start = 0; start <= text.size();) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    start = end + 1;
    if (line.empty()) continue;
    auto row = parseRow(line, number);
    if (!row) return row.error();
    if (!seen.insert(row->iata).second)
      return makeError("bad_airports",
                       "airports line " + std::to_string(number) + ": repeated code " + row->iata);
    rows.push_back(std::move(*row));
  }
  return rows;
}

const std::vector<Airport>& airports() {
  static const std::vector<Airport> table = [] {
    auto parsed = parseAirportTable(kAirportTable);
    return parsed ? *parsed : std::vector<Airport>{};
  }();
  return table;
}

const Airport* findAirport(std::string_view iata) {
  std::string code(iata);
  for (auto& c : code)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const auto& airport : airports())
    if (airport.iata == code) return &airport;
  return nullptr;
}

}  // namespace korvane::engine
