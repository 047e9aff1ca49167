// PackUpdater: the data-pack server side of the updates screen: is there newer rule data, and
// fetching and installing it.
//
// The server keeps `latest.json` ({data_version, url, ...}) under the data-pack base (the update
// server's address + "/packs"); `url` is the pack's path relative to that base. Requests go
// through the HttpClient (allow-list, 20 s until the response starts, size cap) on a worker
// thread; comparing with the active data and installing happen back on the core thread.
//
// check() always answers a result: {available, latest} or {available false, error_vi}.
// download() answers installPack's {ok, message_vi}; a failed request or a body that is not JSON
// is an Error whose message (Vietnamese) the screen shows; nothing is installed then.
//
// Threading: check() and download() run on the core thread. The client, the executor and the
// PackContext must outlive the updater; the executor must be stopped before it goes away.
#pragma once

#include <functional>
#include <string>

#include "api/core_thread.h"
#include "base/json.h"
#include "base/result.h"
#include "host/http_client.h"
#include "rules/packs.h"

namespace korvane::api {
class Dispatcher;
}

namespace korvane::rules {

class PackUpdater {
 public:
  using Reply = std::function<void(Result<Json>)>;

  PackUpdater(const host::HttpClient& http, api::Executor& executor, const PackContext& context,
              std::string base = host::packBaseUrl())
      : http_(http), executor_(executor), context_(context), base_(std::move(base)) {}

  void check(Reply reply);
  void download(const Json& manifest, Reply reply);

 private:
  const host::HttpClient& http_;
  api::Executor& executor_;
  const PackContext& context_;
  std::string base_;
};

// "Không kiểm tra được cập nhật dữ liệu (<message or "lỗi mạng">). Dữ liệu hiện có vẫn dùng được
// offline."
std::string packCheckErrorVi(const std::string& message);

// Registers checkPackUpdate {} and downloadPack {manifest}.
void registerPackUpdateMethods(api::Dispatcher& dispatcher, PackUpdater& updater);

}  // namespace korvane::rules
