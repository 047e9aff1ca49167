// CoreThread: the one thread on which all RPC calls into the core run, in arrival order.
//
// Transports (desktop bridge, preview server) post each call here, so handlers see strictly
// sequential calls without taking locks. Core objects that wait (the vault's auto-lock) or work
// long (key derivation) do so through the Executor interface: timers fire on the core thread,
// and offloaded work runs on a worker thread and then continues on the core thread, so state is
// only ever touched there while other calls go on.
//
// post(), postAfter(), cancel() and offload() are thread-safe and never block on a task; call()
// posts and waits for the answer. stop() (also run by the destructor) first waits for the
// workers, then runs what is queued (continuations included), drops pending timers and joins.
// After stop() nothing runs any more: later posts, timers and offloads are dropped.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace korvane::api {

// What long-lived core objects need of the core thread; tests substitute a manual one.
class Executor {
 public:
  using Task = std::function<void()>;
  using TimerId = std::uint64_t;

  virtual ~Executor() = default;
  // Runs `task` on the core thread after what is already queued.
  virtual void post(Task task) = 0;
  // Runs `task` on the core thread once `delay` has passed, unless cancelled first.
  virtual TimerId postAfter(std::chrono::milliseconds delay, Task task) = 0;
  // Cancels a timer that has not fired; unknown or fired ids are ignored.
  virtual void cancel(TimerId id) = 0;
  // Runs `work` on a worker thread, then `then` on the core thread.
  virtual void offload(Task work, Task then) = 0;
};

class CoreThread final : public Executor {
 public:
  CoreThread();
  ~CoreThread() override;
  CoreThread(const CoreThread&) = delete;
  CoreThread& operator=(const CoreThread&) = delete;

  void post(Task task) override;
  TimerId postAfter(std::chrono::milliseconds delay, Task task) override;
  void cancel(TimerId id) override;
  void offload(Task work, Task then) override;
  void stop();

  template <class F>
  auto call(F&& f) -> decltype(f()) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    decltype(f()) out{};
    post([&] {
      out = f();
      std::lock_guard lock(m);
      done = true;
      cv.notify_one();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
    return out;
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Timer {
    Clock::time_point due;
    Task task;
  };

  void loop();
  // Moves the earliest due timer into `task`; false when none is due (lock held).
  bool takeDueTimer(Task& task);
  void reapWorkers();  // joins finished workers (workers_mutex_ held)

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  std::map<TimerId, Timer> timers_;
  TimerId next_timer_ = 1;
  bool stopping_ = false;
  bool loop_done_ = false;  // the loop has returned: posts are dropped

  std::mutex workers_mutex_;
  std::map<std::uint64_t, std::thread> workers_;
  std::vector<std::uint64_t> finished_;
  std::uint64_t next_worker_ = 1;
  bool workers_closed_ = false;

  std::thread thread_;
};

}  // namespace korvane::api
