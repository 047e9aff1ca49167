#include "base/countries.h"

#include <gtest/gtest.h>

#include <set>

namespace korvane {
namespace {

TEST(CountryTable, ShippedTableHas217DistinctCountriesInIsoOrder) {
  auto rows = parseCountryTable(kWorldCountryTable);
  ASSERT_TRUE(rows.ok()) << rows.error().message;
  ASSERT_EQ(rows->size(), 217u);
  EXPECT_EQ(rows->front().iso3, "AFG");
  EXPECT_EQ(rows->back().iso3, "ZWE");
  std::set<std::string> iso3;
  for (const CountryRow& row : *rows) iso3.insert(row.iso3);
  // Countries Vietnamese travellers need most, including the territories kept in the table.
  for (const char* code : {"VNM", "USA", "JPN", "KOR", "TWN", "HKG", "MAC", "GBR", "FRA", "PSE",
                           "VAT", "PRI", "GUM", "MNP", "AUS", "ARE", "TUR", "SGP", "THA"})
    EXPECT_TRUE(iso3.count(code)) << code;
  EXPECT_FALSE(iso3.count("ATA"));  // Antarctica is no destination a passport is checked for
}

TEST(CountryTable, RefusesMalformedRowsNamingTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"VN|VNM|Vietnam\nJP|JPN\n", "line 2"},
      {"vn|VNM|Vietnam\n", "ISO2"},
      {"VN|VN|Vietnam\n", "ISO3"},
      {"VN|VNM|\n", "name"},
      {"VN|VNM|Viet|nam\n", "name"},
      {"VN|VNM|Vietnam\nVN|VNX|Again\n", "ISO2 VN repeats"},
      {"VN|VNM|Vietnam\nVX|VNM|Again\n", "ISO3 VNM repeats"},
  };
  for (const auto& [text, expected] : cases) {
    auto rows = parseCountryTable(text);
    ASSERT_FALSE(rows.ok()) << text;
    EXPECT_NE(rows.error().message.find(expected), std::string::npos) << rows.error().message;
  }
  auto crlf = parseCountryTable("VN|VNM|Vietnam\r\n\r\nJP|JPN|Japan");
  ASSERT_TRUE(crlf.ok());
  EXPECT_EQ(crlf->size(), 2u);
  EXPECT_EQ((*crlf)[0].name, "Vietnam");
}

TEST(WorldCountries, VietnameseNamesFromOverridesThenIcuThenEnglish) {
  auto countries = buildWorldCountries({{"VN", "VNM", "Vietnam"},
                                        {"AT", "AUT", "Austria"},
                                        {"QQ", "QQQ", "Nowhere Land"},
                                        {"US", "USA", "United States"}});
  std::map<std::string, std::string> names;
  for (const WorldCountry& c : countries) names[c.iso3] = c.name_vi;
  EXPECT_EQ(names["VNM"], "Việt Nam");      // override
  EXPECT_EQ(names["USA"], "Hoa Kỳ (Mỹ)");   // override over ICU's "Hoa Kỳ"
  EXPECT_EQ(names["AUT"], "Áo");            // ICU's Vietnamese region name
  EXPECT_EQ(names["QQQ"], "Nowhere Land");  // no Vietnamese name: English
}

TEST(WorldCountries, SortedWithVietnameseCollation) {
  // "Đ" is its own letter after "D"; "Ấ" sorts with "A"; byte order would put both at the end.
  auto countries = buildWorldCountries({{"DE", "DEU", "Germany"},
                                        {"DK", "DNK", "Denmark"},
                                        {"DJ", "DJI", "Djibouti"},
                                        {"HU", "HUN", "Hungary"},
                                        {"IN", "IND", "India"},
                                        {"AL", "ALB", "Albania"},
                                        {"BE", "BEL", "Belgium"}});
  std::vector<std::string> order;
  for (const WorldCountry& c : countries) order.push_back(c.name_vi);
  EXPECT_EQ(order, (std::vector<std::string>{"Albania", "Ấn Độ", "Bỉ", "Djibouti", "Đan Mạch",
                                             "Đức", "Hungary"}));
}

TEST(WorldCountries, FlagsFromRegionalIndicators) {
  EXPECT_EQ(flagOf("VN"), "\U0001F1FB\U0001F1F3");
  EXPECT_EQ(flagOf("AZ"), "\U0001F1E6\U0001F1FF");
  EXPECT_EQ(flagOf("vn"), "\U0001F3F3\uFE0F");
  EXPECT_EQ(flagOf("VNM"), "\U0001F3F3\uFE0F");
}

TEST(WorldCountries, ShippedRecordsAndLookups) {
  const auto& all = worldCountries();
  ASSERT_EQ(all.size(), 217u);
  EXPECT_EQ(countryNameVi("VNM"), "Việt Nam");
  EXPECT_EQ(countryNameVi("TWN"), "Đài Loan (Trung Quốc)");
  EXPECT_EQ(countryNameVi("XYZ"), "XYZ");
  ASSERT_NE(countryByIso3("JPN"), nullptr);
  EXPECT_EQ(countryByIso3("JPN")->flag, flagOf("JP"));
  for (const WorldCountry& c : all) EXPECT_FALSE(c.name_vi.empty()) << c.iso3;
}

TEST(WorldPickList, HintsMarkOnlyTheOfflineDestinations) {
  const Json& plain = worldPickList();
  ASSERT_EQ(plain.size(), 217u);
  EXPECT_EQ(plain[0].size(), 4u);  // iso3, name_vi, name, flag
  Json hinted = worldPickListWithHints({"JPN", "THA", "ZZZ"});
  int hints = 0;
  for (const Json& option : hinted) {
    if (!option.contains("hint")) continue;
    ++hints;
    EXPECT_EQ(option["hint"], "Offline");
    EXPECT_TRUE(option["iso3"] == "JPN" || option["iso3"] == "THA") << option.dump();
  }
  EXPECT_EQ(hints, 2);
  EXPECT_FALSE(worldPickList()[0].contains("hint"));  // the cached list is not touched
}

}  // namespace
}  // namespace korvane
