#include "documents/mrz_command.h"

#include <iterator>

#include "base/dates.h"
#include "base/json.h"
#include "base/now_param.h"
#include "documents/mrz.h"

namespace korvane::documents {

int runMrzCommand(std::span<const std::string> args, std::istream& in, std::ostream& out,
                  std::ostream& err) {
  Instant now = nowInstant();
  if (args.size() == 2 && args[0] == "--now") {
    auto parsed = nowArgument(args[1]);
    if (!parsed) {
      err << parsed.error().message << "\n";
      return 1;
    }
    now = *parsed;
  } else if (!args.empty()) {
    err << "usage: korvane-tool mrz [--now ISO] < text\n";
    return 2;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto record = findMrz(text, utcYear(now));
  if (!record) {
    err << "no MRZ found\n";
    return 1;
  }
  out << dumpJson(mrzToJson(*record)) << "\n";
  return 0;
}

}  // namespace korvane::documents
