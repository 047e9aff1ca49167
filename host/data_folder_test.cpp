#include "host/data_folder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/temp_dir.h"

namespace korvane::host {
namespace {

namespace fs = std::filesystem;

TEST(DataFolder, PortableMarkerAsEmptyFileOrFolderSelectsKorvaneDataBesideTheExecutable) {
  testing::TempDir dir;
  fs::path exe = dir.path() / "korvane";
  fs::path user = dir.path() / "user";
  EXPECT_FALSE(isPortable(exe));
  EXPECT_EQ(resolveDataFolder(exe, user), user / "app.korvane.full");

  std::ofstream(dir.path() / "portable.flag").close();  // empty file
  EXPECT_TRUE(isPortable(exe));
  EXPECT_EQ(resolveDataFolder(exe, user), dir.path() / "KorvaneData");

  fs::remove(dir.path() / "portable.flag");
  fs::create_directory(dir.path() / "portable.flag");  // a folder counts too
  EXPECT_TRUE(isPortable(exe));
  EXPECT_EQ(resolveDataFolder(exe, user), dir.path() / "KorvaneData");

  fs::remove(dir.path() / "portable.flag");  // evaluated afresh: removing it moves back
  EXPECT_EQ(resolveDataFolder(exe, user), user / "app.korvane.full");
}

TEST(DataFolder, UnknownExecutableIsNeitherPortableNorStore) {
  EXPECT_FALSE(isPortable(std::nullopt));
  EXPECT_FALSE(isStoreInstall(std::nullopt));
  EXPECT_EQ(resolveDataFolder(std::nullopt, "/u"), fs::path("/u/app.korvane.full"));
}

TEST(DataFolder, StoreInstallLooksForWindowsAppsBetweenBackslashesInAnyCase) {
  EXPECT_TRUE(isStoreInstall(fs::path("C:\\Program Files\\WindowsApps\\Korvane_1.0\\korvane.exe")));
  EXPECT_TRUE(isStoreInstall(fs::path("c:\\program files\\WINDOWSAPPS\\k\\korvane.exe")));
  EXPECT_FALSE(isStoreInstall(fs::path("C:\\Program Files\\Korvane\\korvane.exe")));
  EXPECT_FALSE(isStoreInstall(fs::path("/opt/WindowsApps/korvane")));  // forward slashes are not it
  EXPECT_FALSE(isStoreInstall(fs::path("C:\\MyWindowsApps\\korvane.exe")));
}

TEST(DataFolder, StoreInstallKeepsThePerUserFolder) {
  testing::TempDir dir;
  fs::path exe = dir.path() / "x\\WindowsApps\\korvane.exe";
  EXPECT_TRUE(isStoreInstall(exe));
  EXPECT_EQ(resolveDataFolder(exe, dir.path()), dir.path() / "app.korvane.full");
}

TEST(DataFolder, UserDataBaseFollowsXdgDataHome) {
  const char* old = std::getenv("XDG_DATA_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(userDataBase(), fs::path("/tmp/xdg-test"));
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_NE(userDataBase(), fs::path("relative/ignored"));
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace korvane::host
