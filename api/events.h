// EventHub: events pushed from the core to the interface ({"event": "changes"}, ...).
//
// Subsystems publish; each transport subscribes one sink that forwards to its interface (the
// desktop web view, or the preview's Server-Sent Events clients). Thread-safe: publish may be
// called from any thread; sinks are called on the publishing thread, in subscription order, and
// must not block.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "base/json.h"

namespace korvane::api {

class EventHub {
 public:
  using Sink = std::function<void(const Json& event)>;

  int subscribe(Sink sink);
  void unsubscribe(int token);
  void publish(const Json& event);

 private:
  std::mutex mutex_;
  std::vector<std::pair<int, Sink>> sinks_;
  int next_ = 1;
};

}  // namespace korvane::api
