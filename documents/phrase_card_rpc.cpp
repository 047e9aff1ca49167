/*
 * Exposes the wallet card through the dispatcher as two methods: cardLanguages lists the local
 * languages a country's card can use, and walletCard checks its parameters, loads the phrase table
 * and the country's adapter from the active rule store, then builds the card model. Both read the
 * table through phraseTable(), so a parse error of the shipped table becomes the method's error.
 */
#include "documents/phrase_card_rpc.h"

#include "api/dispatcher.h"
#include "documents/phrase_card.h"

namespace korvane::documents {
namespace {

Result<std::string> languageParam(const Json& params) {
  auto member = params.find("language");
  // An absent or null language means the card's first language is used.
  if (member == params.end() || member->is_null()) return std::string();
  if (!member->is_string()) return makeError("bad_params", "language must be text");
  return member->get<std::string>();
}

Result<Json> walletCardMethod(const rules::ActiveSet& set, const Json& params) {
  // Parameters are checked in this order, iso3, values, then language, before the table or adapter
  // is touched, so the first bad one is the error returned.
  auto iso3 = requireString(params, "iso3");
  if (!iso3) return iso3.error();
  auto values = cardValuesFromJson(params.contains("values") ? params["values"] : Json());
  if (!values) return values.error();
  auto language = languageParam(params);
  if (!language) return language.error();
  const auto& table = phraseTable();
  if (!table) return table.error();
  std::shared_ptr<const rules::RuleStore> store = set.store();
  const rules::Adapter* adapter = store->getAdapter(*iso3);
  if (!adapter)
    return makeError("no_adapter",
                     "Chưa có dữ liệu quốc gia cho " + *iso3 + " để làm thẻ khẩn cấp.");
  return walletCard(adapter->country, *table, *values, *language);
}

}  // namespace

void registerPhraseCardMethods(api::Dispatcher& dispatcher, const rules::ActiveSet& set) {
  dispatcher.add("cardLanguages", [](const Json& params) -> Result<Json> {
    auto iso3 = requireString(params, "iso3");
    if (!iso3) return iso3.error();
    const auto& table = phraseTable();
    if (!table) return table.error();
    Json out = Json::array();
    for (const PhraseLanguage* language : cardLanguages(*table, *iso3))
      out.push_back(
          Json{{"code", language->code}, {"name_vi", language->name_vi}, {"rtl", language->rtl}});
    return out;
  });
  dispatcher.add("walletCard", [&set](const Json& params) -> Result<Json> {
    // walletCard checks for an object itself; cardLanguages relies on requireString alone.
    if (!params.is_object()) return makeError("bad_params", "params must be an object");
    return walletCardMethod(set, params);
  });
}

}  // namespace korvane::documents
