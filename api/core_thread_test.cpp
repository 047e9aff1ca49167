// Timers and offloaded work of the core thread: everything they continue with runs on it.
#include "api/core_thread.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace korvane::api {
namespace {

using std::chrono::milliseconds;

TEST(CoreThread, TimersFireOnTheCoreThreadInDueOrderUnlessCancelled) {
  CoreThread core;
  std::thread::id core_id = core.call([] { return std::this_thread::get_id(); });
  std::vector<int> fired;
  std::promise<void> last;
  core.postAfter(milliseconds(30), [&] {
    EXPECT_EQ(std::this_thread::get_id(), core_id);
    fired.push_back(2);
    last.set_value();
  });
  auto cancelled = core.postAfter(milliseconds(10), [&] { fired.push_back(99); });
  core.postAfter(milliseconds(1), [&] { fired.push_back(1); });
  core.cancel(cancelled);
  last.get_future().wait();
  EXPECT_EQ(core.call([&] { return fired; }), (std::vector<int>{1, 2}));
}

TEST(CoreThread, OffloadedWorkContinuesOnTheCoreThread) {
  CoreThread core;
  std::thread::id core_id = core.call([] { return std::this_thread::get_id(); });
  std::promise<std::pair<std::thread::id, std::thread::id>> ids;
  auto worker_id = std::make_shared<std::thread::id>();
  core.offload([worker_id] { *worker_id = std::this_thread::get_id(); },
               [&, worker_id] {
                 ids.set_value({*worker_id, std::this_thread::get_id()});
               });
  auto [worker, continuation] = ids.get_future().get();
  EXPECT_NE(worker, core_id);
  EXPECT_EQ(continuation, core_id);
}

TEST(CoreThread, StopWaitsForWorkersRunsTheirContinuationsAndDropsTimers) {
  bool continued = false, timer_fired = false;
  {
    CoreThread core;
    core.postAfter(milliseconds(60'000), [&] { timer_fired = true; });
    core.offload([] { std::this_thread::sleep_for(milliseconds(20)); }, [&] { continued = true; });
    core.stop();
    core.post([&] { timer_fired = true; });  // after stop: dropped
  }
  EXPECT_TRUE(continued);
  EXPECT_FALSE(timer_fired);
}

}  // namespace
}  // namespace korvane::api
