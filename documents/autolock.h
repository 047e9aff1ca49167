// AutoLock: the vault's inactivity timer, one pending one-shot timer at most.
//
// Arming clears the pending timer and, when the vault holds its key and the period is above
// zero, starts a new one of period x 60,000 ms that calls the expiry function on the core thread.
// A new period takes effect at the next arming: a running timer keeps its length. Until a period
// is set, the first arming asks the period source once (the stored setting); the default is 5.
//
// Ownership: holds a reference to the Executor, which must outlive it (or be stopped first).
// Threading: the core thread only, like the vault it serves.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "api/core_thread.h"

namespace korvane::documents {

inline constexpr double kDefaultAutoLockMinutes = 5;

class AutoLock {
 public:
  using PeriodSource = std::function<std::optional<double>()>;

  AutoLock(api::Executor& executor, std::function<void()> on_expiry);
  ~AutoLock();
  AutoLock(const AutoLock&) = delete;
  AutoLock& operator=(const AutoLock&) = delete;

  // Asked once, at the first arming, unless setMinutes() came first.
  void setPeriodSource(PeriodSource source) { source_ = std::move(source); }
  // Minutes of inactivity before the lock; 0 or less turns auto-lock off.
  void setMinutes(double minutes);
  double minutes() const { return minutes_; }

  // Clears any pending timer; then starts one when `key_held` and the period is above zero.
  void arm(bool key_held);
  void cancel();
  bool pending() const { return timer_.has_value(); }

 private:
  void fire(std::uint64_t arming);

  api::Executor& executor_;
  std::function<void()> on_expiry_;
  PeriodSource source_;
  double minutes_ = kDefaultAutoLockMinutes;
  bool minutes_known_ = false;
  std::optional<api::Executor::TimerId> timer_;
  std::uint64_t armings_ = 0;
};

}  // namespace korvane::documents
