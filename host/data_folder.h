// Where the user's data lives: the portable folder beside the executable, or the per-user
// application data folder.
//
// Every answer is computed afresh from the executable's location and the marker file, so
// creating or deleting `portable.flag` while the program runs moves later file operations.
// Nothing here creates folders. Pure functions of their inputs plus file-system queries;
// safe to call from any thread.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace korvane::host {

inline constexpr const char* kAppIdentifier = "app.korvane.full";
inline constexpr const char* kPortableMarker = "portable.flag";
inline constexpr const char* kPortableFolder = "KorvaneData";

// Full path of the running executable, or nothing when the platform cannot say.
std::optional<std::filesystem::path> currentExecutablePath();

// The platform's per-user application data base ($XDG_DATA_HOME, else ~/.local/share).
std::filesystem::path userDataBase();

bool isPortable(const std::optional<std::filesystem::path>& executable);
bool isStoreInstall(const std::optional<std::filesystem::path>& executable);
std::filesystem::path resolveDataFolder(const std::optional<std::filesystem::path>& executable,
                                        const std::filesystem::path& user_base);

// The data location a host works with. Each member is called on every use.
struct DataLocation {
  std::function<std::filesystem::path()> data_dir;
  std::function<bool()> portable;
  std::function<bool()> store;
};

// The desktop rule: executable + marker, else the per-user folder.
DataLocation systemDataLocation();
// A fixed folder (the preview's --data-dir, tests); portable and store are false.
DataLocation fixedDataLocation(std::filesystem::path folder);

}  // namespace korvane::host
