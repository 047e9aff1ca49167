#include "documents/image_prep.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include "documents/ocr_testing.h"

namespace korvane::documents {
namespace {

TEST(ImagePrep, FittedSizeReducesOnlyPastTheLongerSideLimit) {
  struct Case {
    OcrSize in, want;
  };
  for (const Case& c : {
           Case{{4000, 3000}, {2400, 1800}}, Case{{3000, 4000}, {1800, 2400}},
           Case{{1200, 800}, {1200, 800}}, Case{{2400, 2400}, {2400, 2400}},
           Case{{4801, 1001}, {2400, 500}},  // 500.4 rounds down
           Case{{9000, 1}, {2400, 1}},       // never below one pixel
       }) {
    OcrSize got = fittedSize(c.in);
    EXPECT_EQ(got, c.want) << c.in.width << "x" << c.in.height << " -> " << got.width << "x"
                           << got.height;
  }
}

TEST(ImagePrep, FitForOcrScalesTheLargePhotoAndKeepsTheSmallOne) {
  PixPtr large(pixCreate(4000, 3000, 32));
  PixPtr fitted = fitForOcr(large.get());
  ASSERT_TRUE(fitted);
  EXPECT_EQ(pixGetWidth(fitted.get()), 2400);
  EXPECT_EQ(pixGetHeight(fitted.get()), 1800);

  PixPtr small(pixCreate(1200, 800, 32));
  PixPtr kept = fitForOcr(small.get());
  EXPECT_EQ(pixGetWidth(kept.get()), 1200);
  EXPECT_EQ(pixGetHeight(kept.get()), 800);
}

TEST(ImagePrep, MrzStripIsTheBottomRowsInStretchedGrey) {
  // 4 × 4: round(0.32 × 4) = 1 row, the last one. The rows above are mid-grey so that taking
  // the wrong row shows.
  PixPtr pix(pixCreate(4, 4, 32));
  pixSetAllArbitrary(pix.get(), 0x80808000);
  const l_uint32 bottom[4] = {0xffffff00, 0x00000000, 0xff000000, 0x00ff0000};
  for (int x = 0; x < 4; ++x) pixSetPixel(pix.get(), x, 3, bottom[x]);

  PixPtr strip = mrzStrip(pix.get());
  ASSERT_TRUE(strip);
  ASSERT_EQ(pixGetWidth(strip.get()), 4);
  ASSERT_EQ(pixGetHeight(strip.get()), 1);
  ASSERT_EQ(pixGetDepth(strip.get()), 8);
  // white 1 → 1.3 clamped; black −0.3 clamped; red 0.2126 → 0.04016 × 255; green 0.7152 →
  // 0.84432 × 255.
  const l_uint32 want[4] = {255, 0, 10, 215};
  for (int x = 0; x < 4; ++x) {
    l_uint32 value = 0;
    pixGetPixel(strip.get(), x, 0, &value);
    EXPECT_EQ(value, want[x]) << "x=" << x;
  }

  // A 1-pixel-high image has no strip (round(0.32) = 0) rather than a zero-height image.
  PixPtr line(pixCreate(10, 1, 32));
  EXPECT_FALSE(mrzStrip(line.get()));
  // 10 rows → the bottom 3.
  PixPtr ten(pixCreate(5, 10, 32));
  EXPECT_EQ(pixGetHeight(mrzStrip(ten.get()).get()), 3);
}

TEST(ImagePrep, DecodeTurnsAnExifRotatedPhotoUpright) {
  auto upright = decodeOcrImage(testing::ocrFixture("passport-td3.jpg"));
  auto turned = decodeOcrImage(testing::ocrFixture("passport-td3-exif6.jpg"));
  ASSERT_TRUE(upright && turned);
  EXPECT_EQ(pixGetWidth(turned->get()), 1000);
  EXPECT_EQ(pixGetHeight(turned->get()), 700);
  // Same picture: the mean difference stays at JPEG noise level, far below a turned page's.
  l_float32 diff = 0;
  PixPtr a(pixConvertTo8(upright->get(), 0));
  PixPtr b(pixConvertTo8(turned->get(), 0));
  PixPtr delta(pixAbsDifference(a.get(), b.get()));
  ASSERT_TRUE(delta);
  ASSERT_EQ(pixGetAverageMasked(delta.get(), nullptr, 0, 0, 1, L_MEAN_ABSVAL, &diff), 0);
  EXPECT_LT(diff, 3.0f);
}

}  // namespace
}  // namespace korvane::documents
