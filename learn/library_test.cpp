/*
 * Tests the learning library from several sides: loading and ordering a sound fixture set, the
 * exact issue texts checkLearningData gives for a broken set and for single edited members, the
 * RPC methods the screens call, page building over a library that skipped the check, and the learn
 * command's exit codes. Fixtures come from a testdata folder beside this source file. Each shape
 * case copies the parsed sound fixture, changes one member through a JSON pointer, and looks for
 * one named text among the issues. Only the broken-set test pins the whole issue count.
 */
#include "learn/library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "api/dispatcher.h"
#include "learn/learn_command.h"
#include "learn/learn_rpc.h"
#include "tests/source_path.h"

namespace korvane::learn {
namespace {

// Binary mode hands the fixture's bytes, UTF-8 text included, to the parser without newline
// translation.
std::string readFixture(const std::string& name) {
  auto path = korvane::testing::sourceFile(__FILE__).parent_path() / "testdata" / name;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives a fixture folder rather than a file, for the command test that checks a whole directory.
std::filesystem::path fixtureDir(const char* name) {
  return korvane::testing::sourceFile(__FILE__).parent_path() / "testdata" / name;
}

// Whole-string equality, so the path prefix and the message must both match character for
// character.
bool hasIssue(const std::vector<std::string>& issues, const std::string& text) {
  for (const auto& issue : issues)
    if (issue == text) return true;
  return false;
}

TEST(LearnLibrary, LoadsFixtureWithLevelsInOrder) {
  auto loaded = loadLibrary(readFixture("good/articles.json"), readFixture("good/glossary.json"));
  ASSERT_TRUE(loaded) << loaded.error().message;
  const Library& library = **loaded;
  // The beginner article comes first in the file but after both entry articles in the library.
  std::vector<std::string> slugs;
  for (const Article& article : library.allArticles()) slugs.push_back(article.slug);
  EXPECT_EQ(slugs, (std::vector<std::string>{"ho-chieu", "qua-canh", "visa-co-ban"}));

  auto groups = library.articlesByLevel();
  // There are five groups although only two levels hold articles, because articlesByLevel gives a
  // group for every level and leaves the empty ones in, as the last group shows.
  ASSERT_EQ(groups.size(), 5u);
  EXPECT_EQ(groups[0].level->label_vi, "Nhập môn");
  EXPECT_EQ(groups[0].articles.size(), 2u);
  EXPECT_EQ(groups[1].articles.size(), 1u);
  EXPECT_TRUE(groups[4].articles.empty());

  const Article* article = library.articleBySlug("ho-chieu");
  ASSERT_NE(article, nullptr);
  // These block indexes pick out an ordered list, a block whose optional title is absent, and a
  // compare table whose first row begins with its label.
  ASSERT_EQ(article->blocks.size(), 10u);
  EXPECT_TRUE(article->blocks[2].ordered);
  EXPECT_FALSE(article->blocks[5].title.has_value());
  EXPECT_EQ(article->blocks[7].rows[0][0], "Ai cấp");
  EXPECT_EQ(library.articleBySlug("khong-co"), nullptr);
  // An empty slug must also miss rather than match some default entry.
  EXPECT_EQ(library.articleBySlug(""), nullptr);

  const GlossaryEntry* embassy = library.glossaryTerm("dai-su-quan");
  ASSERT_NE(embassy, nullptr);
  // A glossary entry does not have to link to an article; its optional article stays empty.
  EXPECT_FALSE(embassy->article.has_value());
  EXPECT_EQ(library.glossaryTerm("khong-co"), nullptr);
}

TEST(LearnLibrary, BrokenSetIsReportedAndNotLoaded) {
  std::string articles = readFixture("broken/articles.json");
  std::string glossary = readFixture("broken/glossary.json");
  // The broken fixture holds four faults in different places. Each one is reported with its JSON
  // path and nothing else is reported, and loadLibrary then refuses the whole set with a single
  // error code instead of loading the sound part.
  auto issues = checkLearningData(articles, glossary);
  EXPECT_TRUE(hasIssue(issues, "articles[0].related[0]: Unknown article khong-co-bai"));
  EXPECT_TRUE(hasIssue(issues, "articles[2].level: Unknown level master"));
  // A duplicate slug is reported on the record as a whole, not on its slug member.
  EXPECT_TRUE(hasIssue(issues, "articles[3]: Duplicate key ho-chieu"));
  EXPECT_TRUE(hasIssue(issues, "articles[1].blocks[7].rows[0]: Must hold a label and two cells"));
  EXPECT_EQ(issues.size(), 4u);
  auto loaded = loadLibrary(articles, glossary);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().code, "learn_data_invalid");
}

// Each case edits one member of the sound fixture and names the issue it must raise.
TEST(LearnLibrary, ShapeFaultsAreNamed) {
  // pointer addresses a member of the articles document, value replaces it, and issue is one text
  // that must appear among the resulting issues.
  struct Case {
    const char* pointer;
    Json value;
    const char* issue;
  };
  // Each case breaks a single rule. A blank title counts as empty, the escaped summary bytes must
  // fail the NFC check, a null example title is reported as not text, and levels[2] must carry
  // order 3, which is its index plus one.
  const Case cases[] = {
      {"/articles/1/slug", "Hộ-chiếu", "articles[1].slug: Not an ASCII slug: Hộ-chiếu"},
      {"/articles/1/title", "  ", "articles[1].title: Must not be empty"},
      {"/articles/1/summary", "Ho\xCC\x82 chie\xCC\x82\xCC\x81u",
       "articles[1].summary: Text is not in NFC"},
      {"/articles/1/blocks/0/type", "quote",
       "articles[1].blocks[0].type: Unknown block type quote"},
      {"/articles/1/blocks/4/tone", "danger", "articles[1].blocks[4].tone: Unknown tone danger"},
      {"/articles/1/blocks/2/ordered", "yes",
       "articles[1].blocks[2].ordered: Must be true or false"},
      {"/articles/1/blocks/7/columns", Json::array({"Một"}),
       "articles[1].blocks[7].columns: Must name two columns"},
      {"/articles/1/blocks/8/title", nullptr, "articles[1].blocks[8].title: Must be text"},
      {"/articles/1/glossary_terms/0", "khong-co",
       "articles[1].glossary_terms[0]: Unknown glossary term khong-co"},
      {"/articles/1/tools/0", "maps", "articles[1].tools[0]: Unknown tool maps"},
      {"/articles/1/reading_minutes", 0,
       "articles[1].reading_minutes: Must be a positive whole number"},
      {"/levels/2/order", 7, "levels[2].order: Must be 3"},
  };
  Json articles = Json::parse(readFixture("good/articles.json"));
  std::string glossary = readFixture("good/glossary.json");
  for (const Case& c : cases) {
    // Each case copies the document so that edits do not pile up and every case sees the sound
    // fixture plus its own change.
    Json edited = articles;
    edited[Json::json_pointer(c.pointer)] = c.value;
    // The edited document is serialised again because checkLearningData takes text and parses it
    // itself.
    auto issues = checkLearningData(dumpJson(edited), glossary);
    EXPECT_TRUE(hasIssue(issues, c.issue)) << c.pointer << " gave " << dumpJson(Json(issues));
  }

  Json entries = Json::parse(glossary);
  // References are also checked from the glossary side: an entry that names an unknown article is
  // reported under the glossary path.
  entries["glossary"][2]["article"] = "khong-co";
  EXPECT_TRUE(hasIssue(checkLearningData(dumpJson(articles), dumpJson(entries)),
                       "glossary[2].article: Unknown article khong-co"));
  // A parse failure is reported with the file name as its path and the parser's own message, which
  // is taken here from the same parser.
  EXPECT_TRUE(hasIssue(checkLearningData("{", dumpJson(entries)),
                       "articles.json: " + parseJson("{").error().message));
  // These texts are valid JSON of the wrong shape, and the mismatch still comes out as a
  // path-based issue.
  EXPECT_TRUE(hasIssue(checkLearningData("[]", "{}"), "levels: Must be a list"));
}

Json call(api::Dispatcher& dispatcher, const std::string& method, const Json& params) {
  // Sends one request through the dispatcher. An error member fails the test, and the result
  // member is returned in either case.
  Json answer = dispatcher.handleJson(Json{{"id", 1}, {"method", method}, {"params", params}});
  EXPECT_FALSE(answer.contains("error")) << dumpJson(answer);
  return answer["result"];
}

TEST(LearnRpc, ShippedSetAnswersTheScreens) {
  api::Dispatcher dispatcher;
  registerLearnMethods(dispatcher);
  // This test runs on the shipped data, so it only asserts what any sound set keeps: five levels
  // with entry first, and page lists that match the article's references one for one.
  Json index = call(dispatcher, "articlesByLevel", Json::object());
  ASSERT_EQ(index.size(), 5u);
  EXPECT_EQ(index[0]["level"], "entry");
  EXPECT_EQ(index[0]["label_vi"], "Nhập môn");
  ASSERT_FALSE(index[0]["articles"].empty());
  std::string first = index[0]["articles"][0]["slug"];

  Json page = call(dispatcher, "articleBySlug", Json{{"slug", first}});
  EXPECT_EQ(page["article"]["slug"], first);
  EXPECT_EQ(page["level_label_vi"], "Nhập môn");
  EXPECT_EQ(page["glossary"].size(), page["article"]["glossary_terms"].size());
  EXPECT_EQ(page["related"].size(), page["article"]["related"].size());
  // An unknown slug is answered with null, not with an error.
  EXPECT_TRUE(call(dispatcher, "articleBySlug", Json{{"slug", "khong-co"}}).is_null());
  EXPECT_TRUE(call(dispatcher, "glossaryTerm", Json{{"slug", "khong-co"}}).is_null());
  EXPECT_FALSE(call(dispatcher, "glossaryTerm", Json{{"slug", "ho-chieu"}}).is_null());

  // Empty params give an error answer, unlike an unknown slug.
  Json bad = dispatcher.handleJson(Json{{"id", 2}, {"method", "articleBySlug"}, {"params", {}}});
  EXPECT_TRUE(bad.contains("error"));
}

// A library built without the check (as a future data pack might hold one) still answers the
// page: references that do not resolve are left out and the rest keep their order.
TEST(LearnRpc, ArticlePageSkipsReferencesThatDoNotResolve) {
  Article article{.slug = "a", .level = "entry", .title = "A"};
  article.related = {"khong-co", "b", "c"};
  article.glossary_terms = {"t2", "khong-co", "t1"};
  Article b{.slug = "b", .level = "entry", .title = "B"};
  Article c{.slug = "c", .level = "entry", .title = "C"};
  GlossaryEntry t1{.slug = "t1", .term = "Một"}, t2{.slug = "t2", .term = "Hai"};
  Library library({Level{"entry", 1, "Nhập môn", "Mục tiêu"}}, {article, b, c}, {t1, t2});
  Json page = articlePageJson(library, *library.articleBySlug("a"));
  // The unknown slug is dropped and b and c keep their order. The glossary follows the article's
  // own list, t2 and then t1, so Hai comes before Một.
  EXPECT_EQ(page["related"], Json::parse(R"([{"slug":"b","title":"B"},{"slug":"c","title":"C"}])"));
  ASSERT_EQ(page["glossary"].size(), 2u);
  EXPECT_EQ(page["glossary"][0]["term"], "Hai");
  EXPECT_EQ(page["glossary"][1]["term"], "Một");
  EXPECT_EQ(page["level_label_vi"], "Nhập môn");
}

// Exit codes: 0 for a sound folder or for the built-in set when no folder is given, 1 for a folder
// with issues or a missing folder, and 2 for an unknown subcommand.
TEST(LearnCommand, ChecksFoldersAndTheBuiltInSet) {
  auto run = [](std::vector<std::string> args, std::string& out) {
    std::ostringstream o, e;
    int code = runLearnCommand(args, o, e);
    out = o.str();
    return code;
  };
  std::string out;
  EXPECT_EQ(run({"check", fixtureDir("good").string()}, out), 0);
  // A sound folder prints one JSON line holding the record counts.
  EXPECT_EQ(out, "{\"ok\":true,\"articles\":3,\"glossary\":3}\n");
  EXPECT_EQ(run({"check", fixtureDir("broken").string()}, out), 1);
  EXPECT_NE(out.find("articles[2].level: Unknown level master\n"), std::string::npos);
  EXPECT_EQ(run({"check", fixtureDir("missing").string()}, out), 1);
  EXPECT_EQ(run({"check"}, out), 0);
  EXPECT_EQ(run({"lint"}, out), 2);
}

}  // namespace
}  // namespace korvane::learn
