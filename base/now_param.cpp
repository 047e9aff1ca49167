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

Result<Instant> nowArgument(std::string_view text) {
  if (auto stamp = parseTimestamp(text)) return *stamp;
  if (text.size() == 10)
    if (auto date = parseIsoDate(text)) return *date;
  return makeError("bad_now", "--now must be a UTC time stamp or a date YYYY-MM-DD: " +
                                  std::string(text));
}

}  // namespace korvane
