#include "learn/learn_command.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "base/json.h"
#include "learn/library.h"

namespace korvane::learn {
namespace {

std::optional<std::string> readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int runLearnCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (args.empty() || args[0] != "check" || args.size() > 2) {
    err << "usage: korvane-tool learn check [DIR]\n";
    return 2;
  }
  std::string articles(kArticlesDocument), glossary(kGlossaryDocument);
  if (args.size() == 2) {
    std::filesystem::path dir(args[1]);
    auto read_articles = readWhole(dir / "articles.json");
    auto read_glossary = readWhole(dir / "glossary.json");
    if (!read_articles || !read_glossary) {
      err << "cannot read " << (dir / (read_articles ? "glossary.json" : "articles.json")).string()
          << "\n";
      return 1;
    }
    articles = std::move(*read_articles);
    glossary = std::move(*read_glossary);
  }
  std::vector<std::string> issues = checkLearningData(articles, glossary);
  for (const std::string& issue : issues) out << issue << "\n";
  if (!issues.empty()) return 1;
  auto loaded = loadLibrary(articles, glossary);
  if (!loaded) {
    err << loaded.error().message << "\n";
    return 1;
  }
  out << dumpJson(Json{{"ok", true},
                       {"articles", (*loaded)->allArticles().size()},
                       {"glossary", (*loaded)->glossary().size()}})
      << "\n";
  return 0;
}

}  // namespace korvane::learn
