#include "trips/customs_rpc.h"

#include "base/now_param.h"
#include "trips/customs.h"
#include "trips/customs_return.h"

namespace korvane::trips {
namespace {

namespace r = rules;

Result<std::string> textParam(const Json& params, const char* name) {
  if (!params.is_object() || !params.contains(name) || params[name].is_null()) return std::string();
  if (!params[name].is_string())
    return makeError("bad_params", std::string(name) + " must be text");
  return params[name].get<std::string>();
}

}  // namespace

void registerCustomsMethods(api::Dispatcher& dispatcher, const r::ActiveSet& set) {
  dispatcher.add("searchCustomsItems", [](const Json& params) -> Result<Json> {
    auto query = textParam(params, "query");
    if (!query) return query.error();
    auto scope = textParam(params, "scope");
    if (!scope) return scope.error();
    if (!scope->empty() && *scope != "all" && *scope != "medicine")
      return makeError("bad_params", "scope must be all or medicine");
    Json keys = Json::array();
    for (r::CustomsItem item :
         searchCustomsItems(*query, *scope == "medicine" ? ItemScope::kMedicine : ItemScope::kAll))
      keys.push_back(r::toText(item));
    return keys;
  });

  dispatcher.add("customsByItem", [&set](const Json& params) -> Result<Json> {
    auto key = requireString(params, "item_key");
    if (!key) return key.error();
    auto item = r::parseEnum<r::CustomsItem>(*key);
    if (!item) return makeError("bad_params", "item_key is not a customs item");
    auto now = nowParam(params);
    if (!now) return now.error();
    std::shared_ptr<const r::RuleStore> store = set.store();
    Json out = Json::array();
    for (const CustomsLookup& lookup : customsByItem(*store, *item, *now))
      out.push_back(toJson(lookup));
    return out;
  });

  dispatcher.add("returnCustoms", [](const Json& params) -> Result<Json> {
    auto query = textParam(params, "query");
    if (!query) return query.error();
    auto now = nowParam(params);
    if (!now) return now.error();
    const auto& loaded = returnCustoms();
    if (!loaded) return loaded.error();
    return returnCustomsJson(**loaded, *query, *now);
  });

  dispatcher.add("tripCustoms", [&set](const Json& params) -> Result<Json> {
    if (!params.is_object() || !params.contains("destinations") ||
        !params["destinations"].is_array())
      return makeError("bad_params", "destinations must be a list of ISO3 codes");
    std::vector<std::string> codes;
    for (const Json& code : params["destinations"]) {
      if (!code.is_string())
        return makeError("bad_params", "destinations must be a list of ISO3 codes");
      codes.push_back(code.get<std::string>());
    }
    std::shared_ptr<const r::RuleStore> store = set.store();
    return tripCustomsJson(*store, codes);
  });
}

}  // namespace korvane::trips
