#include "host/app_updater.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <mutex>

#include "base/base64.h"
#include "base/ed25519.h"
#include "host/minisign.h"
#include "tests/loopback_server.h"
#include "tests/temp_dir.h"

namespace korvane::host {
namespace {

namespace fs = std::filesystem;

const std::string kKeyId = "\xa1\xb2\xc3\xd4\xe5\xf6\x07\x18";
const std::string kPackage = std::string(300 * 1024, 'N') + "new program";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class AppUpdaterTest : public ::testing::Test {
 protected:
  AppUpdaterTest() {
    seed = ed25519Generate()->private_key;
    signature = *minisignSign(seed, kKeyId, kPackage, true, "timestamp:1\tfile:korvane");
    server.server.Get("/desktop/linux-x86_64/latest.json",
                      [this](const httplib::Request&, httplib::Response& res) {
                        std::lock_guard lock(mutex);
                        res.status = manifest_status;
                        res.set_content(dumpJson(manifest), "application/json");
                      });
    server.server.Get("/download/korvane", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex);
      res.set_content(package, "application/octet-stream");
    });
    server.start();
    client.emplace(AllowList::standardWith({server.origin()}));
    std::ofstream(executable, std::ios::binary) << "old program";
    fs::permissions(executable, fs::perms::owner_all);
    offer("0.2.0", encodeBase64(signature));
  }
  ~AppUpdaterTest() override { core.stop(); }

  void offer(const std::string& version, const std::string& sig) {
    std::lock_guard lock(mutex);
    manifest =
        Json{{"version", version},
             {"notes", "Sửa lỗi.\nNhanh hơn."},
             {"pub_date", "2026-12-01T00:00:00Z"},
             {"platforms",
              {{"linux-x86_64", {{"url", server.url("/download/korvane")}, {"signature", sig}}}}}};
  }

  UpdaterConfig config() {
    UpdaterConfig c;
    c.endpoint = server.url("/desktop/linux-x86_64/latest.json");
    c.platform = "linux-x86_64";
    c.public_key = encodeBase64(*minisignPublicKeyText(seed, kKeyId));
    c.current_version = "0.1.0";
    c.executable = [this] { return std::optional<fs::path>(executable); };
    c.restart = [this](const fs::path& path) {
      restarted_with = path;
      return Status();
    };
    return c;
  }

  std::unique_ptr<AppUpdater> updater(bool portable = false, bool store = false) {
    DataLocation location{[this] { return dir.path(); }, [portable] { return portable; },
                          [store] { return store; }};
    auto made = std::make_unique<AppUpdater>(
        *client, location, core,
        [this](const Json& event) {
          std::lock_guard lock(mutex);
          events.push_back(event);
        },
        config());
    made->setHostPresent(true);
    return made;
  }

  // Runs one call on the core thread and waits for its answer.
  Result<Json> await(const std::function<void(AppUpdater::Reply)>& start) {
    std::promise<Result<Json>> answer;
    core.post([&] { start([&](Result<Json> r) { answer.set_value(std::move(r)); }); });
    return answer.get_future().get();
  }

  testing::TempDir dir;
  fs::path executable = dir.path() / "korvane";
  testing::LoopbackServer server;
  std::optional<HttpClient> client;
  api::CoreThread core;
  std::string seed, signature;
  std::mutex mutex;
  Json manifest;
  int manifest_status = 200;
  std::string package = kPackage;
  std::vector<Json> events;
  std::optional<fs::path> restarted_with;
};

TEST_F(AppUpdaterTest, ASignedReleaseReplacesTheExecutableReportsProgressAndRestarts) {
  auto u = updater();
  auto checked = await([&](auto reply) { u->check(reply); });
  ASSERT_TRUE(checked.ok());
  EXPECT_EQ(*checked,
            Json::parse(R"({"available":true,"version":"0.2.0","notes":"Sửa lỗi.\nNhanh hơn.",
                                      "update":{"version":"0.2.0"}})"));
  auto installed = await([&](auto reply) { u->install("0.2.0", reply); });
  ASSERT_TRUE(installed.ok()) << installed.error().message;
  EXPECT_EQ(readFile(executable), kPackage);
  ASSERT_TRUE(restarted_with);
  EXPECT_EQ(*restarted_with, executable);
  EXPECT_TRUE((fs::status(executable).permissions() & fs::perms::owner_exec) != fs::perms::none);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);  // no temporary file left

  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front()["stage"], "Started");
  EXPECT_EQ(events.front()["content_length"], kPackage.size());
  std::uint64_t received = 0;
  for (std::size_t i = 1; i < events.size(); ++i) {
    EXPECT_EQ(events[i]["stage"], "Progress");
    received += events[i]["chunk_length"].get<std::uint64_t>();
  }
  EXPECT_EQ(received, kPackage.size());
}

TEST_F(AppUpdaterTest, ABadSignatureOrAnAlteredPackageReplacesNothing) {
  std::string other_seed = ed25519Generate()->private_key;
  const std::string forged = *minisignSign(other_seed, kKeyId, kPackage, false, "c");
  struct Case {
    std::string signature, package;
  } cases[] = {{forged, kPackage}, {signature, kPackage + "!"}, {"not a signature", kPackage}};
  for (const Case& c : cases) {
    offer("0.2.0", c.signature);
    {
      std::lock_guard lock(mutex);
      package = c.package;
    }
    auto u = updater();
    ASSERT_TRUE(await([&](auto reply) { u->check(reply); }).ok());
    auto refused = await([&](auto reply) { u->install("0.2.0", reply); });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(
        refused.error().message,
        "Không cài được bản cập nhật (chữ ký không hợp lệ). Ứng dụng hiện tại không thay đổi.");
    EXPECT_EQ(readFile(executable), "old program");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
  }
  EXPECT_FALSE(restarted_with);
}

TEST_F(AppUpdaterTest, StorePortableAndPreviewAnswerWithoutContactingTheServer) {
  struct Case {
    bool host, portable, store;
    const char* text;
  } cases[] = {
      {false, true, true, kAppUpdateNoHostVi},
      {true, true, true, kAppUpdateStoreVi},  // the store test comes first
      {true, false, true, kAppUpdateStoreVi},
      {true, true, false, kAppUpdatePortableVi},
  };
  for (const Case& c : cases) {
    auto u = updater(c.portable, c.store);
    u->setHostPresent(c.host);
    auto answer = await([&](auto reply) { u->check(reply); });
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(*answer, (Json{{"available", false}, {"error_vi", c.text}}));
    EXPECT_FALSE(await([&](auto reply) { u->install("0.2.0", reply); }).ok());
  }
  EXPECT_EQ(server.hits, 0);
  EXPECT_EQ(readFile(executable), "old program");
}

TEST_F(AppUpdaterTest, ReportsNoNewerReleaseAndFailedChecks) {
  offer("0.1.0", encodeBase64(signature));
  auto u = updater();
  EXPECT_EQ(*await([&](auto reply) { u->check(reply); }), (Json{{"available", false}}));
  // Nothing was offered, so nothing can be installed.
  EXPECT_FALSE(await([&](auto reply) { u->install("0.1.0", reply); }).ok());

  {
    std::lock_guard lock(mutex);
    manifest_status = 500;
  }
  EXPECT_EQ((*await([&](auto reply) { u->check(reply); }))["error_vi"],
            "Không kiểm tra được cập nhật ứng dụng (HTTP 500).");
  {
    std::lock_guard lock(mutex);
    manifest_status = 200;
    manifest = Json{{"version", "0.3.0"}, {"platforms", {{"windows-x86_64", Json::object()}}}};
  }
  EXPECT_EQ((*await([&](auto reply) { u->check(reply); }))["error_vi"],
            "Không kiểm tra được cập nhật ứng dụng (tệp phát hành không hợp lệ: không có bản cho "
            "linux-x86_64).");
}

TEST(AppVersionTest, ComparesDottedNumbers) {
  EXPECT_EQ(compareAppVersions("0.2.0", "0.1.9"), 1);
  EXPECT_EQ(compareAppVersions("v1.0", "1.0.0"), 0);
  EXPECT_EQ(compareAppVersions("1.0.10", "1.0.9"), 1);
  EXPECT_EQ(compareAppVersions("1.0.0-beta", "0.1.0"), std::nullopt);
  EXPECT_EQ(compareAppVersions("", "0.1.0"), std::nullopt);
}

TEST(ReplaceFileTest, LeavesTheTargetAloneWhenTheFolderCannotBeWritten) {
  testing::TempDir dir;
  fs::path target = dir.path() / "missing-folder" / "korvane";
  EXPECT_FALSE(replaceFileAtomically(target, "x").ok());
  EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace korvane::host
