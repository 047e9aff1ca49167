#include "documents/mrz_extra_pass.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <fstream>
#include <iterator>

#include "documents/intake.h"
#include "documents/mrz.h"
#include "documents/ocr_testing.h"
#include "tests/source_path.h"

namespace korvane::documents {
namespace {

constexpr int kYear = 2026;

// Synthetic data pages (scripts/make-mrz-pages.py --seed 5 --width 1100): OCR-B zone, blurred,
// turned, noisy, JPEG quality 60.
std::vector<std::uint8_t> page(const std::string& name) {
  auto path =
      korvane::testing::sourceFile(__FILE__).parent_path() / "testdata" / "mrz_pages" / name;
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ExtractedText extractPage(const std::string& name) {
  testing::SharedRecognizer recognizer;
  auto bytes = page(name);
  EXPECT_FALSE(bytes.empty()) << name;
  return extractDocumentText({name, "image/jpeg", bytes}, recognizer, {}, kYear);
}

struct PageCase {
  const char* file;
  const char* surname;
  const char* given_names;
  const char* document_number;
  const char* nationality;
  const char* birth_date;
  const char* expiry_date;
};

TEST(MrzExtraPass, RepairsZonesThePlainPassesMisread) {
  const PageCase cases[] = {
      {"page-001.jpg", "MAI", "YEN LINH", "807302157", "USA", "1971-07-18", "2025-10-08"},
      {"page-003.jpg", "DO", "VAN PHUONG", "070293137", "JPN", "1984-09-12", "2032-05-25"},
      {"page-004.jpg", "LE", "KHANH", "YUFWXWMFK", "FRA", "1979-08-06", "2035-01-03"},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.file);
    ExtractedText got = extractPage(c.file);
    EXPECT_TRUE(got.mrz_retry);
    EXPECT_TRUE(got.mrz_repaired) << got.text;
    auto mrz = findMrz(got.text, kYear);
    ASSERT_TRUE(mrz) << got.text;
    EXPECT_TRUE(mrz->valid) << got.text;
    EXPECT_EQ(mrz->document_number, c.document_number);
    EXPECT_EQ(mrz->nationality, c.nationality);
    EXPECT_EQ(mrz->birth_date, c.birth_date);
    EXPECT_EQ(mrz->expiry_date, c.expiry_date);
    EXPECT_EQ(mrz->surname, c.surname);
    EXPECT_EQ(mrz->given_names, c.given_names);
  }
}

TEST(MrzExtraPass, ValidZoneOfThePagePassIsLeftAsRead) {
  // The page pass reads this zone with valid check digits (its fillers misread in the names):
  // no further pass runs and nothing is repaired.
  ExtractedText got = extractPage("page-006.jpg");
  EXPECT_FALSE(got.mrz_retry);
  EXPECT_FALSE(got.mrz_repaired);
  auto mrz = findMrz(got.text, kYear);
  ASSERT_TRUE(mrz);
  EXPECT_TRUE(mrz->valid);
  EXPECT_EQ(mrz->document_number, "K8885159");
}

TEST(MrzExtraPass, NothingReadableGivesNothing) {
  testing::SharedRecognizer recognizer;
  EXPECT_FALSE(mrzRepairPass(nullptr, recognizer));
  PixPtr blank(pixCreate(600, 200, 8));
  pixSetAll(blank.get());
  EXPECT_FALSE(mrzRepairPass(blank.get(), recognizer));
}

}  // namespace
}  // namespace korvane::documents
