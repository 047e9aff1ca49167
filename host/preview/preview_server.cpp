#include "host/preview/preview_server.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

#include <httplib.h>

#include "host/assets.h"

namespace korvane::host {
namespace {

constexpr auto kKeepAlive = std::chrono::seconds(15);

bool sameToken(const std::string& given, const std::string& expected) {
  return given.size() == expected.size() &&
         CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

std::string cookieValue(const httplib::Request& req, const std::string& name) {
  std::string header = req.get_header_value("Cookie");
  std::size_t pos = 0;
  while (pos < header.size()) {
    std::size_t end = header.find(';', pos);
    if (end == std::string::npos) end = header.size();
    std::string part = header.substr(pos, end - pos);
    while (!part.empty() && part.front() == ' ') part.erase(0, 1);
    if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
    pos = end + 1;
  }
  return {};
}

// One Server-Sent Events subscriber: events queue here until its connection thread sends them.
struct EventQueue {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::string> pending;
  bool closed = false;
};

}  // namespace

struct PreviewServer::Impl {
  api::Dispatcher& dispatcher;
  api::CoreThread& core;
  api::EventHub& events;
  std::string token;
  httplib::Server server;
  int port = 0;
  std::mutex queues_mutex;
  std::vector<std::shared_ptr<EventQueue>> queues;
  int subscription = 0;

  Impl(api::Dispatcher& d, api::CoreThread& c, api::EventHub& e, std::string t)
      : dispatcher(d), core(c), events(e), token(std::move(t)) {}

  std::string cookieName() const { return "korvane_token_" + std::to_string(port); }

  bool authorised(const httplib::Request& req) const {
    if (req.get_header_value("Host") != "127.0.0.1:" + std::to_string(port)) return false;
    if (sameToken(req.get_header_value("X-Korvane-Token"), token)) return true;
    if (sameToken(req.get_param_value("t"), token)) return true;
    return sameToken(cookieValue(req, cookieName()), token);
  }

  void broadcast(const Json& event) {
    std::string frame = "data: " + dumpJson(event) + "\n\n";
    std::lock_guard lock(queues_mutex);
    for (auto& q : queues) {
      std::lock_guard qlock(q->mutex);
      q->pending.push_back(frame);
      q->wake.notify_one();
    }
  }

  void closeQueues() {
    std::lock_guard lock(queues_mutex);
    for (auto& q : queues) {
      std::lock_guard qlock(q->mutex);
      q->closed = true;
      q->wake.notify_one();
    }
  }

  void routes();
  void serveEvents(httplib::Response& res);
};

void PreviewServer::Impl::routes() {
  server.set_payload_max_length(api::kMaxRequestBytes);
  // Small answers must leave at once, not wait for the peer's delayed acknowledgement.
  server.set_tcp_nodelay(true);
  server.new_task_queue = [] { return new httplib::ThreadPool(16); };
  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (authorised(req)) return httplib::Server::HandlerResponse::Unhandled;
    res.status = 403;
    res.set_content("forbidden", "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  });
  server.Post("/rpc", [this](const httplib::Request& req, httplib::Response& res) {
    // The call runs on the core thread; an asynchronous method answers later, from whichever
    // thread finishes it, while this connection's thread waits.
    auto answer = std::make_shared<std::promise<std::string>>();
    std::future<std::string> ready = answer->get_future();
    core.post([this, &req, answer] {
      dispatcher.handleAsync(req.body,
                             [answer](std::string text) { answer->set_value(std::move(text)); });
    });
    res.set_header("Cache-Control", "no-store");
    try {
      res.set_content(ready.get(), "application/json");
    } catch (const std::future_error&) {
      // The core stopped before answering (the server is shutting down).
      res.status = 503;
      res.set_content("stopping", "text/plain; charset=utf-8");
    }
  });
  server.Get("/events", [this](const httplib::Request&, httplib::Response& res) { serveEvents(res); });
  server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    AssetResponse asset = serveAsset(req.path);
    res.status = asset.status;
    res.set_header("Content-Security-Policy", contentSecurityPolicy());
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "no-cache");
    if (asset.status == 200 && sameToken(req.get_param_value("t"), token))
      res.set_header("Set-Cookie", cookieName() + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
    res.set_content(std::move(asset.body), asset.mime);
  });
}

void PreviewServer::Impl::serveEvents(httplib::Response& res) {
  auto queue = std::make_shared<EventQueue>();
  {
    std::lock_guard lock(queues_mutex);
    queues.push_back(queue);
  }
  res.set_header("Cache-Control", "no-store");
  res.set_chunked_content_provider(
      "text/event-stream",
      [queue](std::size_t, httplib::DataSink& sink) {
        std::unique_lock lock(queue->mutex);
        if (!queue->wake.wait_for(lock, kKeepAlive, [&] { return queue->closed || !queue->pending.empty(); })) {
          static const std::string ping = ": keep-alive\n\n";
          return sink.write(ping.data(), ping.size());
        }
        if (queue->closed) return false;
        while (!queue->pending.empty()) {
          std::string frame = std::move(queue->pending.front());
          queue->pending.pop_front();
          if (!sink.write(frame.data(), frame.size())) return false;
        }
        return true;
      },
      [this, queue](bool) {
        std::lock_guard lock(queues_mutex);
        std::erase(queues, queue);
      });
}

PreviewServer::PreviewServer(api::Dispatcher& dispatcher, api::CoreThread& core,
                             api::EventHub& events, std::string token)
    : impl_(std::make_unique<Impl>(dispatcher, core, events, std::move(token))) {
  impl_->routes();
  impl_->subscription = events.subscribe([impl = impl_.get()](const Json& e) { impl->broadcast(e); });
}

PreviewServer::~PreviewServer() {
  impl_->events.unsubscribe(impl_->subscription);
  stop();
}

Result<int> PreviewServer::bind(int port) {
  int bound = port == 0 ? impl_->server.bind_to_any_port("127.0.0.1")
                        : (impl_->server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) return makeError("bind", "cannot listen on 127.0.0.1:" + std::to_string(port));
  impl_->port = bound;
  return bound;
}

void PreviewServer::run() { impl_->server.listen_after_bind(); }

void PreviewServer::stop() {
  impl_->closeQueues();
  impl_->server.stop();
}

std::string PreviewServer::address() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?t=" + impl_->token;
}

Result<std::string> makeToken() {
  unsigned char raw[32];
  if (RAND_bytes(raw, sizeof raw) != 1) return makeError("random", "no secure random source");
  static const char* hex = "0123456789abcdef";
  std::string token;
  for (unsigned char b : raw) {
    token += hex[b >> 4];
    token += hex[b & 15];
  }
  return token;
}

}  // namespace korvane::host
