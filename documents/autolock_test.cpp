// The inactivity timer on a manual clock: no sleeping, exact periods.
#include "documents/autolock.h"

#include <gtest/gtest.h>

#include "documents/vault_testing.h"

namespace korvane::documents {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

struct Fixture {
  testing::ManualExecutor clock;
  int locks = 0;
  AutoLock autolock{clock, [this] { ++locks; }};
};

TEST(AutoLock, LocksOncePeriodAfterTheLastArming) {
  Fixture f;
  f.autolock.setMinutes(1);
  f.autolock.arm(true);
  f.clock.advance(seconds(50));
  f.autolock.arm(true);  // activity restarts the period
  f.clock.advance(seconds(59));
  EXPECT_EQ(f.locks, 0);
  f.clock.advance(seconds(1));
  EXPECT_EQ(f.locks, 1);
  EXPECT_FALSE(f.autolock.pending());
  f.clock.advance(minutes(10));
  EXPECT_EQ(f.locks, 1);
}

TEST(AutoLock, ZeroOrLessOrNoKeyNeverLocks) {
  for (double period : {0.0, -3.0}) {
    Fixture f;
    f.autolock.setMinutes(period);
    f.autolock.arm(true);
    f.clock.advance(minutes(24 * 60 * 365));
    EXPECT_EQ(f.locks, 0) << period;
    EXPECT_EQ(f.clock.pendingTimers(), 0u);
  }
  Fixture locked;
  locked.autolock.setMinutes(1);
  locked.autolock.arm(false);
  locked.clock.advance(minutes(5));
  EXPECT_EQ(locked.locks, 0);
}

TEST(AutoLock, ANewPeriodWaitsForTheNextArming) {
  Fixture f;
  f.autolock.setMinutes(1);
  f.autolock.arm(true);
  f.autolock.setMinutes(0);  // the running timer keeps its length
  f.clock.advance(seconds(60));
  EXPECT_EQ(f.locks, 1);
  f.autolock.arm(true);
  f.clock.advance(minutes(60));
  EXPECT_EQ(f.locks, 1);
  f.autolock.setMinutes(0.5);
  f.autolock.arm(true);
  f.clock.advance(milliseconds(29'999));
  EXPECT_EQ(f.locks, 1);
  f.clock.advance(milliseconds(1));
  EXPECT_EQ(f.locks, 2);
}

TEST(AutoLock, CancelAndReArmingLeaveOneTimer) {
  Fixture f;
  f.autolock.setMinutes(5);
  for (int i = 0; i < 100; ++i) f.autolock.arm(true);
  EXPECT_EQ(f.clock.pendingTimers(), 1u);
  f.autolock.cancel();
  f.clock.advance(minutes(10));
  EXPECT_EQ(f.locks, 0);
}

TEST(AutoLock, TheStoredPeriodIsReadOnceAtTheFirstArmingUnlessSetBefore) {
  Fixture f;
  int reads = 0;
  f.autolock.setPeriodSource([&]() -> std::optional<double> {
    ++reads;
    return 2.0;
  });
  EXPECT_EQ(f.autolock.minutes(), 5);
  f.autolock.arm(true);
  f.autolock.arm(true);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(f.autolock.minutes(), 2);
  f.clock.advance(minutes(2));
  EXPECT_EQ(f.locks, 1);

  Fixture g;
  g.autolock.setPeriodSource([&]() -> std::optional<double> {
    ++reads;
    return 2.0;
  });
  g.autolock.setMinutes(3);
  g.autolock.arm(true);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(g.autolock.minutes(), 3);
}

}  // namespace
}  // namespace korvane::documents
