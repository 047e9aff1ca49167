#include "api/events.h"

#include <algorithm>

namespace korvane::api {

int EventHub::subscribe(Sink sink) {
  std::lock_guard lock(mutex_);
  int token = next_++;
  sinks_.emplace_back(token, std::move(sink));
  return token;
}

void EventHub::unsubscribe(int token) {
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [token](const auto& s) { return s.first == token; });
}

void EventHub::publish(const Json& event) {
  std::vector<Sink> sinks;
  {
    std::lock_guard lock(mutex_);
    for (const auto& s : sinks_) sinks.push_back(s.second);
  }
  for (const auto& sink : sinks) sink(event);
}

}  // namespace korvane::api
