#include "host/host_commands.h"

#include <gtest/gtest.h>

#include <fstream>

#include "api/dispatcher.h"
#include "base/base64.h"
#include "host/file_store.h"
#include "tests/temp_dir.h"

namespace korvane::host {
namespace {

namespace fs = std::filesystem;

class HostCommandsTest : public ::testing::Test {
 protected:
  HostCommandsTest() : commands(fixedDataLocation(dir.path() / "data")), store(commands) {
    registerHostCommands(dispatcher, commands);
  }

  Json rpc(const std::string& method, Json params) {
    return dispatcher.handleJson(Json{{"id", 1}, {"method", method}, {"params", std::move(params)}});
  }
  static std::string errorOf(const Json& answer) {
    return answer.contains("error") ? answer["error"]["message"].get<std::string>() : "";
  }
  fs::path data() const { return dir.path() / "data"; }

  testing::TempDir dir;
  HostCommands commands;
  FileStore store;
  api::Dispatcher dispatcher;
};

TEST_F(HostCommandsTest, PathRule) {
  const std::string rejected[] = {"../x",  "C:\\x", "\\x",      "./x",   "",           "\\\\?\\C:\\x",
                                  "//server/share", "/etc/passwd", "a/../b", "C:x", std::string("a\0b", 3),
                                  "a\\..\\..\\b", ".",  "/",  "a/C:/b"};
  for (const std::string& rel : rejected) {
    auto r = resolveRelativePath("/data", rel);
    ASSERT_FALSE(r.ok()) << rel;
    EXPECT_EQ(r.error().message, "invalid path") << rel;
    EXPECT_EQ(errorOf(rpc("data_exists", {{"rel", rel}})), "invalid path") << rel;
  }
  const std::pair<std::string, std::string> accepted[] = {
      {"a/./b", "/data/a/b"},
      {"a//b", "/data/a/b"},
      {"vault\\blobs\\0b8f.bin", "/data/vault/blobs/0b8f.bin"},
      {"packs/current.json/", "/data/packs/current.json"},
      {"a.b/.c", "/data/a.b/.c"},
  };
  for (const auto& [rel, expected] : accepted) {
    auto r = resolveRelativePath("/data", rel);
    ASSERT_TRUE(r.ok()) << rel;
    EXPECT_EQ(r->string(), expected);
  }
  EXPECT_FALSE(fs::exists(data()));  // refusals touch nothing
}

TEST_F(HostCommandsTest, WriteCreatesParentsReplacesAtomicallyAndLeavesNoTemporary) {
  ASSERT_TRUE(commands.write("vault/index.bin", "one").ok());
  ASSERT_TRUE(commands.write("vault/index.bin", std::string("two\0bytes", 9)).ok());
  EXPECT_EQ(*commands.read("vault/index.bin"), std::string("two\0bytes", 9));
  EXPECT_FALSE(fs::exists(data() / "vault/index.tmp"));
  ASSERT_TRUE(commands.write("noext", "x").ok());
  EXPECT_FALSE(fs::exists(data() / "noext.tmp"));
  EXPECT_EQ(temporarySibling("/d/vault/index.bin"), fs::path("/d/vault/index.tmp"));
  EXPECT_EQ(temporarySibling("/d/noext"), fs::path("/d/noext.tmp"));
}

TEST_F(HostCommandsTest, FailedRenameLeavesOldTargetUntouched) {
  ASSERT_TRUE(commands.write("box/file.json", "old").ok());
  fs::create_directories(data() / "box/dir.json/inner");  // a non-empty folder cannot be replaced by a file
  auto s = commands.write("box/dir.json", "new");
  EXPECT_FALSE(s.ok());
  EXPECT_TRUE(fs::is_directory(data() / "box/dir.json/inner"));
  EXPECT_EQ(*commands.read("box/file.json"), "old");
}

TEST_F(HostCommandsTest, ReadFailuresCarryTheSystemText) {
  auto missing = commands.read("nothing.bin");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "No such file or directory");
  ASSERT_TRUE(commands.write("folder/x", "1").ok());
  EXPECT_FALSE(commands.read("folder").ok());
}

TEST_F(HostCommandsTest, RemoveFolderFileAndMissingPath) {
  ASSERT_TRUE(commands.write("vault/blobs/a.bin", "a").ok());
  ASSERT_TRUE(commands.write("vault/blobs/b.bin", "b").ok());
  ASSERT_TRUE(commands.write("vault/header.json", "{}").ok());
  ASSERT_TRUE(commands.remove("vault/header.json").ok());
  EXPECT_FALSE(*commands.exists("vault/header.json"));
  ASSERT_TRUE(commands.remove("vault").ok());
  EXPECT_FALSE(fs::exists(data() / "vault"));
  EXPECT_TRUE(commands.remove("never/was/here").ok());
}

TEST_F(HostCommandsTest, ListSortsByBytesAndTreatsMissingAsEmpty) {
  EXPECT_TRUE(commands.list("nowhere")->empty());
  for (const char* name : {"b", "B", "a"}) ASSERT_TRUE(commands.write(std::string("l/") + name, "").ok());
  ASSERT_TRUE(commands.write("l/sub/x", "").ok());
  EXPECT_EQ(*commands.list("l"), (std::vector<std::string>{"B", "a", "b", "sub"}));
  EXPECT_FALSE(commands.list("l/a").ok());  // a file is not a folder
}

TEST_F(HostCommandsTest, FileStoreReadOfMissingFileIsNothingAndTextRepairsUtf8) {
  auto missing = store.read("packs/current.json");
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing->has_value());
  ASSERT_TRUE(store.write("t.txt", "Vi\xE1\xBB\x87t \xFF").ok());
  auto text = store.readText("t.txt");
  ASSERT_TRUE(text.ok() && text->has_value());
  EXPECT_EQ(**text, "Vi\xE1\xBB\x87t \xEF\xBF\xBD");
}

TEST_F(HostCommandsTest, AppPathsCreatesTheThreeFoldersOnFirstAsk) {
  EXPECT_FALSE(fs::exists(data()));
  Json paths = rpc("app_paths", Json::object())["result"];
  EXPECT_EQ(paths["data_dir"], data().string());
  EXPECT_EQ(paths["vault_dir"], (data() / "vault").string());
  EXPECT_EQ(paths["packs_dir"], (data() / "packs").string());
  EXPECT_EQ(paths["portable"], false);
  EXPECT_EQ(paths["store"], false);
  EXPECT_TRUE(fs::is_directory(data() / "vault"));
  EXPECT_TRUE(fs::is_directory(data() / "packs"));
}

TEST_F(HostCommandsTest, AppPathsReportsTheSystemErrorWhenTheFolderCannotBeMade) {
  std::ofstream(dir.path() / "data").put('x');  // a file where the folder should be
  EXPECT_FALSE(errorOf(rpc("app_paths", Json::object())).empty());
}

TEST_F(HostCommandsTest, SystemInfoReportsTheRealMachine) {
  Json info = rpc("system_info", Json::object())["result"];
  EXPECT_EQ(info["os"], "linux");
  EXPECT_GE(info["cpu_threads"].get<int>(), 1);
  EXPECT_FALSE(info["arch"].get<std::string>().empty());
}

TEST_F(HostCommandsTest, RpcWriteRefusesBadPathHeaderAndBodyWithoutWriting) {
  EXPECT_EQ(errorOf(rpc("data_write", {{"rel", "vault/\xE1\xBA\xA1.bin"}, {"bytes_b64", "AA=="}})), "missing x-path");
  EXPECT_EQ(errorOf(rpc("data_write", {{"bytes_b64", "AA=="}})), "missing x-path");
  EXPECT_EQ(errorOf(rpc("data_write", {{"rel", 5}, {"bytes_b64", "AA=="}})), "missing x-path");
  EXPECT_EQ(errorOf(rpc("data_write", {{"rel", "a.bin"}})), "expected raw body");
  EXPECT_EQ(errorOf(rpc("data_write", {{"rel", "a.bin"}, {"bytes_b64", "not base64!"}})), "expected raw body");
  EXPECT_EQ(errorOf(rpc("data_write", {{"rel", "../a.bin"}, {"bytes_b64", "AA=="}})), "invalid path");
  EXPECT_FALSE(fs::exists(data()));
  EXPECT_NE(errorOf(rpc("data_read", {{"rel", 3}})).find("\"rel\""), std::string::npos);
}

TEST_F(HostCommandsTest, RpcRoundTripOfBytes) {
  std::string bytes("\x00\x01\xFFkorvane", 10);
  Json written = rpc("data_write", {{"rel", "x/y.bin"}, {"bytes_b64", encodeBase64(bytes)}});
  EXPECT_TRUE(written.contains("result")) << written.dump();
  EXPECT_EQ(rpc("data_exists", {{"rel", "x/y.bin"}})["result"], true);
  Json read = rpc("data_read", {{"rel", "x/y.bin"}})["result"];
  EXPECT_EQ(*decodeBase64(read["bytes_b64"].get<std::string>()), bytes);
  EXPECT_EQ(rpc("data_list", {{"rel", "x"}})["result"], Json::array({"y.bin"}));
  EXPECT_TRUE(rpc("data_remove", {{"rel", "x"}}).contains("result"));
  EXPECT_EQ(rpc("data_exists", {{"rel", "x/y.bin"}})["result"], false);
}

}  // namespace
}  // namespace korvane::host
