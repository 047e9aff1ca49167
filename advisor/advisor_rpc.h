// The advisor's operations as RPC methods.
//
//   testOllama {url} -> [model names] | null   (answers later; null when the local model
//                                                service cannot be reached at that address)
//
// The request runs on a worker of `executor` and the answer is given on the core thread. The
// HTTP client and the executor must outlive the dispatcher's use of these methods.
#pragma once

#include "api/core_thread.h"
#include "host/http_client.h"

namespace korvane::api {
class Dispatcher;
}

namespace korvane::advisor {

void registerAdvisorMethods(api::Dispatcher& dispatcher, const host::HttpClient& http,
                            api::Executor& executor);

}  // namespace korvane::advisor
