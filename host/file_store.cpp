#include "host/file_store.h"

#include "base/utf8.h"

namespace korvane::host {

Result<std::optional<std::string>> FileStore::read(std::string_view rel) const {
  auto found = commands_.exists(rel);
  if (!found) return found.error();
  if (!*found) return std::optional<std::string>{};
  auto bytes = commands_.read(rel);
  if (!bytes) return bytes.error();
  return std::optional<std::string>(std::move(bytes).value());
}

Status FileStore::write(std::string_view rel, std::string_view bytes) const {
  return commands_.write(rel, bytes);
}

Result<std::optional<std::string>> FileStore::readText(std::string_view rel) const {
  auto bytes = read(rel);
  if (!bytes) return bytes.error();
  if (!bytes->has_value()) return std::optional<std::string>{};
  return std::optional<std::string>(repairUtf8(**bytes));
}

}  // namespace korvane::host
