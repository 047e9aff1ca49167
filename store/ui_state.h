// UiState: small key-value memory of the interface (remembered follow-up questions, ...), kept in
// the data folder so it survives restarts and moves with a portable install.
//
// All keys live in one JSON object file, settings/ui-state.json, read and rewritten whole through
// the FileStore (whose writes replace the file atomically). Keys are 1-64 characters of a-z, 0-9
// and "-"; a value is any JSON up to kMaxUiValueBytes serialised, the whole file at most
// kMaxUiStateBytes. A file that cannot be parsed reads as empty and, on the next write, is kept
// beside it as settings/ui-state.unreadable.json rather than lost.
//
// Holds a reference to the FileStore, which must outlive it. Not thread-safe: a read-modify-write
// assumes calls one at a time, as on the core thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "host/file_store.h"

namespace korvane::api {
class Dispatcher;
}

namespace korvane::store {

inline constexpr std::string_view kUiStateFile = "settings/ui-state.json";
inline constexpr std::string_view kUiStateUnreadableFile = "settings/ui-state.unreadable.json";
inline constexpr std::size_t kMaxUiValueBytes = 64 * 1024;
inline constexpr std::size_t kMaxUiStateBytes = 1024 * 1024;

class UiState {
 public:
  explicit UiState(const host::FileStore& files) : files_(files) {}

  static bool validKey(std::string_view key);

  // The stored value, or null when the key was never set.
  Result<Json> get(std::string_view key) const;
  // Stores the value; null removes the key. A rejected value leaves the file untouched.
  Status set(std::string_view key, const Json& value) const;

 private:
  struct Loaded {
    Json entries = Json::object();
    bool unreadable = false;
    std::string raw;  // the unreadable text, kept aside on the next write
  };
  Result<Loaded> load() const;

  const host::FileStore& files_;
};

//   uiStateGet {key} -> {value}          value null when never set
//   uiStateSet {key, value} -> null      value null removes the key
// The FileStore must outlive the dispatcher's use of these methods.
void registerUiStateMethods(api::Dispatcher& dispatcher, const host::FileStore& files);

}  // namespace korvane::store
