#include "documents/mrz_repair.h"

#include <gtest/gtest.h>

#include "documents/mrz.h"

namespace korvane::documents {
namespace {

// The ICAO Doc 9303 sample passport, and a zone with empty optional data (check character a
// filler).
constexpr const char* kSampleLine1 = "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
constexpr const char* kSampleLine2 = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";
constexpr const char* kEmptyOptional2 = "C2122330<5KOR0210063M2805014<<<<<<<<<<<<<<<0";

struct Line2Case {
  const char* what;
  const char* read;
  const char* expected;  // nullptr: refused
};

TEST(MrzRepair, SecondLineOnlyWhenEveryCheckDigitHolds) {
  const Line2Case cases[] = {
      {"valid line untouched", kSampleLine2, kSampleLine2},
      {"valid line, empty optional data", kEmptyOptional2, kEmptyOptional2},
      {"0 read as O in the number", "L8989O2C36UTO7408122F1204159ZE184226B<<<<<10", kSampleLine2},
      // B→8 and 2→Z each make both check digits hold: there is no telling which was misread.
      {"two equally good readings", "LB98902C36UTO7408122F1204159ZE184226B<<<<<10", nullptr},
      {"1 read as I in the number", "C2I22330<5KOR0210063M2805014<<<<<<<<<<<<<<<0",
       kEmptyOptional2},
      {"O and S in the dates", "L898902C36UTO74O8122F12O4IS9ZE184226B<<<<<10", kSampleLine2},
      {"digit read as letter in nationality", "L898902C36UT07408122F1204159ZE184226B<<<<<10",
       kSampleLine2},
      {"one filler dropped", "C2122330<5KOR0210063M2805014<<<<<<<<<<<<<<0", kEmptyOptional2},
      {"two fillers dropped", "C2122330<5KOR0210063M2805014<<<<<<<<<<<<<0", kEmptyOptional2},
      {"one character doubled", "L8989902C36UTO7408122F1204159ZE184226B<<<<<10", kSampleLine2},
      {"letter inserted before a date", "C1430490<9VNMO0005038M3512182898370853867<<84",
       "C1430490<9VNM0005038M3512182898370853867<<84"},
      {"two characters doubled", "L8989902C36UTO74081222F1204159ZE184226B<<<<<10", kSampleLine2},
      {"fillers read as K, C, E", "C2122330<5KOR0210063M2805014<<<<KKCEE<<<<<<0", kEmptyOptional2},
      // K counts as 0 towards a check digit, like a filler: only where it stands tells.
      {"fillers after optional data read as K", "L898902C36UTO7408122F1204159ZE184226B<<KK<10",
       kSampleLine2},
      {"a digit that is no look-alike is wrong", "L898902C36UTO7408132F1204159ZE184226B<<<<<10",
       nullptr},
      {"wrong composite", "L898902C36UTO7408122F1204159ZE184226B<<<<<17", nullptr},
      {"three characters short", "L898902C36UTO7408122F1204159ZE184226B<<10", nullptr},
      {"three characters too many", "L898902C36UTO7408122F1204159ZE184226B<<<<<<<<10", nullptr},
      {"not a date", "L898902C36UTO7413122F1204159ZE184226B<<<<<10", nullptr},
      {"sex that is nothing like M, F or a filler", "L898902C36UTO7408122Q1204159ZE184226B<<<<<10",
       nullptr},
  };
  for (const Line2Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto repaired = repairMrzLine2(c.read);
    if (c.expected == nullptr) {
      EXPECT_FALSE(repaired) << *repaired;
    } else {
      ASSERT_TRUE(repaired);
      EXPECT_EQ(*repaired, c.expected);
    }
  }
}

struct Line1Case {
  const char* what;
  const char* read;
  const char* expected;  // nullptr: refused
};

TEST(MrzRepair, FirstLineFillersAndLength) {
  const Line1Case cases[] = {
      {"valid line untouched", kSampleLine1, kSampleLine1},
      {"a name ending in C, E, K or S keeps it", "P<UTOMOSES<<GRACE<<<<<<<<<<<<<<<<<<<<<<<<<<<",
       "P<UTOMOSES<<GRACE<<<<<<<<<<<<<<<<<<<<<<<<<<<"},
      {"trailing fillers read as K, C, E, S", "P<UTOERIKSSON<<ANNA<MARIA<<KKCEKSSKEKKK<<<<E",
       kSampleLine1},
      {"separator read as K after a filler", "P<UTOERIKSSON<KANNA<MARIA<<<<<<<<<<<<<<<<<<<",
       kSampleLine1},
      {"separator read as K before a filler", "P<UTOERIKSSONK<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
       kSampleLine1},
      {"many trailing fillers dropped", "P<UTOERIKSSON<<ANNA<MARIA<<<SKK", kSampleLine1},
      {"one letter short is padded", "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<", kSampleLine1},
      {"two extra fillers cut", "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<<<", kSampleLine1},
      {"digit in the issuing state", "P<UT0ERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", kSampleLine1},
      {"digits in a name", "P<UTOER1KSSON<<ANNA<MAR1A<<<<<<<<<<<<<<<<<<<", kSampleLine1},
      {"a glyph read twice as letter and digit", "P<D<<DO<<BAO0<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<",
       "P<D<<DO<<BAO<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<"},
      {"a gap between given names read as K", "P<UTOERIKSSON<<ANNA<K<MARIA<<<<<<<<<<<<<<<<<<<",
       kSampleLine1},
      {"name cut off short", "P<UTOERIKSSON<<ANNA<MAR", nullptr},
      {"not a passport, visa or A document", "I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
       nullptr},
  };
  for (const Line1Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto repaired = repairMrzLine1(c.read);
    if (c.expected == nullptr) {
      EXPECT_FALSE(repaired) << *repaired;
    } else {
      ASSERT_TRUE(repaired);
      EXPECT_EQ(*repaired, c.expected);
    }
  }
}

TEST(MrzRepair, RepairedZoneReadsAsValid) {
  // A strip as recognition returns it: noise above, both lines misread.
  auto repaired = repairMrzLines(
      "PASSPORT\n"
      "p<uto eriksson<kanna<maria<<<kkkcekss<<<\n"
      "L8989O2C36UTO74O8I22F1204159ZE184226B<<<<<1O\n");
  ASSERT_TRUE(repaired);
  EXPECT_EQ(repaired->line1, kSampleLine1);
  EXPECT_EQ(repaired->line2, kSampleLine2);
  auto record = findMrz(repaired->line1 + "\n" + repaired->line2, 2026);
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->valid);
  EXPECT_EQ(record->given_names, "ANNA MARIA");
}

TEST(MrzRepair, NothingToRepair) {
  EXPECT_FALSE(repairMrzLines(""));
  EXPECT_FALSE(repairMrzLines("Passport\nNo zone here at all\n"));
  // A first line without a second.
  EXPECT_FALSE(repairMrzLines(std::string(kSampleLine1) + "\n"));
  // Arbitrary bytes, very long lines.
  EXPECT_FALSE(repairMrzLines(std::string("\xFF\xFE\x00<<", 5) + std::string(5000, '<')));
  EXPECT_FALSE(repairMrzLines(std::string(kSampleLine1) + "\n" + std::string(10000, '8')));
}

}  // namespace
}  // namespace korvane::documents
