/*
 * Drives the photo methods end to end through a real Dispatcher, with a ManualExecutor so worker
 * jobs and their continuations run only when the test calls runAll. The fixture stores trips in a
 * temporary directory and registers the methods once per test. Helpers build a light JPEG portrait
 * with a red crown dot and a blue chin dot, then find those dots again in exported files to check
 * where the geometry put them. errorOf turns the message-only wire errors back into codes, and the
 * tests cover the dataset, evaluation, straightening, exports, adjustments, refusals and the
 * ordering between in-flight work and later calls.
 */
#include "documents/photo_rpc.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <cmath>
#include <numbers>

#include "api/dispatcher.h"
#include "base/base64.h"
#include "documents/vault_testing.h"
#include "engine/test_adapters.h"
#include "tests/temp_dir.h"

namespace korvane::documents {
namespace {

// Fixed creation time for the trips the tests store, so results do not depend on the clock.
const Instant kNow = *parseTimestamp("2026-10-08T09:30:00.000Z");

l_uint32 rgb(int r, int g, int b) {
  l_uint32 word = 0;
  composeRGBPixel(r, g, b, &word);
  return word;
}

// A light 300 × 400 portrait with a red dot at `crown` and a blue one at `chin` (8 × 8 pixels,
// aligned to the JPEG's chroma blocks so they keep their colour).
std::string portraitB64(PhotoPoint crown, PhotoPoint chin, int width = 300, int height = 400) {
  PixPtr pix(pixCreate(width, height, 32));
  pixSetAllArbitrary(pix.get(), rgb(235, 235, 235));
  // Each dot spans from 4 below to 3 above the point on both axes; crown (150, 80) colours x
  // 146–153, y 76–83.
  for (auto [at, colour] : {std::pair{crown, rgb(255, 0, 0)}, std::pair{chin, rgb(0, 0, 255)}}) {
    for (int y = int(at.y) - 4; y < int(at.y) + 4; ++y) {
      for (int x = int(at.x) - 4; x < int(at.x) + 4; ++x) pixSetPixel(pix.get(), x, y, colour);
    }
  }
  // Quality 95 keeps the dots' colours inside dotIn's thresholds after compression.
  auto jpeg = encodeJpegAt(pix.get(), 95, 0);
  EXPECT_TRUE(jpeg.ok());
  return encodeBase64({reinterpret_cast<const char*>(jpeg->data()), jpeg->size()});
}

Json point(double x, double y) {
  return Json{{"x", x}, {"y", y}};
}

// The centre of the pixels of one colour in a decoded answer's image.
PhotoPoint dotIn(const Json& file, bool want_red) {
  auto bytes = decodeBase64(file["bytes_b64"].get<std::string>());
  EXPECT_TRUE(bytes.ok());
  auto image =
      PhotoImage::decode({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
  EXPECT_TRUE(image.ok());
  double sx = 0, sy = 0;
  int count = 0;
  for (int y = 0; y < image->height(); ++y) {
    for (int x = 0; x < image->width(); ++x) {
      l_uint32 word;
      l_int32 r, g, b;
      pixGetPixel(const_cast<Pix*>(image->pixels()), x, y, &word);
      extractRGBValues(word, &r, &g, &b);
      // Loose thresholds tolerate JPEG colour drift while still rejecting the light grey
      // background.
      bool is_red = r > 170 && g < 110 && b<110, is_blue = b> 170 && r < 110 && g < 110;
      if (want_red ? !is_red : !is_blue) continue;
      sx += x + 0.5, sy += y + 0.5, ++count;
    }
  }
  EXPECT_GT(count, 0);
  return {sx / std::max(count, 1), sy / std::max(count, 1)};
}

class PhotoRpcTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the executor and dispatcher exist before the body
  // registers the methods. The dispatcher, declared last, is destroyed first, before the trips and
  // executor its handlers reference.
  PhotoRpcTest()
      : commands(host::fixedDataLocation(dir.path())),
        records(commands),
        repo(records),
        set(*engine::testing::storeOf({engine::testing::adapterWith({})}),
            rules::RuleInfo{"bundled", "test.1", {}, {}, 1}),
        trips(repo, set) {
    registerPhotoMethods(dispatcher, trips, executor);
  }

  void create(const char* destination, const char* depart) {
    Json input{{"title", std::string("Đi ") + destination},
               {"destinations", {destination}},
               {"depart_date", depart},
               {"self", {{"display_name", "An"}, {"passport_country", "VNM"}}}};
    auto trip = trips.createTrip(input, kNow);
    ASSERT_TRUE(trip.ok()) << (trip.ok() ? "" : trip.error().message);
  }
  // The whole answer of a call, after every worker and continuation it started has run.
  Json answer(const char* method, Json params = Json::object()) {
    Json out;
    dispatcher.handleJsonAsync(Json{{"id", 1}, {"method", method}, {"params", std::move(params)}},
                               [&out](Json a) { out = std::move(a); });
    executor.runAll();
    return out;
  }
  // Returns JSON null when the answer has no "result", after flagging any error.
  Json call(const char* method, Json params = Json::object()) {
    Json a = answer(method, std::move(params));
    EXPECT_FALSE(a.contains("error")) << method << ": " << a.dump();
    return a.value("result", Json());
  }
  // The code of a refusal, told apart by its message (the wire carries the message only).
  std::string errorOf(const char* method, Json params = Json::object()) {
    static const std::vector<std::pair<std::string, std::string>> kCodes = {
        {"Chưa có ảnh — hãy chọn một ảnh chân dung trước.", "photo_not_loaded"},
        {"Chưa đánh dấu đỉnh đầu và cằm trên ảnh.", "photo_not_placed"},
        {"Không có loại ảnh này trong danh sách quy cách ảnh.", "photo_type_unknown"},
        {"Không đọc được ảnh — hãy chọn một tệp ảnh JPEG, PNG hoặc WebP còn nguyên vẹn.",
         "photo_unreadable"},
        {"Loại ảnh này không có quy cách ảnh số để nộp online.", "photo_no_digital"},
        {"Ảnh này không được dùng vì đã có ảnh khác được chọn sau.", "photo_superseded"},
    };
    Json a = answer(method, std::move(params));
    EXPECT_TRUE(a.contains("error")) << method << ": " << a.dump().substr(0, 300);
    if (!a.contains("error")) return "";
    std::string message = a["error"]["message"];
    for (const auto& [text, code] : kCodes) {
      if (message == text) return code;
    }
    return message;
  }
  // Crown directly above chin, 200 px apart, so the placement starts untilted.
  Json placeUpright(const char* type_id = "schengen_icao_35x45") {
    call("photoLoad", {{"bytes_b64", portraitB64({150, 80}, {150, 280})}});
    return call("photoPlace",
                {{"type_id", type_id}, {"crown", point(150, 80)}, {"chin", point(150, 280)}});
  }

  korvane::testing::TempDir dir;
  host::HostCommands commands;
  store::RecordStore records;
  store::Repository repo;
  rules::ActiveSet set;
  trips::Trips trips;
  documents::testing::ManualExecutor executor;
  api::Dispatcher dispatcher;
};

// Counts of specs and source registry entries in the bundled dataset.
TEST_F(PhotoRpcTest, TheDatasetAndTheTypeOfTheFirstTrip) {
  Json empty = call("photoTypes");
  EXPECT_EQ(empty["specs"].size(), 18u);
  EXPECT_EQ(empty["source_registry"].size(), 34u);
  EXPECT_EQ(empty["initial_id"], "schengen_icao_35x45");  // no trip: the first type

  create("USA", "2027-03-01");
  EXPECT_EQ(call("photoTypes")["initial_id"], "usa_visa_2x2");
  // initial_id follows the first destination of the first trip in listTrips order, and the earlier
  // departure is listed first.
  create("JPN", "2027-01-10");  // departs earlier, so it is listed first
  EXPECT_EQ(call("photoTypes")["initial_id"], "jpn_visa_45x35");
}

TEST_F(PhotoRpcTest, LoadsPlacesAndEvaluates) {
  Json loaded = call("photoLoad", {{"bytes_b64", portraitB64({150, 80}, {150, 280})}});
  EXPECT_EQ(loaded["width"], 300);
  EXPECT_EQ(loaded["height"], 400);
  EXPECT_EQ(loaded["display"]["width"], 300);
  EXPECT_EQ(loaded["display"]["media_type"], "image/jpeg");
  EXPECT_TRUE(decodeBase64(loaded["display"]["bytes_b64"].get<std::string>()).ok());

  Json eval = call(
      "photoPlace",
      {{"type_id", "schengen_icao_35x45"}, {"crown", point(150, 80)}, {"chin", point(150, 280)}});
  EXPECT_EQ(eval["type_id"], "schengen_icao_35x45");
  // A 34 mm head over 200 px between the marks gives scale 34/200 = 0.17 mm per pixel, and target
  // x of 17.5 mm is half the 35 mm frame.
  EXPECT_NEAR(eval["target"]["head_mm"].get<double>(), 34, 1e-9);
  EXPECT_NEAR(eval["target"]["crown_y_mm"].get<double>(), 3.85, 1e-9);
  EXPECT_NEAR(eval["placement"]["scale"].get<double>(), 34.0 / 200, 1e-12);
  EXPECT_EQ(eval["placement"]["pivot"], point(150, 80));
  EXPECT_NEAR(eval["placement"]["target"]["x"].get<double>(), 17.5, 1e-12);
  std::vector<std::string> keys;
  for (const Json& check : eval["checks"]) keys.push_back(check["key"]);
  EXPECT_EQ(keys, (std::vector<std::string>{"head_size", "coverage", "tilt", "resolution",
                                            "background"}));
  EXPECT_EQ(eval["checks"][0]["level"], "ok");
  EXPECT_EQ(eval["checks"][1]["level"], "ok");    // coverage
  // 25.4 / 0.17 ≈ 149 pixels per inch.
  EXPECT_EQ(eval["checks"][3]["level"], "fail");  // 0.17 mm per pixel: about 149 dpi
  // The uncovered sides are white and the portrait is light grey: a bright background.
  EXPECT_GT(eval["background"]["luminance"].get<double>(), 230);
  // A 35 × 45 mm frame rendered at 10 px/mm gives 350 × 450.
  EXPECT_EQ(eval["preview"]["width"], 350);
  EXPECT_EQ(eval["preview"]["height"], 450);
  EXPECT_EQ(call("photoEvaluate"), eval);

  // A new photo starts unmarked.
  call("photoLoad", {{"bytes_b64", portraitB64({150, 80}, {150, 280})}});
  EXPECT_EQ(errorOf("photoEvaluate"), "photo_not_placed");
}

// Marks on a tilted head: the saved photo still has both dots on the centre line, crown at
// crown_y_mm and chin head_mm below, and the tilt is reported in whole degrees.
TEST_F(PhotoRpcTest, StraightensATiltedHeadInTheSavedPhoto) {
  // Crown (120, 80) and chin (180, 280) lean 60 px across 200 down: atan(60/200) ≈ 16.7°, reported
  // as 17°.
  call("photoLoad", {{"bytes_b64", portraitB64({120, 80}, {180, 280})}});
  Json eval =
      call("photoPlace",
           {{"type_id", "usa_visa_2x2"}, {"crown", point(120, 80)}, {"chin", point(180, 280)}});
  Json tilt = eval["checks"][3];
  ASSERT_EQ(tilt["key"], "tilt");
  EXPECT_EQ(tilt["level"], "warn");
  EXPECT_EQ(tilt["message_vi"], "Ảnh đã được xoay 17° để đầu thẳng — nên chụp lại với đầu thẳng.");

  Json single = call("photoExport", {{"kind", "single"}});
  EXPECT_EQ(single["file_name"], "anh-the-50.8x50.8mm.jpg");
  EXPECT_EQ(single["width"], 1200);
  EXPECT_EQ(single["height"], 1200);
  EXPECT_EQ(single["qualities"], Json::array({95}));
  // 1200 px across a 50.8 mm frame is 600/25.4 ≈ 23.6 px per mm; 25.4 mm is the frame's centre
  // line.
  double k = 600 / 25.4;
  double crown_y = eval["target"]["crown_y_mm"].get<double>();
  double head = eval["target"]["head_mm"].get<double>();
  PhotoPoint crown = dotIn(single, true), chin = dotIn(single, false);
  EXPECT_NEAR(crown.x, 25.4 * k, 1);
  EXPECT_NEAR(crown.y, crown_y * k, 1);
  EXPECT_NEAR(chin.x, 25.4 * k, 1);
  EXPECT_NEAR(chin.y, (crown_y + head) * k, 1);
}

TEST_F(PhotoRpcTest, ExportsTheThreeFiles) {
  // A type that has a digital spec, so all three kinds succeed.
  placeUpright("sgp_visa_digital");
  Json sheet = call("photoExport", {{"kind", "sheet"}});
  EXPECT_EQ(sheet["file_name"], "to-in-10x15-6-anh.jpg");
  EXPECT_EQ(sheet["width"], 1200);
  EXPECT_EQ(sheet["height"], 1800);
  Json digital = call("photoExport", {{"kind", "digital"}});
  EXPECT_EQ(digital["file_name"], "anh-so-400x514.jpg");
  EXPECT_EQ(digital["media_type"], "image/jpeg");
  EXPECT_EQ(digital["width"], 400);
  EXPECT_EQ(digital["height"], 514);
  // The digital file must fit in 60 KiB, and the quality list still starts at 95.
  EXPECT_LE(decodeBase64(digital["bytes_b64"].get<std::string>())->size(), 60u * 1024);
  EXPECT_EQ(digital["qualities"].front(), 95);

  // Re-placing on the same photo with a type that has no digital spec makes the digital export
  // refuse.
  call("photoPlace",
       {{"type_id", "schengen_icao_35x45"}, {"crown", point(150, 80)}, {"chin", point(150, 280)}});
  EXPECT_EQ(errorOf("photoExport", {{"kind", "digital"}}), "photo_no_digital");
}

// Each button moves the placement by its step, and the checks follow the new placement.
TEST_F(PhotoRpcTest, AdjustmentsMoveThePlacement) {
  Json start = placeUpright()["placement"];
  double scale = start["scale"], rotation = start["rotation"];
  double tx = start["target"]["x"], ty = start["target"]["y"];
  struct Case {
    Json params;
    double scale, rotation, dx, dy;  // expected changes; dx, dy of the target unless zooming
  };
  // The rotation step is half a degree, π/360 radians.
  const double half_degree = std::numbers::pi / 360;
  // Each case starts again from "auto", so every change is measured against the same placement.
  for (const Case& c : std::vector<Case>{
           {{{"op", "zoom_in"}}, 1.02, 0, 0, 0},
           {{{"op", "zoom_out"}}, 0.98, 0, 0, 0},
           {{{"op", "rotate_left"}}, 1, -half_degree, 0, 0},
           {{{"op", "rotate_right"}}, 1, half_degree, 0, 0},
           {{{"op", "left"}}, 1, 0, -0.25, 0},
           {{{"op", "right"}}, 1, 0, 0.25, 0},
           {{{"op", "up"}}, 1, 0, 0, -0.25},
           {{{"op", "down"}}, 1, 0, 0, 0.25},
           // 28 screen pixels over a preview shown 280 wide move a 35 mm frame by 3.5 mm.
           {{{"op", "drag"}, {"dx_px", 28}, {"dy_px", -14}, {"display_width", 280}},
            1,
            0,
            3.5,
            -1.75},
       }) {
    SCOPED_TRACE(c.params.dump());
    call("photoAdjust", {{"op", "auto"}});
    Json p = call("photoAdjust", c.params)["placement"];
    EXPECT_NEAR(p["scale"].get<double>(), scale * c.scale, 1e-12);
    EXPECT_NEAR(p["rotation"].get<double>(), rotation + c.rotation, 1e-12);
    // Zooming and rotating can also move the target, so target shifts are compared only for pure
    // moves and drags.
    if (c.scale == 1 && c.rotation == 0) {
      EXPECT_NEAR(p["target"]["x"].get<double>(), tx + c.dx, 1e-9);
      EXPECT_NEAR(p["target"]["y"].get<double>(), ty + c.dy, 1e-9);
    }
  }
  // "auto" after all those adjustments reproduces the start exactly.
  EXPECT_EQ(call("photoAdjust", {{"op", "auto"}})["placement"], start);

  // Zoomed out until the 300-pixel-wide portrait is narrower than the frame: the corners show,
  // and their white counts in the background's side bands.
  Json before = call("photoEvaluate"), eval;
  // 0.98^25 ≈ 0.60, so 300 px × 0.17 mm × 0.60 ≈ 30.8 mm, narrower than the 35 mm frame.
  for (int i = 0; i < 25; ++i) eval = call("photoAdjust", {{"op", "zoom_out"}});
  EXPECT_EQ(eval["checks"][0]["level"], "fail");  // head_size
  EXPECT_EQ(eval["checks"][1]["level"], "fail");  // coverage
  EXPECT_GT(eval["background"]["luminance"].get<double>(),
            before["background"]["luminance"].get<double>());
  EXPECT_EQ(call("photoEvaluate"), eval);
}

TEST_F(PhotoRpcTest, RefusesWhatItCannotDo) {
  std::string text = "không phải ảnh";
  Json marks{{"type_id", "usa_visa_2x2"}, {"crown", point(150, 80)}, {"chin", point(150, 280)}};
  // With no photo, every method that needs one reports photo_not_loaded before checking anything
  // else.
  EXPECT_EQ(errorOf("photoPlace", marks), "photo_not_loaded");
  EXPECT_EQ(errorOf("photoEvaluate"), "photo_not_loaded");
  EXPECT_EQ(errorOf("photoAdjust", {{"op", "zoom_in"}}), "photo_not_loaded");
  EXPECT_EQ(errorOf("photoExport", {{"kind", "single"}}), "photo_not_loaded");
  // Valid Base64 whose bytes are not an image reaches the worker and fails there.
  EXPECT_EQ(errorOf("photoLoad", {{"bytes_b64", encodeBase64(text)}}), "photo_unreadable");

  call("photoLoad", {{"bytes_b64", portraitB64({150, 80}, {150, 280})}});
  // A loaded but unplaced photo is refused by adjust and export alike.
  EXPECT_EQ(errorOf("photoAdjust", {{"op", "left"}}), "photo_not_placed");
  EXPECT_EQ(errorOf("photoExport", {{"kind", "sheet"}}), "photo_not_placed");
  Json unknown = marks;
  unknown["type_id"] = "atlantis_4x4";
  EXPECT_EQ(errorOf("photoPlace", unknown), "photo_type_unknown");
  Json eval = call("photoPlace", marks);

  // Refused files keep the photo, its marks and its placement.
  EXPECT_EQ(errorOf("photoLoad", {{"bytes_b64", encodeBase64(text)}}), "photo_unreadable");
  EXPECT_EQ(errorOf("photoLoad", {{"bytes_b64", ""}}), "photo_unreadable");
  EXPECT_EQ(call("photoEvaluate"), eval);

  // Malformed parameters name the parameter and change nothing.
  Json text_chin = marks;
  text_chin["chin"]["y"] = "280";
  struct Bad {
    const char* method;
    Json params;
    const char* names;
  };
  for (const Bad& bad : std::vector<Bad>{
           {"photoLoad", Json::object(), "\"bytes_b64\""},
           {"photoLoad", {{"bytes_b64", "@@@"}}, "\"bytes_b64\""},
           {"photoPlace", {{"crown", point(1, 1)}, {"chin", point(1, 2)}}, "\"type_id\""},
           {"photoPlace", {{"type_id", "usa_visa_2x2"}, {"chin", point(1, 2)}}, "\"crown\""},
           {"photoPlace", text_chin, "\"chin.y\""},
           {"photoAdjust", Json::object(), "\"op\""},
           {"photoAdjust", {{"op", "spin"}}, "\"op\""},
           {"photoAdjust", {{"op", "drag"}, {"dx_px", 1}, {"dy_px", 1}}, "\"display_width\""},
           {"photoAdjust",
            {{"op", "drag"}, {"dx_px", 1}, {"dy_px", 1}, {"display_width", 0}},
            "\"display_width\""},
           {"photoAdjust", {{"op", "drag"}, {"dy_px", 1}, {"display_width", 280}}, "\"dx_px\""},
           {"photoExport", {{"kind", "poster"}}, "\"kind\""},
           {"photoExport", Json::object(), "\"kind\""},
       }) {
    SCOPED_TRACE(bad.params.dump());
    Json a = answer(bad.method, bad.params);
    ASSERT_TRUE(a.contains("error"));
    EXPECT_NE(
        a["error"]["message"].get<std::string>().find("invalid params: " + std::string(bad.names)),
        std::string::npos)
        << a.dump();
  }
  // None of the refused calls changed the placement.
  EXPECT_EQ(call("photoEvaluate"), eval);

  // Marks the screen would never send still give an answer: both on one point, or far apart.
  for (auto [crown, chin] : {std::pair{point(150, 80), point(150, 80)},
                             std::pair{point(-1e300, 80), point(1e300, 1e300)}}) {
    // Same-point marks and marks at ±1e300 still render and measure, ending with the background
    // check; a zoom_out after each exercises adjust on them.
    Json odd = call("photoPlace", {{"type_id", "usa_visa_2x2"}, {"crown", crown}, {"chin", chin}});
    EXPECT_EQ(odd["checks"].back()["key"], "background");
    call("photoAdjust", {{"op", "zoom_out"}});
  }

  EXPECT_EQ(call("photoClose"), Json(nullptr));
  EXPECT_EQ(errorOf("photoEvaluate"), "photo_not_loaded");
}

// Work started before a load or a close still finishes on the photo it started with, and a
// load overtaken by a later request never installs its photo.
TEST_F(PhotoRpcTest, LaterCallsDoNotDisturbWorkInProgress) {
  placeUpright();
  Json exported, first_load;
  auto start = [this](const char* method, Json params, Json* into) {
    dispatcher.handleJsonAsync(Json{{"id", 2}, {"method", method}, {"params", std::move(params)}},
                               [into](Json a) { *into = std::move(a); });
  };
  // The export is queued but not run: `start` never calls runAll, so `exported` stays empty until
  // the close's runAll runs the queued work.
  start("photoExport", {{"kind", "single"}}, &exported);
  call("photoClose");  // the export keeps the pixels it needs
  // 827 px across 35 mm is about 23.6 px per mm, the same density as the single export above.
  EXPECT_EQ(exported["result"]["width"], 827);
  EXPECT_EQ(exported["result"]["file_name"], "anh-the-35x45mm.jpg");

  start("photoLoad", {{"bytes_b64", portraitB64({10, 10}, {20, 20}, 64, 48)}}, &first_load);
  // The close bumps the request counter before runAll finishes the queued load, so the load's
  // continuation finds itself stale.
  call("photoClose");
  ASSERT_TRUE(first_load.contains("error"));
  EXPECT_EQ(first_load["error"]["message"],
            "Ảnh này không được dùng vì đã có ảnh khác được chọn sau.");
  EXPECT_EQ(errorOf("photoEvaluate"), "photo_not_loaded");
}

}  // namespace
}  // namespace korvane::documents
