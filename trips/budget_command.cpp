/*
 * Runs the budget subcommand: flag pairs are parsed, the instant is taken from --now or the clock,
 * and the rule store is loaded from the --adapters folder or the built-in set. Then all of `in` is
 * parsed as JSON, and estimateBudgetAnswer turns it into the JSON written to `out`. A failing
 * stage writes its message to `err` and stops, returning 2 for bad flags and 1 otherwise.
 */
#include "trips/budget_command.h"

#include <iterator>
#include <optional>

#include "base/dates.h"
#include "base/json.h"
#include "base/now_param.h"
#include "engine/assess_command.h"
#include "rules/built_in.h"
#include "trips/budget_rpc.h"

namespace korvane::trips {
namespace {

constexpr const char* kUsage =
    "usage: korvane-tool budget [--now ISO] [--adapters DIR] < params.json\n";

struct Options {
  std::optional<std::string> now;
  std::optional<std::string> adapters;
};

// Flags come in pairs and each may appear once. An odd count, a repeated flag or an unknown flag
// gives nullopt, which means usage. No arguments yield empty options, so the clock and the
// built-in rules are used.
std::optional<Options> parseOptions(std::span<const std::string> args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return std::nullopt;
    if (args[i] == "--now" && !options.now)
      options.now = args[i + 1];
    else if (args[i] == "--adapters" && !options.adapters)
      options.adapters = args[i + 1];
    else
      return std::nullopt;
  }
  return options;
}

Result<Instant> nowOf(const Options& options) {
  if (!options.now) return nowInstant();
  return nowArgument(*options.now);
}

}  // namespace

int runBudgetCommand(std::span<const std::string> args, std::istream& in, std::ostream& out,
                     std::ostream& err) {
  auto options = parseOptions(args);
  if (!options) {
    err << kUsage;
    return 2;
  }
  auto now = nowOf(*options);
  if (!now) {
    err << now.error().message << "\n";
    return 1;
  }
  auto store =
      options->adapters ? engine::loadAdapterFolder(*options->adapters) : rules::builtInStore();
  if (!store) {
    err << store.error().message << "\n";
    return 1;
  }
  // Reads the stream to its end before parsing, so the JSON may span any number of lines.
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto params = parseJson(text);
  if (!params) {
    err << "invalid JSON: " << params.error().message << "\n";
    return 1;
  }
  auto answer = estimateBudgetAnswer(*params, **store, *now);
  if (!answer) {
    err << answer.error().message << "\n";
    return 1;
  }
  out << dumpJson(*answer) << "\n";
  return 0;
}

}  // namespace korvane::trips
