#include "documents/intake.h"

#include <gtest/gtest.h>

#include <map>

#include "documents/fields.h"
#include "documents/mrz.h"
#include "documents/ocr_testing.h"

namespace korvane::documents {
namespace {

constexpr int kYear = 2026;

ExtractedText extractImage(const std::string& fixture, std::string mime = "image/png") {
  testing::SharedRecognizer recognizer;
  auto bytes = testing::ocrFixture(fixture);
  EXPECT_FALSE(bytes.empty()) << fixture;
  return extractDocumentText({fixture, mime, bytes}, recognizer, {}, kYear);
}

TEST(Intake, PassportPagesReadTheSpecimenZone) {
  for (auto [fixture, mime] :
       {std::pair{"passport-td3.png", "image/png"}, std::pair{"passport-td3.jpg", "image/jpeg"},
        std::pair{"passport-td3-exif6.jpg", "image/jpeg"}}) {
    SCOPED_TRACE(fixture);
    ExtractedText got = extractImage(fixture, mime);
    ASSERT_TRUE(got.image && got.fitted);
    // The turned photo is read upright, like the browser draws it.
    EXPECT_EQ(*got.image, (OcrSize{1000, 700}));
    EXPECT_EQ(*got.fitted, (OcrSize{1000, 700}));
    auto mrz = findMrz(got.text, kYear);
    ASSERT_TRUE(mrz) << got.text;
    EXPECT_TRUE(mrz->valid) << got.text;
    EXPECT_EQ(mrz->document_number, "L898902C3");
    EXPECT_EQ(mrz->birth_date, "1974-08-12");
    EXPECT_EQ(mrz->expiry_date, "2012-04-15");
    EXPECT_EQ(mrz->surname, "ERIKSSON");
    // Given names and nationality depend on the model's reading of similar glyphs.
    std::cout << "  " << fixture << ": given names \"" << mrz->given_names << "\", nationality \""
              << mrz->nationality << "\"\n";
    EXPECT_FALSE(got.mrz_retry) << "a valid zone on the page needs no second pass";
  }
}

TEST(Intake, TwoLineVisaZoneIsNotReadAsAnMrz) {
  ExtractedText got = extractImage("passport-td2.png");
  EXPECT_NE(got.text.find("ERIKSSON"), std::string::npos) << got.text;
  EXPECT_TRUE(got.mrz_retry);
  Json fields = extractFields("passport", got.text, kYear);
  EXPECT_FALSE(fields.contains("mrz")) << fields.dump();
}

TEST(Intake, UndecodableImagesAreEmptyText) {
  auto jpeg = testing::ocrFixture("passport-td3.jpg");
  std::vector<std::uint8_t> truncated(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
  std::vector<std::uint8_t> noise(4096);
  std::uint32_t state = 12345;
  for (auto& byte : noise)
    byte = static_cast<std::uint8_t>((state = state * 1103515245 + 12345) >> 16);
  // A PNG signature and header claiming 30000 × 30000 (900 megapixels), with no pixel data.
  std::vector<std::uint8_t> huge = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1A, '\n', 0,    0, 0,
                                    13,   'I',  'H', 'D', 'R',  0,    0,    0x75, 0x30, 0, 0,
                                    0x75, 0x30, 8,   2,   0,    0,    0,    0,    0,    0, 0};
  testing::SharedRecognizer recognizer;
  for (auto [name, bytes] : {std::pair{"cut.jpg", &truncated}, std::pair{"noise.jpg", &noise},
                             std::pair{"huge.png", &huge}}) {
    ExtractedText got = extractDocumentText({name, "image/jpeg", *bytes}, recognizer, {}, kYear);
    EXPECT_EQ(got.text, "") << name;
    EXPECT_FALSE(got.image) << name;
  }
}

TEST(Intake, FileTypeDecidesHowTextIsExtracted) {
  struct Case {
    const char* name;
    const char* mime;
    PickedKind want;
  };
  for (const Case& c : {
           Case{"REPORT.PDF", "application/octet-stream", PickedKind::pdf},
           Case{"scan", "application/pdf", PickedKind::pdf},
           Case{"notes.txt", "", PickedKind::plain_text},
           Case{"SCAN.TXT", "application/octet-stream", PickedKind::other},  // case-sensitive
           Case{"booking", "text/html", PickedKind::plain_text},
           Case{"photo.webp", "image/webp", PickedKind::image},
           Case{"photo.png", "", PickedKind::other},  // the media type decides images
       }) {
    EXPECT_EQ(pickedKind(c.name, c.mime), c.want) << c.name << " " << c.mime;
  }
}

// Scripted passes: which texts the page and the strip give, to check how they are combined.
class ScriptedRecognizer final : public Recognizer {
 public:
  std::map<OcrMode, Result<std::string>> answers;
  std::vector<OcrMode> calls;
  Result<std::string> recognize(const Pix*, OcrMode mode, const OcrProgress& progress) override {
    calls.push_back(mode);
    if (progress) progress(100);
    return answers.at(mode);
  }
};

TEST(Intake, StripTextIsAppendedOnlyWhenItHoldsAZone) {
  const std::string valid =
      "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\nL898902C36UTO7408122F1204159ZE184226B<<<<<10";
  const std::string broken =  // one digit of the birth date misread
      "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\nL898902C36UTO7408132F1204159ZE184226B<<<<<10";
  Error failed = makeError("ocr_engine", "failed");
  Error cancelled = makeError("ocr_cancelled", "cancelled");
  struct Case {
    const char* what;
    std::string page;
    std::optional<Result<std::string>> strip;  // nullopt: no second pass expected
    std::string want;
  };
  std::vector<Case> cases = {
      {"valid on the page", "PASSPORT\n" + valid, std::nullopt, "PASSPORT\n" + valid},
      {"misread on the page", broken, Result<std::string>(valid), broken + "\n" + valid},
      {"no zone anywhere", "hello", Result<std::string>("<<<"), "hello"},
      {"strip zone invalid too", "hello", Result<std::string>(broken), "hello\n" + broken},
      {"strip pass fails", "hello", Result<std::string>(failed), "hello"},
      {"strip pass cancelled", "hello", Result<std::string>(cancelled), ""},
  };
  auto png = testing::ocrFixture("passport-td3.png");
  for (const Case& c : cases) {
    ScriptedRecognizer recognizer;
    recognizer.answers.emplace(OcrMode::general, c.page);
    if (c.strip) recognizer.answers.emplace(OcrMode::mrz, *c.strip);
    std::vector<std::string> steps;
    ExtractedText got = extractDocumentText(
        {"p.png", "image/png", png}, recognizer,
        [&](std::string_view step, int percent) {
          if (percent == 0) steps.emplace_back(step);
        },
        kYear);
    EXPECT_EQ(got.text, c.want) << c.what;
    EXPECT_EQ(got.mrz_retry, c.strip.has_value()) << c.what;
    std::vector<std::string> want_steps = {kStepRecogniseVi};
    if (c.strip) want_steps.push_back(kStepMrzVi);
    EXPECT_EQ(steps, want_steps) << c.what;
  }
}

TEST(Intake, PlainTextIsDecodedWithReplacementCharacters) {
  testing::SharedRecognizer recognizer;
  std::string raw =
      "\xEF\xBB\xBFKh\xC3\xA1"
      "ch s\xE1n \xFF";
  std::vector<std::uint8_t> bytes(raw.begin(), raw.end());
  ExtractedText got = extractDocumentText({"b.txt", "", bytes}, recognizer, {}, kYear);
  EXPECT_EQ(got.text,
            "Kh\xC3\xA1"
            "ch s\xEF\xBF\xBD"
            "n \xEF\xBF\xBD");
  // Not text, not an image: nothing is extracted.
  EXPECT_EQ(extractDocumentText({"b.doc", "application/msword", bytes}, recognizer, {}, kYear).text,
            "");
}

}  // namespace
}  // namespace korvane::documents
