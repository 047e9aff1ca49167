#include "documents/autolock.h"

#include <cmath>

namespace korvane::documents {
namespace {

// The timer length; NaN counts as off and very long periods are capped by the executor.
std::chrono::milliseconds periodOf(double minutes) {
  double ms = minutes * 60'000.0;
  constexpr double kCap = 1e12;  // ~30 years, far beyond any setting, safe to convert
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(std::fmin(ms, kCap))));
}

}  // namespace

AutoLock::AutoLock(api::Executor& executor, std::function<void()> on_expiry)
    : executor_(executor), on_expiry_(std::move(on_expiry)) {}

AutoLock::~AutoLock() {
  cancel();
}

void AutoLock::setMinutes(double minutes) {
  minutes_ = minutes;
  minutes_known_ = true;
}

void AutoLock::arm(bool key_held) {
  cancel();
  if (!minutes_known_) {
    minutes_known_ = true;
    if (source_) {
      if (std::optional<double> stored = source_()) minutes_ = *stored;
    }
  }
  if (!key_held || !(minutes_ > 0)) return;
  std::uint64_t arming = ++armings_;
  timer_ = executor_.postAfter(periodOf(minutes_), [this, arming] { fire(arming); });
}

void AutoLock::cancel() {
  if (timer_) executor_.cancel(*timer_);
  timer_.reset();
}

void AutoLock::fire(std::uint64_t arming) {
  // Only the latest arming locks: a replaced timer has been cancelled, and should one fire
  // anyway it must not lock a vault that was just used.
  if (!timer_ || arming != armings_) return;
  timer_.reset();
  on_expiry_();
}

}  // namespace korvane::documents
