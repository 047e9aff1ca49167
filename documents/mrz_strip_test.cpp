#include "documents/mrz_strip.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <cmath>
#include <numbers>

namespace korvane::documents {
namespace {

// Two lines of 44 dark 14 × 24 marks on white, turned by `degrees`.
PixPtr syntheticStrip(double degrees) {
  PixPtr strip(pixCreate(1000, 240, 8));
  pixSetAll(strip.get());
  for (int line = 0; line < 2; ++line) {
    for (int i = 0; i < 44; ++i) {
      BOX* box = boxCreate(40 + i * 21, 80 + line * 50, 14, 24);
      pixClearInRect(strip.get(), box);
      boxDestroy(&box);
    }
  }
  return PixPtr(pixRotate(strip.get(), float(degrees * std::numbers::pi / 180), L_ROTATE_AREA_MAP,
                          L_BRING_IN_WHITE, 0, 0));
}

TEST(MrzStrip, TakesOutTheSkewAndScalesToTheReadingHeight) {
  for (double degrees : {-3.0, 0.0, 2.5}) {
    SCOPED_TRACE(degrees);
    PixPtr strip = syntheticStrip(degrees);
    PreparedMrzStrip prepared = prepareMrzStrip(strip.get());
    ASSERT_TRUE(prepared.image);
    EXPECT_NEAR(prepared.skew_degrees, -degrees, 0.3);
    EXPECT_NEAR(prepared.character_height, 24, 2);
    // 18 pixels high, 1.4 times as wide, 20 white pixels around.
    const double scale = 18.0 / prepared.character_height;
    EXPECT_NEAR(pixGetHeight(prepared.image.get()), 240 * scale + 40, 2);
    EXPECT_NEAR(pixGetWidth(prepared.image.get()), 1000 * scale * 1.4 + 40, 2);
    EXPECT_EQ(pixGetDepth(prepared.image.get()), 8);
  }
}

TEST(MrzStrip, NothingLikeCharactersGivesNoImage) {
  PixPtr blank(pixCreate(1000, 240, 8));
  pixSetAll(blank.get());
  EXPECT_FALSE(prepareMrzStrip(blank.get()).image);
  PixPtr tiny(pixCreate(4, 4, 8));
  EXPECT_FALSE(prepareMrzStrip(tiny.get()).image);
  EXPECT_FALSE(prepareMrzStrip(nullptr).image);
}

}  // namespace
}  // namespace korvane::documents
