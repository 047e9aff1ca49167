// A cpp-httplib server on 127.0.0.1 with a free port, for tests of outbound requests. Routes are
// added to `server` before start(); the destructor stops it and joins its thread. `hits` counts
// every request, so a test can show that nothing was contacted.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include <httplib.h>

#include "host/allow_list.h"

namespace korvane::testing {

class LoopbackServer {
 public:
  LoopbackServer() {
    server.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
      ++hits;
      return httplib::Server::HandlerResponse::Unhandled;
    });
  }
  ~LoopbackServer() {
    server.stop();
    if (thread_.joinable()) thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  void start() {
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  int port() const { return port_; }
  std::string url(const std::string& path = "") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  host::Origin origin() const { return {"http", "127.0.0.1", port_}; }

  httplib::Server server;
  std::atomic<int> hits{0};

 private:
  int port_ = 0;
  std::thread thread_;
};

}  // namespace korvane::testing
