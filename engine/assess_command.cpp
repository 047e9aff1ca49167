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
#include "base/now_param.h"
#include "engine/assess.h"
#include "rules/built_in.h"
#include "rules/packs.h"

namespace korvane::engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: korvane-tool assess [--now ISO] [--adapters DIR | --pack FILE [--pubkey HEX]]"
    " < profile.json\n";

struct Options {
  std::optional<std::string> now;
  std::optional<std::string> adapters;
  std::optional<std::string> pack;
  std::optional<std::string> pubkey;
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
    else if (arg == "--pack" && !options.pack)
      options.pack = args[++i];
    else if (arg == "--pubkey" && !options.pubkey)
      options.pubkey = args[++i];
    else
      return std::nullopt;
  }
  if ((options.adapters && options.pack) || (options.pubkey && !options.pack)) return std::nullopt;
  return options;
}

// A pack file is held to the same checks as an installation: trusted key, digest, signature,
// then every adapter validated.
Result<std::shared_ptr<const rules::RuleStore>> loadPackFile(
    const std::string& file, const std::optional<std::string>& pubkey) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) return makeError("bad_pack", "cannot read pack file: " + file);
  auto pack = rules::parsePackText(text.str());
  if (!pack) return makeError("bad_pack", file + ": " + pack.error().message);
  rules::TrustedKeys keys = rules::trustedPackKeys();
  if (pubkey)
    if (auto trusted = rules::trustPackKey(keys, *pubkey); !trusted) return trusted.error();
  return rules::buildStoreFromPack(*pack, keys);
}

Result<std::shared_ptr<const rules::RuleStore>> storeFor(const Options& options) {
  if (options.adapters) return loadAdapterFolder(*options.adapters);
  if (options.pack) return loadPackFile(*options.pack, options.pubkey);
  return rules::builtInStore();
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
    auto parsed = nowArgument(*options->now);
    if (!parsed) {
      err << parsed.error().message << "\n";
      return 1;
    }
    now = *parsed;
  }
  auto store = storeFor(*options);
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
