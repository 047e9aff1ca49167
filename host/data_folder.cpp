#include "host/data_folder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

#if defined(__linux__)
#include <pwd.h>
#include <unistd.h>
#endif

namespace korvane::host {
namespace fs = std::filesystem;

std::optional<fs::path> currentExecutablePath() {
#if defined(__linux__)
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec || p.empty()) return std::nullopt;
  return p;
#else
  return std::nullopt;
#endif
}

fs::path userDataBase() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg);
  const char* home = std::getenv("HOME");
#if defined(__linux__)
  if (!home || !*home) {
    if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
  }
#endif
  return fs::path(home && *home ? home : "/") / ".local" / "share";
}

bool isPortable(const std::optional<fs::path>& executable) {
  if (!executable || !executable->has_parent_path()) return false;
  fs::path folder = executable->parent_path();
  std::error_code ec;
  // A file of any content, an empty one, or even a folder counts; a failing query is absence.
  return fs::exists(fs::symlink_status(folder / kPortableMarker, ec)) && !ec;
}

bool isStoreInstall(const std::optional<fs::path>& executable) {
  if (!executable) return false;
  std::string text = executable->string();
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text.find("\\windowsapps\\") != std::string::npos;
}

fs::path resolveDataFolder(const std::optional<fs::path>& executable, const fs::path& user_base) {
  if (isPortable(executable)) return executable->parent_path() / kPortableFolder;
  return user_base / kAppIdentifier;
}

DataLocation systemDataLocation() {
  return DataLocation{
      [] { return resolveDataFolder(currentExecutablePath(), userDataBase()); },
      [] { return isPortable(currentExecutablePath()); },
      [] { return isStoreInstall(currentExecutablePath()); },
  };
}

DataLocation fixedDataLocation(fs::path folder) {
  fs::path absolute = fs::absolute(folder);
  return DataLocation{[absolute] { return absolute; }, [] { return false; }, [] { return false; }};
}

}  // namespace korvane::host
