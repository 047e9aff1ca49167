#include "rules/built_in.h"

#include "base/gzip.h"
#include "rules/validator.h"

namespace korvane::rules {

Result<std::vector<Json>> builtInDocuments() {
  std::vector<Json> documents;
  for (std::size_t i = 0; i < kEmbeddedAdapterCount; ++i) {
    const EmbeddedFile& file = kEmbeddedAdapters[i];
    std::string_view path = file.path;
    if (!path.ends_with(".json")) continue;
    auto text = gunzip(file.gzip);
    if (!text)
      return makeError("adapter_invalid",
                       "data/adapters/" + std::string(path) + ": " + text.error().message);
    auto document = parseAdapterText(*text);
    if (!document)
      return makeError("adapter_invalid",
                       "data/adapters/" + std::string(path) + ": " + document.error().message);
    documents.push_back(std::move(*document));
  }
  return documents;
}

const Result<std::shared_ptr<const RuleStore>>& builtInStore() {
  static const Result<std::shared_ptr<const RuleStore>> store =
      []() -> Result<std::shared_ptr<const RuleStore>> {
    auto documents = builtInDocuments();
    if (!documents) return documents.error();
    return buildRuleStore(*documents, kBuiltInDataVersion);
  }();
  return store;
}

RuleInfo builtInInfo(const RuleStore& store) {
  return RuleInfo{"bundled", kBuiltInDataVersion, std::nullopt, std::nullopt,
                  static_cast<Int>(store.adapterCount())};
}

}  // namespace korvane::rules
