// CoreThread: the one thread on which all RPC calls into the core run, in arrival order.
//
// Transports (desktop bridge, preview server) post each call here, so handlers see strictly
// sequential calls without taking locks. post() is thread-safe and never blocks on the task;
// call() posts and waits for the answer. The destructor runs what is queued, then joins.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace korvane::api {

class CoreThread {
 public:
  CoreThread();
  ~CoreThread();
  CoreThread(const CoreThread&) = delete;
  CoreThread& operator=(const CoreThread&) = delete;

  void post(std::function<void()> task);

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
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace korvane::api
