#include "engine/assess_command.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "base/dates.h"
#include "base/json.h"
#include "engine/assess.h"
#include "rules/built_in.h"

namespace korvane::engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: korvane-tool assess [--now ISO] [--adapters DIR] < profile.json\n";

struct Options {
  std::optional<std::string> now;
  std::optional<std::string> adapters;
};

std::optional<Options> parseOptions(std::span<const std::string> args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (i + 1 >= args.size()) return std::nullopt;
    if (arg == "--now" && !options.now)
      options.now = args[++i];
    else if (arg == "--adapters" && !options.adapters)
      options.adapters = args[++i];
    else
      return std::nullopt;
  }
  return options;
}

Result<Instant> parseNow(const std::string& text) {
  if (auto stamp = parseTimestamp(text)) return *stamp;
  if (text.size() == 10)
    if (auto date = parseIsoDate(text)) return *date;
  return makeError("bad_now", "--now must be a UTC time stamp or a date YYYY-MM-DD: " + text);
}

}  // namespace

Result<std::shared_ptr<const rules::RuleStore>> loadAdapterFolder(const std::string& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return makeError("bad_adapters", "not a folder: " + dir);
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      files.push_back(entry.path());
  if (ec) return makeError("bad_adapters", "cannot read folder: " + dir);
  std::sort(files.begin(), files.end());
  std::vector<Json> documents;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = parseJson(text.str());
    if (!in || !parsed)
      return makeError("bad_adapters",
                       file.string() + ": " + (parsed ? "cannot be read" : parsed.error().message));
    documents.push_back(std::move(*parsed));
  }
  return rules::buildRuleStore(documents, "local");
}

int runAssessCommand(std::span<const std::string> args, std::istream& in, std::ostream& out,
                     std::ostream& err) {
  auto options = parseOptions(args);
  if (!options) {
    err << kUsage;
    return 2;
  }
  std::optional<Instant> now;
  if (options->now) {
    auto parsed = parseNow(*options->now);
    if (!parsed) {
      err << parsed.error().message << "\n";
      return 1;
    }
    now = *parsed;
  }
  auto store = options->adapters ? loadAdapterFolder(*options->adapters) : rules::builtInStore();
  if (!store) {
    err << store.error().message << "\n";
    return 1;
  }
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto profile = parseJson(text);
  if (!profile) {
    err << "invalid profile: " << profile.error().message << "\n";
    return 1;
  }
  auto trip = assessTrip(*profile, **store, now);
  if (!trip) {
    err << trip.error().message << "\n";
    return 1;
  }
  out << dumpJson(toJson(*trip)) << "\n";
  return 0;
}

}  // namespace korvane::engine
