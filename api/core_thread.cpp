#include "api/core_thread.h"

#include <algorithm>

namespace korvane::api {
namespace {

// Far enough for any timer the core sets, near enough that a time point cannot overflow.
constexpr std::chrono::milliseconds kLongestDelay = std::chrono::hours(24 * 366);

}  // namespace

CoreThread::CoreThread() : thread_([this] { loop(); }) {}

CoreThread::~CoreThread() {
  stop();
}

void CoreThread::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (loop_done_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

Executor::TimerId CoreThread::postAfter(std::chrono::milliseconds delay, Task task) {
  delay = std::clamp(delay, std::chrono::milliseconds(0), kLongestDelay);
  TimerId id = 0;
  {
    std::lock_guard lock(mutex_);
    id = next_timer_++;
    if (stopping_) return id;
    timers_.emplace(id, Timer{Clock::now() + delay, std::move(task)});
  }
  wake_.notify_one();
  return id;
}

void CoreThread::cancel(TimerId id) {
  std::lock_guard lock(mutex_);
  timers_.erase(id);
}

void CoreThread::offload(Task work, Task then) {
  std::lock_guard lock(workers_mutex_);
  if (workers_closed_) return;
  reapWorkers();
  std::uint64_t id = next_worker_++;
  workers_.emplace(id, std::thread([this, id, work = std::move(work), then = std::move(then)] {
                     work();
                     post(then);
                     std::lock_guard done(workers_mutex_);
                     finished_.push_back(id);
                   }));
}

void CoreThread::reapWorkers() {
  for (std::uint64_t id : finished_) {
    auto it = workers_.find(id);
    if (it == workers_.end()) continue;
    it->second.join();  // it has already left its last critical section
    workers_.erase(it);
  }
  finished_.clear();
}

void CoreThread::stop() {
  std::map<std::uint64_t, std::thread> running;
  {
    std::lock_guard lock(workers_mutex_);
    workers_closed_ = true;
    running.swap(workers_);
    finished_.clear();
  }
  // Their continuations are posted while the loop still runs, so they are not lost.
  for (auto& [id, worker] : running) worker.join();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    timers_.clear();
  }
  wake_.notify_one();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool CoreThread::takeDueTimer(Task& task) {
  auto due = std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
    return a.second.due < b.second.due;
  });
  if (due == timers_.end() || due->second.due > Clock::now()) return false;
  task = std::move(due->second.task);
  timers_.erase(due);
  return true;
}

void CoreThread::loop() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      for (;;) {
        if (!tasks_.empty()) {
          task = std::move(tasks_.front());
          tasks_.pop_front();
          break;
        }
        if (stopping_) {
          loop_done_ = true;
          return;
        }
        if (takeDueTimer(task)) break;
        if (timers_.empty()) {
          wake_.wait(lock);
        } else {
          auto next = std::min_element(
              timers_.begin(), timers_.end(),
              [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
          wake_.wait_until(lock, next->second.due);
        }
      }
    }
    task();
  }
}

}  // namespace korvane::api
