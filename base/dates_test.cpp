// Core-only date behaviour; the rules shared with the interface are in date_money_cases_test.cpp.
#include "base/dates.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(Timestamps, ReadWhatThePlatformClockWrites) {
  auto stamp = parseTimestamp("2026-10-08T09:15:00.000Z");
  ASSERT_TRUE(stamp.ok());
  EXPECT_EQ(stamp->time_since_epoch().count(), 1791417600000 + 9 * 3600000 + 15 * 60000);
  EXPECT_EQ(timestampOf(*stamp), "2026-10-08T09:15:00.000Z");
  auto whole_seconds = parseTimestamp("2026-10-08T09:15:00Z");
  ASSERT_TRUE(whole_seconds.ok());
  EXPECT_EQ(*whole_seconds, *stamp);
  auto fine = parseTimestamp("1999-12-31T23:59:59.9999Z");
  ASSERT_TRUE(fine.ok());
  EXPECT_EQ(timestampOf(*fine), "1999-12-31T23:59:59.999Z");
}

// Adapter data may carry a zone offset or omit the seconds; both name one instant.
TEST(Timestamps, OffsetsAndShortClocksNameTheSameInstant) {
  const Instant utc = *parseTimestamp("2026-10-08T02:15:00.000Z");
  for (const char* text : {"2026-10-08T09:15:00+07:00", "2026-10-08T09:15+07:00",
                           "2026-10-07T21:15:00.000-05:00", "2026-10-08T02:15Z"}) {
    auto stamp = parseTimestamp(text);
    ASSERT_TRUE(stamp.ok()) << text;
    EXPECT_EQ(*stamp, utc) << text;
  }
}

TEST(Timestamps, RefuseWhatIsNoTimeStamp) {
  for (const char* text :
       {"", "2026-10-08", "2026-10-08T09:15:00", "2026-10-08T09:15:00+7:00",
        "2026-10-08T09:15:00+24:00", "2026-10-08T09:15:0Z", "2026-10-08T09:15:00+07",
        "2026-10-08 09:15:00Z", "2026-10-08T24:00:00Z", "2026-10-08T09:60:00Z",
        "2026-02-30T09:15:00Z", "2026-10-08T09:15:00.Z", "2026-10-08T9:15:00.000Z"}) {
    EXPECT_FALSE(parseTimestamp(text).ok()) << text;
  }
}

TEST(Dates, TodayIsTheUtcDateOfNow) {
  Instant now = nowInstant();
  EXPECT_EQ(todayIso(now), isoOf(now));
  EXPECT_EQ(todayIso().size(), 10u);
}

TEST(Dates, FarReachingStepsAreRefusedNotWrapped) {
  EXPECT_FALSE(addDays("2026-10-08", 1'000'000'000'000).ok());
  EXPECT_FALSE(addDays("2026-10-08", -1'000'000'000'000).ok());
  EXPECT_FALSE(businessDaysBefore("2026-10-08", 1'000'000'000'000).ok());
  auto early = addDays("0000-01-01", -1);
  EXPECT_FALSE(early.ok());
}

}  // namespace
}  // namespace korvane
