#include "rules/rpc.h"

#include "rules/adapter_json.h"

namespace korvane::rules {
namespace {

using Lookup = Json (*)(const RuleStore&, const std::string&);

// A method taking one string parameter and answering the record found, or null.
api::Dispatcher::Handler byKey(const ActiveSet& set, const char* param, Lookup lookup) {
  return [&set, param, lookup](const Json& params) -> Result<Json> {
    auto key = requireString(params, param);
    if (!key) return key.error();
    return lookup(*set.store(), *key);
  };
}

template <class T>
Json jsonOrNull(const T* value) {
  return value ? toJson(*value) : Json(nullptr);
}

}  // namespace

Json adapterListItem(const Adapter& a) {
  const Country& c = a.country;
  return Json{{"iso3", c.iso3},
              {"iso2", c.iso2},
              {"slug", c.slug},
              {"name", c.name},
              {"name_vi", c.name_vi},
              {"flag", c.flag},
              {"region", toText(c.region)},
              {"capital", c.capital},
              {"schengen", c.schengen},
              {"coverage_level", toText(a.meta.coverage_level)},
              {"tagline_vi", a.travel_knowledge.tagline_vi},
              {"cost_level", a.travel_knowledge.cost_level},
              {"rule_count", allRules(a).size()}};
}

void registerRuleMethods(api::Dispatcher& dispatcher, const ActiveSet& set) {
  dispatcher.add("ruleInfo", [&set](const Json&) -> Result<Json> { return set.info().toJson(); });
  dispatcher.add("listAdapters", [&set](const Json&) -> Result<Json> {
    Json list = Json::array();
    for (const Adapter& a : set.store()->listAdapters()) list.push_back(adapterListItem(a));
    return list;
  });
  dispatcher.add("getAdapter", byKey(set, "iso3", [](const RuleStore& s, const std::string& k) {
                   return jsonOrNull(s.getAdapter(k));
                 }));
  dispatcher.add("getAdapterBySlug",
                 byKey(set, "slug", [](const RuleStore& s, const std::string& k) {
                   return jsonOrNull(s.getAdapterBySlug(k));
                 }));
  dispatcher.add("getRule", byKey(set, "rule_id", [](const RuleStore& s, const std::string& k) {
                   return jsonOrNull(s.getRule(k));
                 }));
  dispatcher.add("getSource", byKey(set, "source_id", [](const RuleStore& s, const std::string& k) {
                   return jsonOrNull(s.getSource(k));
                 }));
  dispatcher.add("vocabulary", [](const Json&) -> Result<Json> { return vocabularyJson(); });
}

std::function<void()> publishRuleEvents(ActiveSet& set, api::EventHub& events) {
  auto listener = std::make_shared<const Listener>([&set, &events] {
    events.publish(Json{{"event", "rules"}, {"info", set.info().toJson()}});
  });
  return set.subscribe(listener);
}

}  // namespace korvane::rules
