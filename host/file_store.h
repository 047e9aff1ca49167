// FileStore: the core's whole-file storage inside the data folder, over the host commands.
//
// The only way the vault and the data-pack installer touch disk. read() of a missing file is
// nothing, not an error; text is UTF-8 both ways (invalid bytes read back as U+FFFD). Holds a
// reference to the HostCommands it wraps, which must outlive it. Same thread contract as
// HostCommands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "host/host_commands.h"

namespace korvane::host {

class FileStore {
 public:
  explicit FileStore(const HostCommands& commands) : commands_(commands) {}

  Result<std::optional<std::string>> read(std::string_view rel) const;
  Status write(std::string_view rel, std::string_view bytes) const;
  Result<bool> exists(std::string_view rel) const { return commands_.exists(rel); }
  Status remove(std::string_view rel) const { return commands_.remove(rel); }
  Result<std::vector<std::string>> list(std::string_view rel) const { return commands_.list(rel); }
  Result<std::optional<std::string>> readText(std::string_view rel) const;
  Status writeText(std::string_view rel, std::string_view text) const { return write(rel, text); }

 private:
  const HostCommands& commands_;
};

}  // namespace korvane::host
