#include "base/json.h"

namespace korvane {
namespace {

const Json* member(const Json& params, std::string_view name) {
  if (!params.is_object()) return nullptr;
  auto it = params.find(name);
  return it == params.end() ? nullptr : &*it;
}

Error badParam(std::string_view name, std::string_view expected) {
  return makeError("bad_params",
                   "invalid params: \"" + std::string(name) + "\" must be " + std::string(expected));
}

// The parser and the value's recursive members (copy, dump, compare) follow the nesting with
// the machine stack, so input nested deeper than any real document is refused up front.
bool nestedTooDeeply(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

Result<Json> parseJson(std::string_view text) {
  if (nestedTooDeeply(text)) return makeError("bad_json", "malformed JSON: nested too deeply");
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    return makeError("bad_json", std::string("malformed JSON: ") + e.what());
  } catch (const std::exception& e) {
    return makeError("bad_json", std::string("malformed JSON: ") + e.what());
  }
}

std::string dumpJson(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Result<std::string> requireString(const Json& params, std::string_view name) {
  const Json* v = member(params, name);
  if (!v || !v->is_string()) return badParam(name, "a string");
  return v->get<std::string>();
}

std::optional<std::string> optionalString(const Json& params, std::string_view name) {
  const Json* v = member(params, name);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

Result<std::int64_t> requireInteger(const Json& params, std::string_view name) {
  const Json* v = member(params, name);
  if (!v || !v->is_number_integer()) return badParam(name, "an integer");
  return v->get<std::int64_t>();
}

Result<bool> requireBool(const Json& params, std::string_view name) {
  const Json* v = member(params, name);
  if (!v || !v->is_boolean()) return badParam(name, "a boolean");
  return v->get<bool>();
}

}  // namespace korvane
