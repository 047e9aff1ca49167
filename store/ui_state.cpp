#include "store/ui_state.h"

#include "api/dispatcher.h"

namespace korvane::store {
namespace {

Error badParams(std::string message) {
  return makeError("bad_params", std::move(message));
}

Status checkKey(std::string_view key) {
  if (!UiState::validKey(key)) return badParams("key must be 1-64 characters of a-z, 0-9 and -");
  return {};
}

}  // namespace

bool UiState::validKey(std::string_view key) {
  if (key.empty() || key.size() > 64) return false;
  for (char c : key)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

Result<UiState::Loaded> UiState::load() const {
  auto text = files_.readText(kUiStateFile);
  if (!text) return text.error();
  Loaded loaded;
  if (!*text) return loaded;
  auto parsed = parseJson(**text);
  if (parsed && parsed->is_object()) {
    loaded.entries = std::move(*parsed);
  } else {
    loaded.unreadable = true;
    loaded.raw = std::move(**text);
  }
  return loaded;
}

Result<Json> UiState::get(std::string_view key) const {
  if (auto valid = checkKey(key); !valid) return valid.error();
  auto loaded = load();
  if (!loaded) return loaded.error();
  auto found = loaded->entries.find(std::string(key));
  return found == loaded->entries.end() ? Json() : *found;
}

Status UiState::set(std::string_view key, const Json& value) const {
  if (auto valid = checkKey(key); !valid) return valid;
  if (dumpJson(value).size() > kMaxUiValueBytes) return badParams("value too large");
  auto loaded = load();
  if (!loaded) return loaded.error();
  Json entries = std::move(loaded->entries);
  if (value.is_null())
    entries.erase(std::string(key));
  else
    entries[std::string(key)] = value;
  const std::string text = dumpJson(entries);
  if (text.size() > kMaxUiStateBytes) return badParams("interface state is full");
  if (loaded->unreadable) {
    if (auto kept = files_.writeText(kUiStateUnreadableFile, loaded->raw); !kept) return kept;
  }
  return files_.writeText(kUiStateFile, text);
}

void registerUiStateMethods(api::Dispatcher& dispatcher, const host::FileStore& files) {
  UiState state(files);
  dispatcher.add("uiStateGet", [state](const Json& params) -> Result<Json> {
    auto key = requireString(params, "key");
    if (!key) return key.error();
    auto value = state.get(*key);
    if (!value) return value.error();
    return Json{{"value", std::move(*value)}};
  });
  dispatcher.add("uiStateSet", [state](const Json& params) -> Result<Json> {
    auto key = requireString(params, "key");
    if (!key) return key.error();
    if (!params.contains("value")) return badParams("missing value");
    if (auto stored = state.set(*key, params["value"]); !stored) return stored.error();
    return Json();
  });
}

}  // namespace korvane::store
