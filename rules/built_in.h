// The built-in adapter set: the documents of data/adapters/ embedded in the executable
// (compressed) by the build, validated and indexed once per process.
//
// builtInStore() builds on first call and returns the same result on every later call; a failure
// there means a shipped document is invalid (a build defect), and the result carries the
// validation error naming its ISO3. Thread-safe (the first call builds under C++ static
// initialisation).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/embedded.h"
#include "base/json.h"
#include "base/result.h"
#include "rules/active_set.h"
#include "rules/rule_store.h"

namespace korvane::rules {

inline constexpr const char* kBuiltInDataVersion = "2026.10.1";

// Generated from data/adapters/ (tools/embed_assets).
extern const EmbeddedFile kEmbeddedAdapters[];
extern const std::size_t kEmbeddedAdapterCount;

// The embedded *.json documents, parsed, in file-name order. Other files (README) are skipped.
Result<std::vector<Json>> builtInDocuments();

const Result<std::shared_ptr<const RuleStore>>& builtInStore();

// {source "bundled", data_version 2026.10.1, installed_at null, pack_created_at null,
//  adapter_count = the store's count}
RuleInfo builtInInfo(const RuleStore& store);

}  // namespace korvane::rules
