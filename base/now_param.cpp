#include "base/now_param.h"

namespace korvane {

Result<Instant> nowParam(const Json& params) {
  if (!params.is_object()) return nowInstant();
  auto it = params.find("now");
  if (it == params.end() || it->is_null()) return nowInstant();
  if (it->is_string())
    if (auto stamp = parseTimestamp(it->get<std::string>())) return *stamp;
  return makeError("bad_params", "invalid params: \"now\" must be a UTC time stamp");
}

}  // namespace korvane
