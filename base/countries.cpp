#include "base/countries.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace korvane {
namespace {

// Names Vietnamese travellers know better than the regional display names.
const std::map<std::string_view, std::string_view>& viNameOverrides() {
  static const std::map<std::string_view, std::string_view> kOverrides = {
      {"VNM", "Việt Nam"},
      {"USA", "Hoa Kỳ (Mỹ)"},
      {"GBR", "Vương quốc Anh"},
      {"KOR", "Hàn Quốc"},
      {"PRK", "Triều Tiên"},
      {"CHN", "Trung Quốc"},
      {"TWN", "Đài Loan (Trung Quốc)"},
      {"HKG", "Hồng Kông (Trung Quốc)"},
      {"MAC", "Ma Cao (Trung Quốc)"},
      {"JPN", "Nhật Bản"},
      {"ARE", "UAE (Các Tiểu vương quốc Ả Rập Thống nhất)"},
      {"TUR", "Thổ Nhĩ Kỳ"},
      {"DEU", "Đức"},
      {"FRA", "Pháp"},
      {"ITA", "Ý"},
      {"ESP", "Tây Ban Nha"},
      {"AUS", "Úc"},
      {"NZL", "New Zealand"},
      {"CAN", "Canada"},
      {"SGP", "Singapore"},
      {"MYS", "Malaysia"},
      {"THA", "Thái Lan"},
      {"IDN", "Indonesia"},
      {"KHM", "Campuchia"},
      {"LAO", "Lào"},
      {"RUS", "Nga"},
      {"IND", "Ấn Độ"},
      {"PHL", "Philippines"},
      {"NLD", "Hà Lan"},
      {"CHE", "Thụy Sĩ"},
  };
  return kOverrides;
}

bool isCapitals(std::string_view text, std::size_t length) {
  return text.size() == length &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::string icuRegionNameVi(const std::string& iso2) {
  icu::UnicodeString name;
  icu::Locale("", iso2.c_str()).getDisplayCountry(icu::Locale("vi"), name);
  std::string out;
  name.toUTF8String(out);
  return out;
}

std::string nameViOf(const CountryRow& row) {
  const auto& overrides = viNameOverrides();
  if (auto it = overrides.find(row.iso3); it != overrides.end()) return std::string(it->second);
  if (isCapitals(row.iso2, 2)) {
    std::string region = icuRegionNameVi(row.iso2);
    if (!region.empty() && region != row.iso2) return region;
  }
  return row.name;
}

void sortByVietnameseName(std::vector<WorldCountry>& countries) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale("vi"), status));
  if (U_FAILURE(status) || !collator) {
    // Without collation data, code-point order still gives a complete, stable list.
    std::stable_sort(
        countries.begin(), countries.end(),
        [](const WorldCountry& a, const WorldCountry& b) { return a.name_vi < b.name_vi; });
    return;
  }
  std::vector<std::pair<std::string, std::size_t>> keys;
  for (std::size_t i = 0; i < countries.size(); ++i) {
    icu::UnicodeString name = icu::UnicodeString::fromUTF8(countries[i].name_vi);
    std::string key;
    int32_t size = collator->getSortKey(name, nullptr, 0);
    key.resize(static_cast<std::size_t>(size));
    collator->getSortKey(name, reinterpret_cast<uint8_t*>(key.data()), size);
    keys.emplace_back(std::move(key), i);
  }
  std::stable_sort(keys.begin(), keys.end());
  std::vector<WorldCountry> sorted;
  sorted.reserve(countries.size());
  for (const auto& [key, index] : keys) sorted.push_back(std::move(countries[index]));
  countries = std::move(sorted);
}

Json pickOptionOf(const WorldCountry& country) {
  return Json{{"iso3", country.iso3},
              {"name_vi", country.name_vi},
              {"name", country.name},
              {"flag", country.flag}};
}

}  // namespace

Result<std::vector<CountryRow>> parseCountryTable(std::string_view text) {
  std::vector<CountryRow> rows;
  std::set<std::string, std::less<>> iso2_seen, iso3_seen;
  std::size_t line_number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    auto fail = [&](const std::string& why) {
      return makeError("invalid_table",
                       "country table line " + std::to_string(line_number) + ": " + why);
    };
    std::size_t first = line.find('|');
    std::size_t second = first == std::string_view::npos ? first : line.find('|', first + 1);
    if (second == std::string_view::npos) return fail("expected ISO2|ISO3|name");
    CountryRow row{std::string(line.substr(0, first)),
                   std::string(line.substr(first + 1, second - first - 1)),
                   std::string(line.substr(second + 1))};
    if (!isCapitals(row.iso2, 2)) return fail("ISO2 must be two capital letters");
    if (!isCapitals(row.iso3, 3)) return fail("ISO3 must be three capital letters");
    if (row.name.empty() || row.name.find('|') != std::string::npos)
      return fail("the name must be a non-empty text without \"|\"");
    if (!iso2_seen.insert(row.iso2).second) return fail("ISO2 " + row.iso2 + " repeats");
    if (!iso3_seen.insert(row.iso3).second) return fail("ISO3 " + row.iso3 + " repeats");
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string flagOf(std::string_view iso2) {
  if (!isCapitals(iso2, 2)) return "\xF0\x9F\x8F\xB3\xEF\xB8\x8F";  // U+1F3F3 U+FE0F
  std::string flag;
  for (char letter : iso2) {
    // U+1F1E6 + (letter - 'A') is F0 9F 87 A6.. in UTF-8; the last byte stays below 0xC0.
    flag += "\xF0\x9F\x87";
    flag += static_cast<char>(0xA6 + (letter - 'A'));
  }
  return flag;
}

std::vector<WorldCountry> buildWorldCountries(const std::vector<CountryRow>& rows) {
  std::vector<WorldCountry> countries;
  countries.reserve(rows.size());
  for (const CountryRow& row : rows)
    countries.push_back({row.iso2, row.iso3, row.name, nameViOf(row), flagOf(row.iso2)});
  sortByVietnameseName(countries);
  return countries;
}

const std::vector<WorldCountry>& worldCountries() {
  static const std::vector<WorldCountry> kCountries = [] {
    auto rows = parseCountryTable(kWorldCountryTable);
    return rows ? buildWorldCountries(*rows) : std::vector<WorldCountry>{};
  }();
  return kCountries;
}

// Labels are built for every condition the engine evaluates, so this lookup sits on the hot path.
const WorldCountry* countryByIso3(std::string_view iso3) {
  static const auto kByIso3 = [] {
    std::unordered_map<std::string_view, const WorldCountry*> index;
    for (const WorldCountry& country : worldCountries()) index.emplace(country.iso3, &country);
    return index;
  }();
  auto it = kByIso3.find(iso3);
  return it == kByIso3.end() ? nullptr : it->second;
}

std::string countryNameVi(std::string_view iso3) {
  const WorldCountry* country = countryByIso3(iso3);
  return country ? country->name_vi : std::string(iso3);
}

const Json& worldPickList() {
  static const Json kList = [] {
    Json list = Json::array();
    for (const WorldCountry& country : worldCountries()) list.push_back(pickOptionOf(country));
    return list;
  }();
  return kList;
}

Json worldPickListWithHints(const std::vector<std::string>& offline_iso3) {
  std::set<std::string_view> offline(offline_iso3.begin(), offline_iso3.end());
  Json list = worldPickList();
  for (Json& option : list)
    if (offline.count(option["iso3"].get_ref<const std::string&>())) option["hint"] = "Offline";
  return list;
}

}  // namespace korvane
