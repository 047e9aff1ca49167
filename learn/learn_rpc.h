// RPC methods of the learning library.
//
//   articlesByLevel {} -> [{level, order, label_vi, goal_vi, articles: [{slug, title, summary}]}]
//   articleBySlug {slug} -> {article, level_label_vi, glossary: [entry], related: [{slug, title}]}
//                           or null when no article has the slug
//   glossaryTerm {slug} -> entry or null
//
// `glossary` and `related` follow the article's order and skip slugs that do not resolve. A
// broken shipped set is the error "learn_data_invalid". Runs on the core thread; the shipped set
// is immutable once built.
#pragma once

#include "api/dispatcher.h"
#include "learn/library.h"

namespace korvane::learn {

void registerLearnMethods(api::Dispatcher& dispatcher);

// articleBySlug's answer for an article of `library`.
Json articlePageJson(const Library& library, const Article& article);

}  // namespace korvane::learn
