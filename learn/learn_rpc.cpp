#include "learn/learn_rpc.h"

#include "learn/library.h"

namespace korvane::learn {
namespace {

Json articleCard(const Article& article) {
  return Json{{"slug", article.slug}, {"title", article.title}, {"summary", article.summary}};
}

Json articlesByLevelJson(const Library& library) {
  Json out = Json::array();
  for (const LevelArticles& group : library.articlesByLevel()) {
    Json cards = Json::array();
    for (const Article* article : group.articles) cards.push_back(articleCard(*article));
    out.push_back(Json{{"level", group.level->key},
                       {"order", group.level->order},
                       {"label_vi", group.level->label_vi},
                       {"goal_vi", group.level->goal_vi},
                       {"articles", std::move(cards)}});
  }
  return out;
}

}  // namespace

Json articlePageJson(const Library& library, const Article& article) {
  Json glossary = Json::array();
  for (const std::string& slug : article.glossary_terms)
    if (const GlossaryEntry* entry = library.glossaryTerm(slug)) glossary.push_back(toJson(*entry));
  Json related = Json::array();
  for (const std::string& slug : article.related)
    if (const Article* other = library.articleBySlug(slug))
      related.push_back(Json{{"slug", other->slug}, {"title", other->title}});
  const Level* level = library.level(article.level);
  return Json{{"article", toJson(article)},
              {"level_label_vi", level ? level->label_vi : article.level},
              {"glossary", std::move(glossary)},
              {"related", std::move(related)}};
}

void registerLearnMethods(api::Dispatcher& dispatcher) {
  dispatcher.add("articlesByLevel", [](const Json&) -> Result<Json> {
    const auto& loaded = library();
    if (!loaded) return loaded.error();
    return articlesByLevelJson(**loaded);
  });

  dispatcher.add("articleBySlug", [](const Json& params) -> Result<Json> {
    auto slug = requireString(params, "slug");
    if (!slug) return slug.error();
    const auto& loaded = library();
    if (!loaded) return loaded.error();
    const Article* article = (*loaded)->articleBySlug(*slug);
    if (!article) return Json(nullptr);
    return articlePageJson(**loaded, *article);
  });

  dispatcher.add("glossaryTerm", [](const Json& params) -> Result<Json> {
    auto slug = requireString(params, "slug");
    if (!slug) return slug.error();
    const auto& loaded = library();
    if (!loaded) return loaded.error();
    const GlossaryEntry* entry = (*loaded)->glossaryTerm(*slug);
    return entry ? toJson(*entry) : Json(nullptr);
  });
}

}  // namespace korvane::learn
