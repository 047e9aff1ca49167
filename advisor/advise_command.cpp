#include "advisor/advise_command.h"

#include <iterator>
#include <optional>

#include "advisor/facts.h"
#include "advisor/grounding.h"
#include "base/dates.h"
#include "base/json.h"
#include "base/now_param.h"
#include "engine/assess.h"
#include "engine/assess_command.h"
#include "rules/built_in.h"

namespace korvane::advisor {
namespace {

constexpr const char* kUsage =
    "usage: korvane-tool advise facts [--now ISO] [--adapters DIR] < profile.json\n"
    "       korvane-tool advise ground < {text, facts}.json\n";

struct FactsOptions {
  std::optional<std::string> now;
  std::optional<std::string> adapters;
};

std::optional<FactsOptions> parseFactsOptions(std::span<const std::string> args) {
  FactsOptions options;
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

Result<Json> readInput(std::istream& in) {
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return parseJson(text);
}

int runFacts(const FactsOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  std::optional<Instant> now;
  if (options.now) {
    auto parsed = nowArgument(*options.now);
    if (!parsed) {
      err << parsed.error().message << "\n";
      return 1;
    }
    now = *parsed;
  }
  auto store =
      options.adapters ? engine::loadAdapterFolder(*options.adapters) : rules::builtInStore();
  if (!store) {
    err << store.error().message << "\n";
    return 1;
  }
  auto profile = readInput(in);
  if (!profile) {
    err << "invalid profile: " << profile.error().message << "\n";
    return 1;
  }
  auto trip = engine::assessTrip(*profile, **store, now);
  if (!trip) {
    err << trip.error().message << "\n";
    return 1;
  }
  out << dumpJson(Json{{"facts", toJson(buildFacts(*trip))},
                       {"explanation", deterministicAnswer(*trip)}})
      << "\n";
  return 0;
}

int runGround(std::istream& in, std::ostream& out, std::ostream& err) {
  auto input = readInput(in);
  if (!input) {
    err << "invalid input: " << input.error().message << "\n";
    return 1;
  }
  if (!input->is_object() || !input->contains("text") || !(*input)["text"].is_string()) {
    err << "text must be text\n";
    return 1;
  }
  if (!input->contains("facts")) {
    err << "missing facts\n";
    return 1;
  }
  auto facts = factSetFromJson((*input)["facts"]);
  if (!facts) {
    err << facts.error().message << "\n";
    return 1;
  }
  out << dumpJson(toJson(checkGrounding((*input)["text"].get<std::string>(), *facts))) << "\n";
  return 0;
}

}  // namespace

int runAdviseCommand(std::span<const std::string> args, std::istream& in, std::ostream& out,
                     std::ostream& err) {
  if (args.empty()) {
    err << kUsage;
    return 2;
  }
  if (args[0] == "facts") {
    auto options = parseFactsOptions(args.subspan(1));
    if (!options) {
      err << kUsage;
      return 2;
    }
    return runFacts(*options, in, out, err);
  }
  if (args[0] == "ground" && args.size() == 1) return runGround(in, out, err);
  err << kUsage;
  return 2;
}

}  // namespace korvane::advisor
