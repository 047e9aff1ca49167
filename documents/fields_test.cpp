#include "documents/fields.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include "tests/source_path.h"

namespace korvane::documents {
namespace {

constexpr int kYear = 2026;

using Dates = std::vector<std::string>;

// One table for the date and amount patterns: the text and what the reader makes of it.
TEST(DocumentPatterns, DatesFoundInText) {
  struct Case {
    const char* text;
    Dates expect;
  } cases[] = {
      {"31/02/2026", {"2026-02-31"}},  // impossible days survive for the user to correct
      {"12 MAR 26", {"2026-03-12"}},
      {"2026-13-01", {}},
      {"32/01/2026 00/01/2026 01/00/2026", {}},
      {"01/01/1899 01/01/2200 31/12/2199", {"2199-12-31"}},
      {"1/10/2026, 01.10.2026 and 2026-10-01", {"2026-10-01"}},
      {"01-OCT-26 · 1 October 2026 · October 1, 2026 · Sept 5, 2026", {"2026-10-01", "2026-09-05"}},
      {"5 September, 2026; 5 sept. 2026", {"2026-09-05"}},
      {"Ngày 05 tháng 9 năm 2026 tại Hà Nội; NGÀY 6 THÁNG 9 NĂM 2026",
       {"2026-09-05", "2026-09-06"}},
      {"trước 15/10/2026 nhưng sau 2026-10-01", {"2026-10-15", "2026-10-01"}},
      {"١٢/١٠/٢٠٢٦ ＿ １２/１０/２０２６", {}},  // only ASCII digits are digits
      {"ref 112/10/2026 and 2026-10-011", {}},   // no word boundary
      {"\xFF"
       "01/10/2026\xC3",
       {"2026-10-01"}},  // invalid bytes are repaired, not fatal
  };
  for (const Case& c : cases) EXPECT_EQ(extractDates(c.text), c.expect) << c.text;
}

TEST(DocumentPatterns, SumInsured) {
  struct Case {
    const char* text;
    Json expect;  // the coverage_amount member, or null when absent
  } cases[] = {
      {"Sum insured: EUR 30.000", {{"amount", 30000}, {"currency", "EUR"}}},
      {"Hạn mức 30.000,50 €", {{"amount", 30000.5}, {"currency", "EUR"}}},
      {"usd 50,000 per trip", {{"amount", 50000}, {"currency", "USD"}}},
      {"$1,000,000", {{"amount", 1000000}, {"currency", "USD"}}},
      {"Số tiền 100.000.000 VND", {{"amount", 100000000}, {"currency", "VND"}}},
      {"EUR 0,00", nullptr},     // not above 0
      {"EUR 12", nullptr},       // fewer than four characters
      {"EUR 1.2.3.4", nullptr},  // not a number
  };
  for (const Case& c : cases) {
    Json fields = extractFields("insurance", c.text, kYear);
    EXPECT_EQ(fields.value("coverage_amount", Json()), c.expect) << c.text;
  }
}

TEST(DocumentFields, LabelledHotelDatesWinOverEarlierOnes) {
  const std::string text =
      "Booking confirmed on 2026-09-01.\nGuest name: Nguyễn Văn An\n"
      "Check-in: Thu, 01/10/2026 from 14:00\nCheck-out: Mon, 05/10/2026 until 12:00\n";
  Json fields = extractFields("hotel_booking", text, kYear);
  EXPECT_EQ(fields["dates"], Json({"2026-09-01", "2026-10-01", "2026-10-05"}));
  EXPECT_EQ(fields["check_in"], "2026-10-01");
  EXPECT_EQ(fields["check_out"], "2026-10-05");
  EXPECT_EQ(fields["passenger_names"], Json({"Nguyễn Văn An"}));

  // Without labels: the first and second dates of the text.
  Json plain = extractFields("hotel_booking", "Stay 2026-10-01 - 2026-10-04", kYear);
  EXPECT_EQ(plain["check_in"], "2026-10-01");
  EXPECT_EQ(plain["check_out"], "2026-10-04");
  EXPECT_FALSE(plain.contains("passenger_names"));
}

// The window after a label counts characters: a date ending 78 characters after "Trả phòng"
// is found although it lies far more than 80 bytes away; one that does not fit is not.
TEST(DocumentFields, LabelWindowCountsCharacters) {
  auto text = [](std::size_t filler) {
    std::string pad;
    for (std::size_t i = 1; i < filler; ++i) pad += "ể";
    pad += ' ';  // a word boundary before the date
    return "Đặt ngày 2026-09-01. Nhận phòng: 01/10/2026.\nTrả phòng: " + pad + "05/10/2026";
  };
  Json near = extractFields("hotel_booking", text(57), kYear);
  EXPECT_EQ(near["check_out"], "2026-10-05");
  // The date now ends at character 81: the label finds none, the second date of the text
  // stands in.
  Json far = extractFields("hotel_booking", text(60), kYear);
  EXPECT_EQ(far["check_out"], "2026-10-01");
}

TEST(DocumentFields, PassportFromItsMrz) {
  const std::string text =
      "PASSPORT\nP<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\n"
      "L898902C36UTO7408122F1204159ZE184226B<<<<<10\n";
  Json fields = extractFields("passport", text, kYear);
  EXPECT_FALSE(fields.contains("dates"));
  EXPECT_EQ(fields["mrz"]["valid"], true);
  EXPECT_EQ(fields["full_name"], "ERIKSSON ANNA MARIA");
  EXPECT_EQ(fields["document_number"], "L898902C3");
  EXPECT_EQ(fields["nationality"], "UTO");
  EXPECT_EQ(fields["birth_date"], "1974-08-12");
  EXPECT_EQ(fields["expiry_date"], "2012-04-15");
  std::vector<std::string> order;
  for (const auto& [key, value] : fields.items()) order.push_back(key);
  EXPECT_EQ(order, (std::vector<std::string>{"mrz", "full_name", "document_number", "nationality",
                                             "birth_date", "expiry_date"}));

  // An unreadable date is left out rather than written as null.
  Json no_dates = extractFields(
      "other",
      "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\nL898902C36UTO7413122F9913159ZE184226B<<<<<10",
      kYear);
  EXPECT_EQ(no_dates["mrz"]["valid"], false);
  EXPECT_FALSE(no_dates.contains("birth_date"));
  EXPECT_FALSE(no_dates.contains("expiry_date"));
}

TEST(DocumentFields, FlightTicket) {
  const std::string text =
      "E-TICKET / ITINERARY RECEIPT\nBooking reference: ab12cd\n"
      "Passenger: NGUYEN/VAN AN MR\nPassenger: TRAN/THI BINH MRS\nPassenger: NGUYEN/VAN AN MR\n"
      "Flight VN 300 01OCT26 HAN-NRT\nFlight VN301 05 OCT 2026 NRT-HAN\nVN 300 again, 9W 1234\n";
  Json fields = extractFields("flight_ticket", text, kYear);
  EXPECT_EQ(fields["flight_numbers"], Json({"VN300", "VN301", "9W1234"}));
  EXPECT_EQ(fields["booking_ref"], "AB12CD");
  EXPECT_EQ(fields["passenger_names"], Json({"NGUYEN VAN AN MR", "TRAN THI BINH MRS"}));
  EXPECT_EQ(fields["flight_dates"], Json({"2026-10-01", "2026-10-05"}));
  EXPECT_EQ(fields["flight_dates"], fields["dates"]);

  std::string many;
  for (int i = 10; i < 30; ++i) many += "VN" + std::to_string(i * 11) + " ";
  EXPECT_EQ(extractFields("flight_ticket", many, kYear)["flight_numbers"].size(), 8u);
}

TEST(DocumentFields, InsurancePeriodAndPerson) {
  const std::string text =
      "Ngày cấp 20/09/2026\nInsured person: Tran Thi Binh\n"
      "Period of insurance: 01/10/2026 to 15/10/2026\nSum insured: EUR 30.000\n";
  Json fields = extractFields("insurance", text, kYear);
  EXPECT_EQ(fields["coverage_start"], "2026-10-01");
  EXPECT_EQ(fields["coverage_end"], "2026-10-15");
  EXPECT_EQ(fields["coverage_amount"], Json({{"amount", 30000}, {"currency", "EUR"}}));
  EXPECT_EQ(fields["passenger_names"], Json({"Tran Thi Binh"}));

  // The sum's label comes first: its currency is not taken for the insured person's name.
  Json sum_first = extractFields(
      "insurance", "Sum insured: EUR 30.000\nInsured person: Tran Thi Binh\n", kYear);
  EXPECT_EQ(sum_first["passenger_names"], Json({"Tran Thi Binh"}));
  EXPECT_FALSE(extractFields("insurance", "Sum insured: EUR 30.000", kYear)
                   .contains("passenger_names"));

  // Vietnamese wording; no period: the text's first and second dates.
  Json vi = extractFields("insurance", "Bảo hiểm từ 01/10/2026 đến 15/10/2026", kYear);
  EXPECT_EQ(vi["coverage_start"], "2026-10-01");
  EXPECT_EQ(vi["coverage_end"], "2026-10-15");
  Json loose = extractFields("insurance", "Issued 2026-09-20, valid 2026-10-01", kYear);
  EXPECT_EQ(loose["coverage_start"], "2026-09-20");
  EXPECT_EQ(loose["coverage_end"], "2026-10-01");
}

TEST(DocumentFields, VisaValidity) {
  Json fields = extractFields(
      "visa", "Issued 2026-08-01\nVisa valid from 01/10/2026 until 30/12/2026", kYear);
  EXPECT_EQ(fields["valid_from"], "2026-10-01");
  EXPECT_EQ(fields["valid_until"], "2026-12-30");
  EXPECT_FALSE(fields.contains("check_in"));
  Json vi = extractFields("visa", "Ngày cấp: 01.10.2026. Hết hạn: 30.12.2026", kYear);
  EXPECT_EQ(vi["valid_from"], "2026-10-01");
  EXPECT_EQ(vi["valid_until"], "2026-12-30");
}

TEST(DocumentFields, NothingFoundIsAnEmptyObject) {
  for (const char* kind : {"other", "flight_ticket", "hotel_booking", "insurance", "visa", "x"}) {
    EXPECT_EQ(extractFields(kind, "", kYear), Json::object()) << kind;
    EXPECT_EQ(extractFields(kind, std::string("\0\xFF\xFE", 3), kYear), Json::object()) << kind;
  }
}

TEST(MaskNumber, SharedCases) {
  auto path = korvane::testing::sourceFile(__FILE__).parent_path() / "testdata" / "mask_number_cases.json";
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  auto table = parseJson(text.str());
  ASSERT_TRUE(table.ok()) << path;
  ASSERT_FALSE((*table)["cases"].empty());
  for (const Json& c : (*table)["cases"])
    EXPECT_EQ(maskNumber(c["args"][0].get<std::string>()), c["expect"].get<std::string>())
        << c["args"][0];
}

}  // namespace
}  // namespace korvane::documents
