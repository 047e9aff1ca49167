// The learning library: the articles and the glossary shipped with the program (data/learn/,
// embedded by the build), readable offline.
//
// Two documents make one set: articles.json ({levels, articles}) and glossary.json ({glossary}).
// checkLearningData reads both and checks them as one set (shapes, unique ASCII slugs, known
// levels, NFC text, every cross-reference resolving); a set with any issue is never loaded, so a
// screen never meets a dangling reference in the shipped data. Issue texts are English and
// address data editors.
//
// A Library owns its records and is immutable once built; lookups return pointers into it that
// live as long as the Library. library() builds the shipped set on its first call and keeps the
// outcome for the life of the process (a function-local static: the first call must finish before
// others read it from another thread). Everything else is pure.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace korvane::learn {

// The texts of data/learn/articles.json and data/learn/glossary.json, embedded at build time.
extern const std::string_view kArticlesDocument;
extern const std::string_view kGlossaryDocument;

struct Level {
  std::string key;  // "entry", "beginner", "intermediate", "advanced", "expert"
  int order = 0;    // 1 to 5
  std::string label_vi;
  std::string goal_vi;
};

// One body block; which members are used depends on `type` (p, h2, list, callout, compare,
// example, why). Kept in the document's shape so it goes to the screen unchanged.
struct Block {
  std::string type;
  std::string text;
  std::optional<std::string> title;            // callout (optional), example (required)
  std::string tone;                            // callout: info, tip, warning
  std::vector<std::string> items;              // list
  bool ordered = false;                        // list
  std::vector<std::string> columns;            // compare: two names
  std::vector<std::vector<std::string>> rows;  // compare: label and two cells each
};

struct Article {
  std::string slug;
  std::string level;
  std::string title;
  std::string summary;
  int reading_minutes = 0;
  std::vector<std::string> key_points;
  std::vector<Block> blocks;
  std::vector<std::string> related;
  std::vector<std::string> glossary_terms;
  std::vector<std::string> tools;
};

struct GlossaryEntry {
  std::string slug;
  std::string term;
  std::vector<std::string> aka;
  std::string definition;
  std::string level;
  std::optional<std::string> article;
};

struct LevelArticles {
  const Level* level;
  std::vector<const Article*> articles;
};

// The checked set. Immovable: the indexes point into the records.
class Library {
 public:
  Library(std::vector<Level> levels, std::vector<Article> articles,
          std::vector<GlossaryEntry> glossary);
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Levels in their order; within a level, the documents' order.
  const std::vector<Article>& allArticles() const { return articles_; }
  const std::vector<Level>& levels() const { return levels_; }
  const std::vector<GlossaryEntry>& glossary() const { return glossary_; }
  const Article* articleBySlug(std::string_view slug) const;
  std::vector<LevelArticles> articlesByLevel() const;
  const GlossaryEntry* glossaryTerm(std::string_view slug) const;
  const Level* level(std::string_view key) const;

 private:
  std::vector<Level> levels_;
  std::vector<Article> articles_;
  std::vector<GlossaryEntry> glossary_;
  std::unordered_map<std::string_view, const Article*> by_slug_;
  std::unordered_map<std::string_view, const GlossaryEntry*> terms_;
};

// "articles[3].related[1]: Unknown article visa-la-gi"; empty when the set is sound.
std::vector<std::string> checkLearningData(std::string_view articles_text,
                                           std::string_view glossary_text);

// Builds the library from the two texts, or the error "learn_data_invalid" (a Vietnamese message
// for the traveller; the issues are what checkLearningData reports).
Result<std::shared_ptr<const Library>> loadLibrary(std::string_view articles_text,
                                                   std::string_view glossary_text);

// The shipped set: built on the first call, the same outcome on every later one.
const Result<std::shared_ptr<const Library>>& library();

// The records as the screens receive them.
Json toJson(const Article& article);
Json toJson(const GlossaryEntry& entry);

}  // namespace korvane::learn
