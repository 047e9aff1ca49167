/*
 * Tests the shipped dataset (ids and their order, source citations, chosen values) and the
 * validator's issue paths and messages for broken fixtures, hand-spoiled documents and unparsable
 * text. They also cover the choice of the initial type from trips and the JSON round trip.
 * Fixtures are read from the testdata directory beside this source file; shipped() loads the
 * embedded document through photoTypes().
 */
#include "documents/photo_types.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/source_path.h"

namespace korvane::documents {
namespace {

// Read as binary. A missing file yields an empty string, which BrokenFixturesGiveEachMessage
// checks for before validating.
std::string fixture(const std::string& name) {
  auto path = korvane::testing::sourceFile(__FILE__).parent_path() / "testdata" / name;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reports a failed load with the loader's message; the cached result is shared by every test.
const PhotoTypes& shipped() {
  const auto& types = photoTypes();
  EXPECT_TRUE(types.ok()) << (types.ok() ? "" : types.error().message);
  return **types;
}

// The order matters: initialPhotoType falls back to the first entry, schengen_icao_35x45.
TEST(PhotoTypesData, EighteenTypesInOrder) {
  std::vector<std::string> ids;
  for (const PhotoType& type : shipped().specs) ids.push_back(type.id);
  EXPECT_EQ(ids,
            (std::vector<std::string>{
                "schengen_icao_35x45", "schengen_hun_35x45_white", "schengen_cze_35x45",
                "usa_visa_2x2", "gbr_visitor_vac", "can_trv_35x45", "aus_visa_45x35",
                "nzl_visa_online", "jpn_visa_45x35", "kor_visa_35x45", "chn_visa_33x48",
                "twn_visa_35x45", "hkg_visit_visa_40x50", "sgp_visa_digital", "ind_evisa_square",
                "rus_evisa_photo", "vnm_passport_4x6", "vnm_passport_online"}));
  EXPECT_EQ(shipped().schema_version, "1.0");
}

// Checks both directions: every citation resolves in the registry, and every registry entry is
// cited by some type.
TEST(PhotoTypesData, ThirtyFourSourcesAllCitedAndEveryTypeCitesOne) {
  const PhotoTypes& types = shipped();
  EXPECT_EQ(types.source_registry.size(), 34u);
  std::set<std::string> cited;
  for (const PhotoType& type : types.specs) {
    EXPECT_FALSE(type.source_ids.empty()) << type.id;
    for (const std::string& id : type.source_ids) {
      EXPECT_NE(types.source(id), nullptr) << type.id << " " << id;
      cited.insert(id);
    }
  }
  for (const auto& source : types.source_registry)
    EXPECT_TRUE(cited.contains(source.id)) << source.id;
  EXPECT_NE(types.source("VNM.photo_tt31_2023"), nullptr);
}

// Exact double comparisons hold because both sides come from the same decimal literals.
TEST(PhotoTypesData, ValuesOfTheTable) {
  const PhotoTypes& types = shipped();
  for (const PhotoType& type : types.specs) {
    // Only schengen_icao_35x45 measures the crown at the top of the head.
    EXPECT_EQ(type.crown_definition == CrownDefinition::kTopOfHead,
              type.id == "schengen_icao_35x45")
        << type.id;
    EXPECT_FALSE(type.top_margin_min_mm || type.top_margin_max_mm) << type.id;
    if (type.digital) EXPECT_EQ(type.digital->format, DigitalFormat::kJpeg) << type.id;
    EXPECT_EQ(type.review_status, rules::ReviewStatus::kUnverified) << type.id;
  }
  const PhotoType* usa = types.find("usa_visa_2x2");
  ASSERT_NE(usa, nullptr);
  EXPECT_EQ(usa->width_mm, 50.8);
  EXPECT_EQ(usa->head_min_mm, 25.4);
  EXPECT_EQ(usa->head_max_mm, 34.9);
  EXPECT_EQ(usa->eyes_from_bottom_min_mm, 28.6);
  EXPECT_EQ(usa->eyes_from_bottom_max_mm, 34.9);
  ASSERT_TRUE(usa->digital);
  EXPECT_EQ(usa->digital->max_kb, 240);
  const PhotoType* hun = types.find("schengen_hun_35x45_white");
  ASSERT_NE(hun, nullptr);
  EXPECT_EQ(hun->head_min_mm, 31.5);
  EXPECT_EQ(hun->background, PhotoBackground::kWhite);
  const PhotoType* gbr = types.find("gbr_visitor_vac");
  ASSERT_NE(gbr, nullptr);
  ASSERT_TRUE(gbr->digital);
  EXPECT_EQ(gbr->digital->max_width_px, std::nullopt);
  EXPECT_EQ(gbr->digital->max_kb, 6144);
  EXPECT_EQ(types.find("nzl_visa_online")->background, PhotoBackground::kLightGrey);
  EXPECT_EQ(types.find("kor_visa_35x45")->max_age_months, 3);
  EXPECT_EQ(types.find("hkg_visit_visa_40x50")->max_age_months, std::nullopt);
}

// Each fixture breaks one cross-member rule, so checkSet must report exactly one issue with that
// path and message.
TEST(PhotoTypesValidation, BrokenFixturesGiveEachMessage) {
  struct Case {
    const char* file;
    const char* path;
    const char* message;
  };
  for (const Case& c : {
           Case{"broken_photo_head_order.json", "specs.1.head_min_mm",
                "head_min_mm must be ≤ head_max_mm"},
           Case{"broken_photo_head_fit.json", "specs.0.head_max_mm", "head must fit in the photo"},
           Case{"broken_photo_duplicate.json", "specs.1.id", "Duplicate spec a"},
           Case{"broken_photo_unknown_source.json", "specs.0.source_ids.1",
                "Unknown source PHO.missing"},
       }) {
    std::string text = fixture(c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    PhotoTypesValidation validation = validatePhotoTypesText(text);
    EXPECT_FALSE(validation.dataset) << c.file;
    ASSERT_EQ(validation.issues.size(), 1u) << c.file;
    EXPECT_EQ(validation.issues[0].path, c.path) << c.file;
    EXPECT_EQ(validation.issues[0].message, c.message) << c.file;
  }
}

TEST(PhotoTypesValidation, StructuralProblemsAndGarbageAreIssuesNotCrashes) {
  // Removing the duplicate second spec leaves a valid document, which every case below then spoils
  // in one place.
  Json good = parseJson(fixture("broken_photo_duplicate.json")).value();
  good["specs"].erase(1);
  ASSERT_TRUE(validatePhotoTypes(good).dataset);

  struct Case {
    const char* what;
    std::function<void(Json&)> spoil;
    const char* path;
  };
  // Only the first issue's path is compared; later issues from the same spoil are allowed.
  for (const Case& c : std::vector<Case>{
           {"schema", [](Json& d) { d["schema_version"] = "1.1"; }, "schema_version"},
           {"no types", [](Json& d) { d["specs"] = Json::array(); }, "specs"},
           {"width 0", [](Json& d) { d["specs"][0]["width_mm"] = 0; }, "specs.0.width_mm"},
           {"height 101", [](Json& d) { d["specs"][0]["height_mm"] = 101; }, "specs.0.height_mm"},
           {"margin 31", [](Json& d) { d["specs"][0]["top_margin_max_mm"] = 31; },
            "specs.0.top_margin_max_mm"},
           {"background", [](Json& d) { d["specs"][0]["background"] = "blue"; },
            "specs.0.background"},
           {"crown", [](Json& d) { d["specs"][0]["crown_definition"] = "chin"; },
            "specs.0.crown_definition"},
           {"digital",
            [](Json& d) {
              // Count refuses zero, and min_width_px is read first, so its issue comes before the
              // one for the missing min_height_px.
              d["specs"][0]["digital"] = Json{{"min_width_px", 0}};
            },
            "specs.0.digital.min_width_px"},
           {"id", [](Json& d) { d["specs"][0]["id"] = "Bad-Id"; }, "specs.0.id"},
           {"no sources", [](Json& d) { d["specs"][0]["source_ids"] = Json::array(); },
            "specs.0.source_ids"},
       }) {
    Json document = good;
    c.spoil(document);
    PhotoTypesValidation validation = validatePhotoTypes(document);
    EXPECT_FALSE(validation.dataset) << c.what;
    ASSERT_FALSE(validation.issues.empty()) << c.what;
    EXPECT_EQ(validation.issues[0].path, c.path) << c.what << ": " << validation.issues[0].message;
  }
  // Empty text, a non-object, truncated JSON, null, and bytes that are not JSON must each give
  // issues and no dataset.
  for (std::string_view text : {"", "[]", "{\"specs\":", "null", "\xFF\xFE"}) {
    PhotoTypesValidation validation = validatePhotoTypesText(text);
    EXPECT_FALSE(validation.dataset);
    EXPECT_FALSE(validation.issues.empty());
  }
  // loadPhotoTypes wraps validation issues in the "photo_types_invalid" error.
  auto loaded = loadPhotoTypes(fixture("broken_photo_head_fit.json"));
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().code, "photo_types_invalid");
}

TEST(PhotoTypes, InitialTypeFollowsTheFirstTripsFirstDestination) {
  const PhotoTypes& types = shipped();
  auto trip = [](Json destinations) { return Json{{"destinations", std::move(destinations)}}; };
  struct Case {
    std::vector<Json> trips;
    const char* expect;
  };
  // The THA-then-USA case shows that later trips are ignored, and the last two show that malformed
  // destinations fall back to the first type.
  for (const Case& c : std::vector<Case>{
           {{}, "schengen_icao_35x45"},
           {{trip({"USA", "JPN"}), trip({"VNM"})}, "usa_visa_2x2"},
           {{trip({"VNM"})}, "vnm_passport_4x6"},
           {{trip({"ITA"})}, "schengen_icao_35x45"},
           {{trip({"HUN"})}, "schengen_hun_35x45_white"},
           {{trip({"THA"}), trip({"USA"})}, "schengen_icao_35x45"},
           {{trip(Json::array())}, "schengen_icao_35x45"},
           {{Json{{"destinations", 5}}}, "schengen_icao_35x45"},
       }) {
    const PhotoType* type = initialPhotoType(types, c.trips);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->id, c.expect);
  }
}

// Validating the serialised dataset must give the same JSON again. Whole widths stay integers
// (35), and fractional ones (50.8) stay doubles.
TEST(PhotoTypes, JsonRoundTripsThroughValidation) {
  Json document = photoTypesJson(shipped());
  PhotoTypesValidation again = validatePhotoTypes(document);
  ASSERT_TRUE(again.dataset);
  EXPECT_EQ(photoTypesJson(*again.dataset), document);
  EXPECT_EQ(document["specs"][0]["crown_definition"], "top_of_head");
  EXPECT_EQ(document["specs"][3]["width_mm"], 50.8);
  EXPECT_EQ(document["specs"][0]["width_mm"], 35);
}

}  // namespace
}  // namespace korvane::documents
