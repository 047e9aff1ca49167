/*
 * Checks the photo geometry against the shipped type table and hand-worked numbers: each type's
 * head height, crown position, print-sheet grid, digital pixel size and file names, then
 * millimetre formatting and the edge cases of target and size rules. A table of cases starts each
 * placement from autoPlacement, applies a zoom, move or no adjustment, and compares what
 * measurePhoto reports: the level of every key, the fixed key order and selected Vietnamese
 * messages. Types come from the shared table through a lookup helper and are copied before any
 * field is altered, so the table itself is never changed.
 */
#include "documents/photo_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numbers>

namespace korvane::documents {
namespace {

// Looks a type up by id in the loaded table and records a test failure, naming the id, when the
// table failed to load or has no such id.
const PhotoType& type(std::string_view id) {
  const auto& types = photoTypes();
  EXPECT_TRUE(types.ok());
  const PhotoType* found = (*types)->find(id);
  EXPECT_NE(found, nullptr) << id;
  return *found;
}

// Every type of the shipped table: where the head goes, the print sheet and the digital photo.
TEST(PhotoGeometry, TypesTable) {
  // One expected row per type; crown_y_mm is the crown's distance below the frame's top edge.
  struct Row {
    const char* id;
    double head_mm;
    double crown_y_mm;
    int cols, rows;
    int digital_w, digital_h;  // 0: none
    const char* single_name;
  };
  for (const Row& r : std::vector<Row>{
           {"schengen_icao_35x45", 34, 3.85, 2, 3, 0, 0, "anh-the-35x45mm.jpg"},
           {"schengen_hun_35x45_white", 33.75, 0.35 * 11.25, 2, 3, 0, 0, "anh-the-35x45mm.jpg"},
           {"aus_visa_45x35", 32.4, 0.35 * (45 - 32.4), 2, 3, 0, 0, "anh-the-35x45mm.jpg"},
           {"usa_visa_2x2", 30.15, 50.8 - 31.75 - 0.45 * 30.15, 1, 2, 1200, 1200,
            "anh-the-50.8x50.8mm.jpg"},
           {"gbr_visitor_vac", 31.5, 0.35 * 13.5, 2, 3, 1200, 1543, "anh-the-35x45mm.jpg"},
           {"nzl_visa_online", 32.4, 0.35 * 12.6, 2, 3, 1200, 1543, "anh-the-35x45mm.jpg"},
           {"sgp_visa_digital", 32.4, 0.35 * 12.6, 2, 3, 400, 514, "anh-the-35x45mm.jpg"},
           {"ind_evisa_square", 0.72 * 50.8, 0.35 * 0.28 * 50.8, 1, 2, 1000, 1000,
            "anh-the-50.8x50.8mm.jpg"},
           {"vnm_passport_online", 43.2, 0.35 * 16.8, 2, 2, 1200, 1800, "anh-the-40x60mm.jpg"},
           {"chn_visa_33x48", 30.5, 0.35 * 17.5, 2, 2, 0, 0, "anh-the-33x48mm.jpg"},
           {"hkg_visit_visa_40x50", 36, 0.35 * 14, 2, 2, 0, 0, "anh-the-40x50mm.jpg"},
       }) {
    // Names the failing row in every expectation below.
    SCOPED_TRACE(r.id);
    const PhotoType& t = type(r.id);
    PhotoTarget target = photoTarget(t);
    EXPECT_NEAR(target.head_mm, r.head_mm, 1e-9);
    EXPECT_NEAR(target.crown_y_mm, r.crown_y_mm, 1e-9);
    PhotoSheetLayout sheet = photoSheetLayout(t);
    EXPECT_EQ(sheet.cols, r.cols);
    EXPECT_EQ(sheet.rows, r.rows);
    // ASSERT rather than EXPECT, so back() below never reads an empty vector.
    ASSERT_EQ(sheet.positions.size(), static_cast<std::size_t>(r.cols * r.rows));
    // Centred block, row by row.
    const PhotoPoint& last = sheet.positions.back();
    // The sheet is 101.6 × 152.4 mm (4 × 6 in): the gap before the first copy equals the gap after
    // the last, so the block is centred both ways.
    EXPECT_NEAR(sheet.positions.front().x, 101.6 - (last.x + t.width_mm), 1e-9);
    EXPECT_NEAR(sheet.positions.front().y, 152.4 - (last.y + t.height_mm), 1e-9);
    // Neighbouring copies in a row sit one frame width plus 2 mm apart.
    if (r.cols > 1) EXPECT_NEAR(sheet.positions[1].x - sheet.positions[0].x, t.width_mm + 2, 1e-9);
    auto digital = photoDigitalSize(t);
    if (r.digital_w == 0) {
      EXPECT_FALSE(digital);
    } else {
      ASSERT_TRUE(digital);
      EXPECT_EQ(digital->width, r.digital_w);
      EXPECT_EQ(digital->height, r.digital_h);
    }
    EXPECT_EQ(singlePhotoFileName(t), r.single_name);
  }
  // The US crown worked out above: 5.4825 mm, within 0.005 of 5.48.
  EXPECT_NEAR(photoTarget(type("usa_visa_2x2")).crown_y_mm, 5.48, 0.005);
  EXPECT_EQ(sheetFileName(6), "to-in-10x15-6-anh.jpg");
  EXPECT_EQ(digitalFileName({400, 514}), "anh-so-400x514.jpg");
  // 35 mm at 600 dpi is 35 / 25.4 × 600 = 826.77 pixels, rounded to 827; the sheet sides give
  // exactly 1200 and 1800 at 300 dpi.
  EXPECT_EQ(pixelsAt(35, 600), 827);
  EXPECT_EQ(pixelsAt(101.6, 300), 1200);
  EXPECT_EQ(pixelsAt(152.4, 300), 1800);
}

TEST(PhotoGeometry, TargetAndSizeEdges) {
  // The midpoint of two optional bounds; with one bound missing the other is used, and with both
  // missing there is none.
  EXPECT_EQ(photoMidpoint(2, 4), 3);
  EXPECT_EQ(photoMidpoint(std::nullopt, 4), 4);
  EXPECT_EQ(photoMidpoint(2, std::nullopt), 2);
  EXPECT_EQ(photoMidpoint(std::nullopt, std::nullopt), std::nullopt);

  PhotoType t = type("schengen_icao_35x45");
  t.top_margin_min_mm = 3;
  t.top_margin_max_mm = 5;
  // Top-margin bounds of 3 and 5 mm put the crown at their midpoint, 4 mm, instead of the 35%
  // rule.
  EXPECT_EQ(photoTarget(t).crown_y_mm, 4);
  t.top_margin_min_mm = t.top_margin_max_mm = 20;  // below the room the head leaves
  // A 20 mm margin exceeds the 45 − 34 = 11 mm the head leaves, so the crown stops at 11 mm, where
  // the chin meets the bottom edge.
  EXPECT_EQ(photoTarget(t).crown_y_mm, 11);

  PhotoType digital = type("sgp_visa_digital");
  // A 600 px minimum height fixes the height, and the width follows the 35:45 frame: 600 × 35 / 45
  // = 466.7, rounded to 467.
  digital.digital->min_height_px = 600;  // taller than the width allows: width follows
  digital.digital->max_height_px.reset();
  EXPECT_EQ(photoDigitalSize(digital)->height, 600);
  EXPECT_EQ(photoDigitalSize(digital)->width, 467);
  // Here the height settles at 350 px and the width again follows the frame: 350 × 35 / 45 =
  // 272.2, rounded to 272.
  digital.digital = DigitalPhoto{300, 300, std::nullopt, 350, std::nullopt};
  EXPECT_EQ(photoDigitalSize(digital)->height, 350);
  EXPECT_EQ(photoDigitalSize(digital)->width, 272);

  PhotoType huge = t;
  huge.width_mm = huge.height_mm = 100;
  // A frame this large fits no copy on the sheet, so the layout has zero columns and no positions
  // rather than copies running off the edge.
  EXPECT_EQ(photoSheetLayout(huge).cols, 0);
  EXPECT_TRUE(photoSheetLayout(huge).positions.empty());

  // One decimal with a comma; halves round away from zero (6.25 → 6,3, −0.25 → −0,3), a value that
  // rounds to zero prints without a sign, and 30.15, stored in binary just below its decimal
  // value, rounds down to 30,1.
  EXPECT_EQ(formatMillimetres(31.75), "31,8");
  EXPECT_EQ(formatMillimetres(34), "34,0");
  EXPECT_EQ(formatMillimetres(-0.04), "0,0");
  EXPECT_EQ(formatMillimetres(-0.15), "-0,1");
  EXPECT_EQ(formatMillimetres(6.25), "6,3");
  EXPECT_EQ(formatMillimetres(-0.25), "-0,3");
  EXPECT_EQ(formatMillimetres(30.15), "30,1");
}

// Crown at (500, 100) with the chin straight below it, `length` image pixels apart.
PhotoMarks vertical(double length) {
  return {{500, 100}, {500, 100 + length}};
}

// The same pair with the chin swung `degrees` towards +x from straight below, keeping the
// crown–chin distance.
PhotoMarks tilted(double length, double degrees) {
  double a = degrees * std::numbers::pi / 180;
  return {{500, 100}, {500 + length * std::sin(a), 100 + length * std::cos(a)}};
}

using Adjust = std::function<PhotoPlacement(PhotoPlacement, const PhotoMarks&)>;

// Applies `f` to the placement `times` times in a row.
PhotoPlacement repeat(PhotoPlacement p, int times,
                      const std::function<PhotoPlacement(PhotoPlacement)>& f) {
  for (int i = 0; i < times; ++i) p = f(p);
  return p;
}

// The six geometric checks: levels of every key and the exact messages that matter.
TEST(PhotoGeometry, MeasurementTable) {
  // Copies the ICAO type with top-margin bounds of 3–5 mm, so the top-margin check gets reported.
  PhotoType margin = type("schengen_icao_35x45");
  margin.top_margin_min_mm = 3;
  margin.top_margin_max_mm = 5;
  // Drops the head's upper bound to show how a missing bound is printed.
  PhotoType only_min = type("can_trv_35x45");
  only_min.head_max_mm.reset();

  struct Case {
    const char* what;
    const PhotoType* type;
    PhotoMarks marks;
    PhotoImageSize image;
    Adjust adjust;
    // An expected key absent here must also be absent from the report, since whole maps are
    // compared.
    std::map<std::string, std::string> levels;  // key -> level; keys absent are not reported
    // Only the keys listed here have their message compared.
    std::map<std::string, std::string> messages;
  };
  // Leaves the automatic placement as it is.
  auto none = [](PhotoPlacement p, const PhotoMarks&) { return p; };
  const PhotoType& icao = type("schengen_icao_35x45");
  const PhotoType& usa = type("usa_visa_2x2");
  // Resolution follows the head's pixels per millimetre: 400 px over 34 mm is 400 / 34 × 25.4 ≈
  // 299 dpi, a warning below 300; 600 px gives ≈ 448 dpi and 100 px ≈ 75 dpi, which fails.
  for (const Case& c : std::vector<Case>{
           {"400 px for a 34 mm head: 299 dpi",
            &icao,
            vertical(400),
            {1000, 1200},
            none,
            {{"head_size", "ok"}, {"coverage", "ok"}, {"tilt", "ok"}, {"resolution", "warn"}},
            {{"head_size",
              "Chiều cao đầu (cằm → đỉnh đầu, không tính tóc) 34,0 mm; yêu cầu "
              "32,0–36,0 mm."},
             {"coverage", "Ảnh phủ kín khung."},
             {"tilt", "Đầu thẳng."},
             {"resolution",
              "Độ phân giải khi in khoảng 299 dpi — nên dùng ảnh gốc rõ nét hơn "
              "(≥ 300 dpi)."}}},
           {"600 px: sharp enough",
            &icao,
            vertical(600),
            {1000, 1400},
            none,
            {{"head_size", "ok"}, {"coverage", "ok"}, {"tilt", "ok"}, {"resolution", "ok"}},
            {{"resolution", "Độ phân giải khi in khoảng 448 dpi."}}},
           {"100 px: far too coarse",
            &icao,
            vertical(100),
            {1000, 1000},
            none,
            {{"head_size", "ok"}, {"coverage", "ok"}, {"tilt", "ok"}, {"resolution", "fail"}},
            {{"resolution",
              "Độ phân giải khi in khoảng 75 dpi — nên dùng ảnh gốc rõ nét hơn "
              "(≥ 300 dpi)."}}},
           {"head tilted 10 degrees",
            &icao,
            tilted(400, 10),
            {1000, 1200},
            none,
            {{"head_size", "ok"}, {"coverage", "ok"}, {"tilt", "warn"}, {"resolution", "warn"}},
            {{"tilt", "Ảnh đã được xoay 10° để đầu thẳng — nên chụp lại với đầu thẳng."}}},
           {"head tilted -12.4 degrees, whole degrees",
            &icao,
            tilted(400, -12.4),
            {1000, 1200},
            none,
            {{"head_size", "ok"}, {"coverage", "ok"}, {"tilt", "warn"}, {"resolution", "warn"}},
            {{"tilt", "Ảnh đã được xoay 12° để đầu thẳng — nên chụp lại với đầu thẳng."}}},
           {"head tilted 7.9 degrees is still straight",
            &icao,
            tilted(400, 7.9),
            {1000, 1200},
            none,
            {{"head_size", "ok"}, {"coverage", "ok"}, {"tilt", "ok"}, {"resolution", "warn"}},
            {}},
           {"zoomed out until a corner shows",
            &icao,
            vertical(400),
            {1000, 600},
            [](PhotoPlacement p, const PhotoMarks&m) {
              // Zoom steps of 1.02 shrink the head to 34 / 1.02³ ≈ 32,0 mm, still within bounds,
              // but on a 600 px high image the third step leaves a corner of the frame uncovered.
              return repeat(p, 3,
                            [&](PhotoPlacement q) { return zoomPlacement(q, kPhotoZoomOut, m); });
            },
            {{"head_size", "ok"}, {"coverage", "fail"}, {"tilt", "ok"}, {"resolution", "ok"}},
            {{"head_size",
              "Chiều cao đầu (cằm → đỉnh đầu, không tính tóc) 32,0 mm; yêu cầu "
              "32,0–36,0 mm."},
             {"coverage", "Ảnh không phủ kín khung — có góc bị trống. Chụp xa hơn hoặc thu nhỏ."}}},
           {"two zooms out still cover",
            &icao,
            vertical(400),
            {1000, 600},
            [](PhotoPlacement p, const PhotoMarks&m) {
              // After only two steps the image still covers the frame, so the third is the first
              // that uncovers it.
              return repeat(p, 2,
                            [&](PhotoPlacement q) { return zoomPlacement(q, kPhotoZoomOut, m); });
            },
            {{"head_size", "ok"}, {"coverage", "ok"}, {"tilt", "ok"}, {"resolution", "ok"}},
            {}},
           {"zoomed in past the head's maximum",
            &icao,
            vertical(400),
            {1000, 1200},
            [](PhotoPlacement p, const PhotoMarks&m) {
              // Five zoom-ins give 34 × 1.02⁵ ≈ 37,5 mm, above the 36 mm maximum.
              return repeat(p, 5,
                            [&](PhotoPlacement q) { return zoomPlacement(q, kPhotoZoomIn, m); });
            },
            {{"head_size", "fail"}, {"coverage", "ok"}, {"tilt", "ok"}, {"resolution", "warn"}},
            {{"head_size",
              "Chiều cao đầu (cằm → đỉnh đầu, không tính tóc) 37,5 mm; yêu cầu "
              "32,0–36,0 mm."}}},
           {"moved up until the crown touches the edge",
            &icao,
            vertical(400),
            {1000, 1200},
            [](PhotoPlacement p, const PhotoMarks&) {
              // Sixteen 0.25 mm steps raise the crown 4 mm, from 3.85 to −0.15 mm, past the top
              // edge; for this type top_margin is reported only then.
              return repeat(p, 16,
                            [](PhotoPlacement q) { return movePlacement(q, 0, -kPhotoMoveStep); });
            },
            {{"head_size", "ok"},
             {"top_margin", "warn"},
             {"coverage", "ok"},
             {"tilt", "ok"},
             {"resolution", "warn"}},
            {{"top_margin", "Đỉnh đầu quá sát mép trên — nên chừa khoảng trống phía trên."}}},
           {"US eye line estimated",
            &usa,
            {{500, 300}, {500, 700}},
            {1000, 1000},
            none,
            {{"head_size", "ok"},
             {"eye_line", "ok"},
             {"coverage", "ok"},
             {"tilt", "ok"},
             {"resolution", "ok"}},
            {{"head_size", "Chiều cao đầu (cằm → đỉnh tóc) 30,1 mm; yêu cầu 25,4–34,9 mm."},
             {"eye_line",
              "Mắt ước tính cách mép dưới 31,8 mm; yêu cầu 28,6–34,9 mm (ước tính, "
              "hãy kiểm tra bằng mắt)."}}},
           {"US eyes too low after moving down 5 mm",
            &usa,
            {{500, 300}, {500, 700}},
            {1000, 1000},
            [](PhotoPlacement p, const PhotoMarks&) { return movePlacement(p, 0, 5); },
            {{"head_size", "ok"},
             {"eye_line", "warn"},
             {"coverage", "ok"},
             {"tilt", "ok"},
             {"resolution", "ok"}},
            {{"eye_line",
              "Mắt ước tính cách mép dưới 26,8 mm; yêu cầu 28,6–34,9 mm (ước tính, "
              "hãy kiểm tra bằng mắt)."}}},
           {"top-margin bounds: within",
            &margin,
            vertical(400),
            {1000, 1200},
            none,
            {{"head_size", "ok"},
             {"top_margin", "ok"},
             {"coverage", "ok"},
             {"tilt", "ok"},
             {"resolution", "warn"}},
            {{"top_margin", "Khoảng từ mép trên đến đỉnh đầu 4,0 mm; yêu cầu 3,0–5,0 mm."}}},
           {"top-margin bounds: 1.25 mm too low",
            &margin,
            vertical(400),
            {1000, 1200},
            [](PhotoPlacement p, const PhotoMarks&) { return movePlacement(p, 0, 2.25); },
            {{"head_size", "ok"},
             {"top_margin", "fail"},
             {"coverage", "ok"},
             {"tilt", "ok"},
             {"resolution", "warn"}},
            {{"top_margin", "Khoảng từ mép trên đến đỉnh đầu 6,3 mm; yêu cầu 3,0–5,0 mm."}}},
           {"a head bound missing reads …",
            &only_min,
            vertical(400),
            {1000, 1200},
            none,
            {{"head_size", "ok"}, {"coverage", "ok"}, {"tilt", "ok"}, {"resolution", "ok"}},
            {{"head_size", "Chiều cao đầu (cằm → đỉnh tóc) 31,0 mm; yêu cầu 31,0–… mm."}}},
           {"no head bounds, no head check",
            &type("jpn_visa_45x35"),
            vertical(400),
            {1000, 1200},
            none,
            {{"coverage", "ok"}, {"tilt", "ok"}, {"resolution", "ok"}},
            {}},
           {"crown and chin on one point",
            &icao,
            {{500, 500}, {500, 500}},
            {1000, 1000},
            none,
            {{"head_size", "fail"}, {"coverage", "ok"}, {"tilt", "warn"}, {"resolution", "fail"}},
            {{"head_size",
              "Chiều cao đầu (cằm → đỉnh đầu, không tính tóc) 0,0 mm; yêu cầu "
              "32,0–36,0 mm."}}},
       }) {
    SCOPED_TRACE(c.what);
    // Each adjustment receives the marks because zoom keeps their midpoint in place.
    PhotoPlacement placement = c.adjust(autoPlacement(c.marks, *c.type), c.marks);
    std::vector<PhotoCheck> checks = measurePhoto(placement, c.marks, *c.type, c.image);
    std::vector<std::string> order;
    std::map<std::string, std::string> levels;
    for (const PhotoCheck& check : checks) {
      order.push_back(check.key);
      levels[check.key] = std::string(toText(check.level));
      if (auto it = c.messages.find(check.key); it != c.messages.end())
        EXPECT_EQ(check.message_vi, it->second);
    }
    // Equal maps mean no key is missing and none is extra.
    EXPECT_EQ(levels, c.levels);
    // Fixed order: head_size, top_margin, eye_line, coverage, tilt, resolution.
    std::vector<std::string> expected_order;
    // The expected order is the fixed order restricted to the keys this case expects.
    for (const char* key :
         {"head_size", "top_margin", "eye_line", "coverage", "tilt", "resolution"})
      if (c.levels.contains(key)) expected_order.push_back(key);
    EXPECT_EQ(order, expected_order);
  }
}

// Automatic placement lands the crown on the centre line at its height and the chin one head
// below; zoom and rotation keep the marks' midpoint in place; moves and drags shift the target.
TEST(PhotoGeometry, PlacementAndAdjustments) {
  // The marks include an upside-down head (−170°) and a pair lying almost flat, so autoPlacement
  // must rotate each to an upright crown-over-chin line.
  const PhotoType& icao = type("schengen_icao_35x45");
  for (const PhotoMarks& marks :
       {vertical(400), tilted(250, 23), tilted(380, -170), PhotoMarks{{10, 10}, {-40, 12}}}) {
    PhotoPlacement auto_placed = autoPlacement(marks, icao);
    PhotoPoint crown = toPhoto(auto_placed, marks.crown);
    PhotoPoint chin = toPhoto(auto_placed, marks.chin);
    // The crown lands at half the 35 mm width and 3.85 mm down; the chin lands one 34 mm head
    // below it.
    EXPECT_NEAR(crown.x, 17.5, 1e-9);
    EXPECT_NEAR(crown.y, 3.85, 1e-9);
    EXPECT_NEAR(chin.x, 17.5, 1e-9);
    EXPECT_NEAR(chin.y, 3.85 + 34, 1e-9);
    // toImage undoes toPhoto: the chin maps back to its image mark.
    PhotoPoint back = toImage(auto_placed, chin);
    EXPECT_NEAR(back.x, marks.chin.x, 1e-6);
    EXPECT_NEAR(back.y, marks.chin.y, 1e-6);

    // Zoom and rotation both turn about the marks' midpoint, so it stays at the same spot in the
    // frame.
    PhotoPoint middle{(marks.crown.x + marks.chin.x) / 2, (marks.crown.y + marks.chin.y) / 2};
    PhotoPoint fixed = toPhoto(auto_placed, middle);
    for (const PhotoPlacement& p : {zoomPlacement(auto_placed, kPhotoZoomIn, marks),
                                    zoomPlacement(auto_placed, kPhotoZoomOut, marks),
                                    rotatePlacement(auto_placed, kPhotoRotateStep, marks),
                                    rotatePlacement(auto_placed, -kPhotoRotateStep, marks)}) {
      PhotoPoint now = toPhoto(p, middle);
      EXPECT_NEAR(now.x, fixed.x, 1e-9);
      EXPECT_NEAR(now.y, fixed.y, 1e-9);
    }
    // One zoom-in step multiplies the scale by 1.02; one rotation step adds π/360, half a degree.
    EXPECT_NEAR(zoomPlacement(auto_placed, kPhotoZoomIn, marks).scale, auto_placed.scale * 1.02,
                1e-15);
    EXPECT_NEAR(rotatePlacement(auto_placed, kPhotoRotateStep, marks).rotation,
                auto_placed.rotation + std::numbers::pi / 360, 1e-15);
  }

  PhotoPlacement p = autoPlacement(vertical(400), icao);
  PhotoPlacement moved = movePlacement(p, -kPhotoMoveStep, kPhotoMoveStep);
  // A move step is 0.25 mm along each axis.
  EXPECT_DOUBLE_EQ(moved.target.x, p.target.x - 0.25);
  EXPECT_DOUBLE_EQ(moved.target.y, p.target.y + 0.25);
  // 280 px preview of a 35 mm frame: 8 px of pointer movement is 1 mm.
  PhotoPlacement dragged = dragPlacement(p, 8, -16, icao, 280);
  EXPECT_DOUBLE_EQ(dragged.target.x, p.target.x + 1);
  EXPECT_DOUBLE_EQ(dragged.target.y, p.target.y - 2);
  // A zero preview width leaves the target where it was instead of dividing by zero.
  PhotoPlacement unmoved = dragPlacement(p, 8, 8, icao, 0);
  EXPECT_EQ(unmoved.target.x, p.target.x);

  // Marks that are not numbers give failing checks, not undefined conversions.
  double nan = std::numeric_limits<double>::quiet_NaN();
  PhotoMarks broken{{nan, 0}, {0, nan}};
  auto checks = measurePhoto(autoPlacement(broken, icao), broken, icao, {100, 100});
  ASSERT_FALSE(checks.empty());
  // The resolution check comes last and fails for NaN marks.
  EXPECT_EQ(checks.back().key, "resolution");
  EXPECT_EQ(checks.back().level, PhotoCheckLevel::kFail);
}

}  // namespace
}  // namespace korvane::documents
