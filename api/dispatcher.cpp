#include "api/dispatcher.h"

#include <exception>

namespace korvane::api {

Json errorAnswer(const Json& id, std::string_view message) {
  Json answer = Json::object();
  answer["id"] = id;
  answer["error"] = Json{{"message", std::string(message)}};
  return answer;
}

Json resultAnswer(const Json& id, Json result) {
  Json answer = Json::object();
  answer["id"] = id;
  answer["result"] = std::move(result);
  return answer;
}

void Dispatcher::add(std::string method, Handler handler) {
  handlers_[std::move(method)] = std::move(handler);
}

bool Dispatcher::has(std::string_view method) const { return handlers_.find(method) != handlers_.end(); }

Json Dispatcher::handleJson(const Json& request) noexcept {
  Json id = nullptr;
  try {
    if (!request.is_object()) return errorAnswer(id, "request must be a JSON object");
    if (auto it = request.find("id"); it != request.end() && (it->is_number() || it->is_string()))
      id = *it;
    auto m = request.find("method");
    if (m == request.end() || !m->is_string()) return errorAnswer(id, "missing method");
    auto handler = handlers_.find(m->get_ref<const std::string&>());
    if (handler == handlers_.end()) return errorAnswer(id, "unknown method: " + m->get<std::string>());
    Json params = Json::object();
    if (auto p = request.find("params"); p != request.end() && !p->is_null()) {
      if (!p->is_object()) return errorAnswer(id, "params must be an object");
      params = *p;
    }
    Result<Json> result = handler->second(params);
    if (!result) return errorAnswer(id, result.error().message);
    return resultAnswer(id, std::move(result).value());
  } catch (const std::exception& e) {
    // A handler must not throw; if one does, the caller still gets an answer.
    return errorAnswer(id, std::string("internal error: ") + e.what());
  } catch (...) {
    return errorAnswer(id, "internal error");
  }
}

std::string Dispatcher::handle(std::string_view request) noexcept {
  try {
    if (request.size() > kMaxRequestBytes) return dumpJson(errorAnswer(nullptr, "request too large"));
    Result<Json> parsed = parseJson(request);
    if (!parsed) return dumpJson(errorAnswer(nullptr, parsed.error().message));
    return dumpJson(handleJson(*parsed));
  } catch (...) {
    return R"({"id":null,"error":{"message":"internal error"}})";
  }
}

}  // namespace korvane::api
