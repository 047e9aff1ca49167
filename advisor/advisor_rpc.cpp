#include "advisor/advisor_rpc.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "advisor/ollama.h"
#include "api/dispatcher.h"

namespace korvane::advisor {

void registerAdvisorMethods(api::Dispatcher& dispatcher, const host::HttpClient& http,
                            api::Executor& executor) {
  dispatcher.addAsync("testOllama", [&http, &executor](const Json& params,
                                                       api::Dispatcher::Reply reply) {
    auto url = requireString(params, "url");
    if (!url) return reply(url.error());
    auto names = std::make_shared<std::optional<std::vector<std::string>>>();
    auto work = [&http, names, address = *url] { *names = testOllama(http, address); };
    auto then = [names, reply = std::move(reply)] {
      reply(*names ? Json(**names) : Json(nullptr));
    };
    executor.offload(std::move(work), std::move(then));
  });
}

}  // namespace korvane::advisor
