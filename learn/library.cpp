#include "learn/library.h"

#include <algorithm>
#include <set>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace korvane::learn {
namespace {

constexpr std::string_view kToolKeys[] = {"visa-checker", "where-can-i-go", "compare",
                                          "can-i-bring",  "medication",     "transit",
                                          "timeline",     "packing",        "budget"};
constexpr std::string_view kTones[] = {"info", "tip", "warning"};

template <class List>
bool contains(const List& list, std::string_view value) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

bool isNfc(const std::string& text) {
  // Keys, slugs and much of the prose are ASCII, which is always NFC.
  bool ascii = std::all_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return true;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return false;
  bool normal = nfc->isNormalizedUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), status);
  return U_SUCCESS(status) && normal;
}

// Route-safe: lower-case ASCII letters and digits joined by single hyphens.
bool isSlug(std::string_view slug) {
  if (slug.empty() || slug.front() == '-' || slug.back() == '-') return false;
  char previous = 0;
  for (char c : slug) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c == '-' && previous != '-');
    if (!ok) return false;
    previous = c;
  }
  return true;
}

// Reads the two documents member by member, noting every fault instead of stopping at the first,
// so one run of the check lists all a data editor has to mend.
class SetReader {
 public:
  std::vector<std::string> issues;

  void issue(const std::string& path, const std::string& message) {
    issues.push_back(path + ": " + message);
  }

  std::string text(const Json& object, const std::string& path, const char* name) {
    auto value = optionalText(object, path, name);
    if (!value) {
      if (!object.contains(name)) issue(path + "." + name, "Missing text");
      return {};
    }
    return *value;
  }

  std::optional<std::string> optionalText(const Json& object, const std::string& path,
                                          const char* name) {
    if (!object.contains(name)) return std::nullopt;
    std::string where = path + "." + name;
    return checkedText(object[name], where);
  }

  std::optional<std::string> checkedText(const Json& value, const std::string& where) {
    if (!value.is_string()) {
      issue(where, "Must be text");
      return std::nullopt;
    }
    std::string text = value.get<std::string>();
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
      issue(where, "Must not be empty");
      return std::nullopt;
    }
    if (!isNfc(text)) issue(where, "Text is not in NFC");
    return text;
  }

  std::vector<std::string> texts(const Json& object, const std::string& path, const char* name,
                                 bool required_nonempty) {
    std::string where = path + "." + name;
    std::vector<std::string> out;
    if (!object.contains(name) || !object[name].is_array()) {
      issue(where, "Must be a list of texts");
      return out;
    }
    const Json& list = object[name];
    if (required_nonempty && list.empty()) issue(where, "Must not be empty");
    for (std::size_t i = 0; i < list.size(); ++i) {
      auto value = checkedText(list[i], where + "[" + std::to_string(i) + "]");
      if (value) out.push_back(*value);
    }
    return out;
  }

  std::string slug(const Json& object, const std::string& path, const char* name) {
    std::string value = text(object, path, name);
    if (!value.empty() && !isSlug(value)) issue(path + "." + name, "Not an ASCII slug: " + value);
    return value;
  }

  Block block(const Json& json, const std::string& path) {
    Block block;
    if (!json.is_object()) {
      issue(path, "Must be an object");
      return block;
    }
    block.type = text(json, path, "type");
    const std::string& type = block.type;
    if (type == "p" || type == "h2" || type == "why") {
      block.text = text(json, path, "text");
    } else if (type == "list") {
      block.items = texts(json, path, "items", true);
      if (!json.contains("ordered") || !json["ordered"].is_boolean())
        issue(path + ".ordered", "Must be true or false");
      else
        block.ordered = json["ordered"].get<bool>();
    } else if (type == "callout") {
      block.tone = text(json, path, "tone");
      if (!block.tone.empty() && !contains(kTones, block.tone))
        issue(path + ".tone", "Unknown tone " + block.tone);
      block.title = optionalText(json, path, "title");
      block.text = text(json, path, "text");
    } else if (type == "compare") {
      compare(json, path, block);
    } else if (type == "example") {
      block.title = text(json, path, "title");
      block.text = text(json, path, "text");
    } else if (!type.empty()) {
      issue(path + ".type", "Unknown block type " + type);
    }
    return block;
  }

  void compare(const Json& json, const std::string& path, Block& block) {
    block.columns = texts(json, path, "columns", true);
    if (block.columns.size() != 2) issue(path + ".columns", "Must name two columns");
    if (!json.contains("rows") || !json["rows"].is_array() || json["rows"].empty()) {
      issue(path + ".rows", "Must be a non-empty list of rows");
      return;
    }
    const Json& rows = json["rows"];
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::string where = path + ".rows[" + std::to_string(i) + "]";
      if (!rows[i].is_array() || rows[i].size() != 3) {
        issue(where, "Must hold a label and two cells");
        continue;
      }
      std::vector<std::string> row;
      for (std::size_t j = 0; j < 3; ++j) {
        auto cell = checkedText(rows[i][j], where + "[" + std::to_string(j) + "]");
        row.push_back(cell.value_or(""));
      }
      block.rows.push_back(std::move(row));
    }
  }

  Level level(const Json& json, const std::string& path, int position) {
    Level level;
    if (!json.is_object()) {
      issue(path, "Must be an object");
      return level;
    }
    level.key = slug(json, path, "key");
    if (!json.contains("order") || !json["order"].is_number_integer() ||
        json["order"].get<int>() != position)
      issue(path + ".order", "Must be " + std::to_string(position));
    level.order = position;
    level.label_vi = text(json, path, "label_vi");
    level.goal_vi = text(json, path, "goal_vi");
    return level;
  }

  Article article(const Json& json, const std::string& path) {
    Article article;
    if (!json.is_object()) {
      issue(path, "Must be an object");
      return article;
    }
    article.slug = slug(json, path, "slug");
    article.level = text(json, path, "level");
    article.title = text(json, path, "title");
    article.summary = text(json, path, "summary");
    if (!json.contains("reading_minutes") || !json["reading_minutes"].is_number_integer() ||
        json["reading_minutes"].get<int>() < 1)
      issue(path + ".reading_minutes", "Must be a positive whole number");
    else
      article.reading_minutes = json["reading_minutes"].get<int>();
    article.key_points = texts(json, path, "key_points", true);
    if (!json.contains("blocks") || !json["blocks"].is_array() || json["blocks"].empty()) {
      issue(path + ".blocks", "Must be a non-empty list of blocks");
    } else {
      for (std::size_t i = 0; i < json["blocks"].size(); ++i)
        article.blocks.push_back(
            block(json["blocks"][i], path + ".blocks[" + std::to_string(i) + "]"));
    }
    article.related = texts(json, path, "related", false);
    article.glossary_terms = texts(json, path, "glossary_terms", false);
    article.tools = texts(json, path, "tools", false);
    for (std::size_t i = 0; i < article.tools.size(); ++i)
      if (!contains(kToolKeys, article.tools[i]))
        issue(path + ".tools[" + std::to_string(i) + "]", "Unknown tool " + article.tools[i]);
    return article;
  }

  GlossaryEntry entry(const Json& json, const std::string& path) {
    GlossaryEntry entry;
    if (!json.is_object()) {
      issue(path, "Must be an object");
      return entry;
    }
    entry.slug = slug(json, path, "slug");
    entry.term = text(json, path, "term");
    entry.aka = texts(json, path, "aka", false);
    entry.definition = text(json, path, "definition");
    entry.level = text(json, path, "level");
    entry.article = optionalText(json, path, "article");
    return entry;
  }
};

struct ReadSet {
  std::vector<Level> levels;
  std::vector<Article> articles;
  std::vector<GlossaryEntry> glossary;
  std::vector<std::string> issues;
};

const Json* listMember(SetReader& reader, const Json& document, const char* name) {
  if (!document.is_object() || !document.contains(name) || !document[name].is_array()) {
    reader.issue(name, "Must be a list");
    return nullptr;
  }
  return &document[name];
}

template <class Record>
void checkUnique(SetReader& reader, const std::vector<Record>& records, const char* list,
                 std::string Record::*member) {
  std::set<std::string> seen;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string& key = records[i].*member;
    if (!key.empty() && !seen.insert(key).second)
      reader.issue(std::string(list) + "[" + std::to_string(i) + "]", "Duplicate key " + key);
  }
}

void checkReferences(SetReader& reader, const ReadSet& set) {
  std::set<std::string> levels, articles, terms;
  for (const Level& level : set.levels) levels.insert(level.key);
  for (const Article& article : set.articles) articles.insert(article.slug);
  for (const GlossaryEntry& entry : set.glossary) terms.insert(entry.slug);
  auto check = [&](const std::set<std::string>& known, const std::string& value,
                   const std::string& path, const char* what) {
    if (!known.count(value)) reader.issue(path, std::string("Unknown ") + what + " " + value);
  };
  for (std::size_t i = 0; i < set.articles.size(); ++i) {
    const Article& article = set.articles[i];
    std::string path = "articles[" + std::to_string(i) + "]";
    if (!article.level.empty()) check(levels, article.level, path + ".level", "level");
    for (std::size_t j = 0; j < article.related.size(); ++j)
      check(articles, article.related[j], path + ".related[" + std::to_string(j) + "]", "article");
    for (std::size_t j = 0; j < article.glossary_terms.size(); ++j)
      check(terms, article.glossary_terms[j], path + ".glossary_terms[" + std::to_string(j) + "]",
            "glossary term");
  }
  for (std::size_t i = 0; i < set.glossary.size(); ++i) {
    const GlossaryEntry& entry = set.glossary[i];
    std::string path = "glossary[" + std::to_string(i) + "]";
    if (!entry.level.empty()) check(levels, entry.level, path + ".level", "level");
    if (entry.article) check(articles, *entry.article, path + ".article", "article");
  }
}

ReadSet readSet(std::string_view articles_text, std::string_view glossary_text) {
  SetReader reader;
  ReadSet set;
  auto articles_doc = parseJsonStrict(articles_text);
  auto glossary_doc = parseJsonStrict(glossary_text);
  if (!articles_doc) reader.issue("articles.json", articles_doc.error().message);
  if (!glossary_doc) reader.issue("glossary.json", glossary_doc.error().message);
  if (articles_doc) {
    if (const Json* levels = listMember(reader, *articles_doc, "levels"))
      for (std::size_t i = 0; i < levels->size(); ++i)
        set.levels.push_back(reader.level((*levels)[i], "levels[" + std::to_string(i) + "]",
                                          static_cast<int>(i) + 1));
    if (const Json* articles = listMember(reader, *articles_doc, "articles"))
      for (std::size_t i = 0; i < articles->size(); ++i)
        set.articles.push_back(
            reader.article((*articles)[i], "articles[" + std::to_string(i) + "]"));
  }
  if (glossary_doc) {
    if (const Json* glossary = listMember(reader, *glossary_doc, "glossary"))
      for (std::size_t i = 0; i < glossary->size(); ++i)
        set.glossary.push_back(reader.entry((*glossary)[i], "glossary[" + std::to_string(i) + "]"));
  }
  checkUnique(reader, set.levels, "levels", &Level::key);
  checkUnique(reader, set.articles, "articles", &Article::slug);
  checkUnique(reader, set.glossary, "glossary", &GlossaryEntry::slug);
  checkReferences(reader, set);
  set.issues = std::move(reader.issues);
  return set;
}

Json blockJson(const Block& block) {
  Json out{{"type", block.type}};
  if (block.type == "list") {
    out["items"] = block.items;
    out["ordered"] = block.ordered;
    return out;
  }
  if (block.type == "compare") {
    out["columns"] = block.columns;
    out["rows"] = block.rows;
    return out;
  }
  if (block.type == "callout") out["tone"] = block.tone;
  if (block.title) out["title"] = *block.title;
  out["text"] = block.text;
  return out;
}

}  // namespace

Library::Library(std::vector<Level> levels, std::vector<Article> articles,
                 std::vector<GlossaryEntry> glossary)
    : levels_(std::move(levels)), articles_(std::move(articles)), glossary_(std::move(glossary)) {
  auto rank = [this](const Article& article) {
    const Level* found = level(article.level);
    return found ? found->order : static_cast<int>(levels_.size()) + 1;
  };
  std::stable_sort(articles_.begin(), articles_.end(),
                   [&](const Article& a, const Article& b) { return rank(a) < rank(b); });
  for (const Article& article : articles_) by_slug_.emplace(article.slug, &article);
  for (const GlossaryEntry& entry : glossary_) terms_.emplace(entry.slug, &entry);
}

const Article* Library::articleBySlug(std::string_view slug) const {
  auto found = by_slug_.find(slug);
  return found == by_slug_.end() ? nullptr : found->second;
}

const GlossaryEntry* Library::glossaryTerm(std::string_view slug) const {
  auto found = terms_.find(slug);
  return found == terms_.end() ? nullptr : found->second;
}

const Level* Library::level(std::string_view key) const {
  for (const Level& level : levels_)
    if (level.key == key) return &level;
  return nullptr;
}

std::vector<LevelArticles> Library::articlesByLevel() const {
  std::vector<LevelArticles> out;
  for (const Level& level : levels_) {
    LevelArticles group{&level, {}};
    for (const Article& article : articles_)
      if (article.level == level.key) group.articles.push_back(&article);
    out.push_back(std::move(group));
  }
  return out;
}

std::vector<std::string> checkLearningData(std::string_view articles_text,
                                           std::string_view glossary_text) {
  return readSet(articles_text, glossary_text).issues;
}

Result<std::shared_ptr<const Library>> loadLibrary(std::string_view articles_text,
                                                   std::string_view glossary_text) {
  ReadSet set = readSet(articles_text, glossary_text);
  if (!set.issues.empty())
    return makeError("learn_data_invalid", "Dữ liệu bài học bị lỗi nên không thể hiển thị.");
  return std::shared_ptr<const Library>(std::make_shared<Library>(
      std::move(set.levels), std::move(set.articles), std::move(set.glossary)));
}

const Result<std::shared_ptr<const Library>>& library() {
  static const Result<std::shared_ptr<const Library>> shipped =
      loadLibrary(kArticlesDocument, kGlossaryDocument);
  return shipped;
}

Json toJson(const Article& article) {
  Json blocks = Json::array();
  for (const Block& block : article.blocks) blocks.push_back(blockJson(block));
  return Json{{"slug", article.slug},
              {"level", article.level},
              {"title", article.title},
              {"summary", article.summary},
              {"reading_minutes", article.reading_minutes},
              {"key_points", article.key_points},
              {"blocks", std::move(blocks)},
              {"related", article.related},
              {"glossary_terms", article.glossary_terms},
              {"tools", article.tools}};
}

Json toJson(const GlossaryEntry& entry) {
  Json out{{"slug", entry.slug},
           {"term", entry.term},
           {"aka", entry.aka},
           {"definition", entry.definition},
           {"level", entry.level}};
  if (entry.article) out["article"] = *entry.article;
  return out;
}

}  // namespace korvane::learn
