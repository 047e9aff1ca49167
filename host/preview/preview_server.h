// PreviewServer: the interface and the RPC dispatcher over HTTP on 127.0.0.1.
//
// Serves the embedded interface, POST /rpc (header X-Korvane-Token) and GET /events?t=TOKEN
// (Server-Sent Events). Every request must carry the token (header, `t` query member, or the
// cookie set when the index page is opened with it) and a Host header naming 127.0.0.1 and the
// bound port; anything else is 403, which shuts out other sites and DNS rebinding. RPC calls run
// on the given CoreThread, one at a time.
//
// Threading: bind() then run() (blocking) on one thread; stop() from any thread. The dispatcher,
// core thread and event hub must outlive the server.
#pragma once

#include <memory>
#include <string>

#include "api/core_thread.h"
#include "api/dispatcher.h"
#include "api/events.h"
#include "base/result.h"

namespace korvane::host {

class PreviewServer {
 public:
  PreviewServer(api::Dispatcher& dispatcher, api::CoreThread& core, api::EventHub& events,
                std::string token);
  ~PreviewServer();

  // Binds 127.0.0.1:port (0 = any free port) and returns the bound port.
  Result<int> bind(int port);
  void run();
  void stop();

  // "http://127.0.0.1:PORT/?t=TOKEN"
  std::string address() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// 32 random bytes as hex, from the system's secure random source.
Result<std::string> makeToken();

}  // namespace korvane::host
