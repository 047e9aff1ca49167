#include "host/native_services.h"

#include <gtest/gtest.h>

#include "base/base64.h"

namespace korvane::host {
namespace {

// Records what the back-end was asked and answers like a user who chose OK.
class FakeNative final : public NativeServices {
 public:
  std::string last_title, last_url;
  PickRequest last_pick;
  SaveRequest last_save;

 protected:
  void confirm(const std::string&, const std::string& title, std::function<void(bool)> done) override {
    last_title = title;
    done(true);
  }
  void message(const std::string&, const std::string& title, std::function<void()> done) override {
    last_title = title;
    done();
  }
  void pickFiles(const PickRequest& r, std::function<void(Result<std::vector<PickedFile>>)> done) override {
    last_pick = r;
    std::vector<PickedFile> files{{"scan.jpg", "image/jpeg", "\xFF\xD8"}};
    if (r.max_bytes) files.push_back({"big.krtrip", "application/octet-stream", {}, true, *r.max_bytes + 1});
    done(files);
  }
  void saveFileAs(const SaveRequest& r, std::function<void(Result<bool>)> done) override {
    last_save = r;
    done(true);
  }
  Status openExternal(const std::string& url) override {
    last_url = url;
    return {};
  }
};

Result<Json> run(FakeNative& n, std::string_view method, const Json& params) {
  Result<Json> out = makeError("none", "done was never called");
  n.call(method, params, [&](Result<Json> r) { out = std::move(r); });
  return out;
}

TEST(NativeServices, DefaultsTitlesAndPickOptions) {
  FakeNative n;
  EXPECT_EQ(*run(n, "confirmAction", {{"message", "Xóa?"}}), Json(true));
  EXPECT_EQ(n.last_title, "Xác nhận");
  ASSERT_TRUE(run(n, "showMessage", {{"message", "Xong"}}).ok());
  EXPECT_EQ(n.last_title, "Korvane");
  Json picked = *run(n, "pickFiles", Json::object());
  EXPECT_EQ(n.last_pick.extensions, (std::vector<std::string>{"pdf", "jpg", "jpeg", "png", "webp", "txt"}));
  EXPECT_TRUE(n.last_pick.multiple);
  EXPECT_EQ(picked[0]["mime"], "image/jpeg");
  EXPECT_EQ(*decodeBase64(picked[0]["bytes_b64"].get<std::string>()), "\xFF\xD8");
}

// A file over the limit comes back unread, with its size, so the interface can refuse it.
TEST(NativeServices, PickedFilesOverTheLimitAreAnsweredUnread) {
  FakeNative n;
  Json picked = *run(n, "pickFiles", {{"max_bytes", 20000000}});
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_FALSE(picked[0].contains("too_large"));
  EXPECT_EQ(picked[1], Json({{"name", "big.krtrip"}, {"mime", "application/octet-stream"},
                             {"bytes_b64", ""}, {"size", 20000001}, {"too_large", true}}));
}

TEST(NativeServices, SaveDecodesBytesAndFilters) {
  FakeNative n;
  Json params = {{"default_name", "thu.html"}, {"bytes_b64", encodeBase64("<p>")},
                 {"filters", Json::array({{{"name", "HTML"}, {"extensions", {".html", "htm"}}}})}};
  EXPECT_EQ(*run(n, "saveFileAs", params), Json(true));
  EXPECT_EQ(n.last_save.bytes, "<p>");
  EXPECT_EQ(n.last_save.filters[0].extensions, (std::vector<std::string>{"html", "htm"}));
}

TEST(NativeServices, RefusesBadParamsAndNonWebAddresses) {
  FakeNative n;
  const std::pair<std::string, Json> cases[] = {
      {"confirmAction", Json::object()},
      {"pickFiles", {{"extensions", "pdf"}}},
      {"pickFiles", {{"multiple", "yes"}}},
      {"pickFiles", {{"max_bytes", -1}}},
      {"pickFiles", {{"max_bytes", 1.5}}},
      {"saveFileAs", {{"default_name", "a"}, {"bytes_b64", "***"}}},
      {"saveFileAs", {{"default_name", "a"}, {"bytes_b64", ""}, {"filters", {{{"name", 1}}}}}},
      {"openExternal", {{"url", "file:///etc/passwd"}}},
      {"openExternal", {{"url", "javascript:alert(1)"}}},
      {"openExternal", {{"url", "https://a.example/\nx"}}},
      {"launchRockets", Json::object()},
  };
  for (const auto& [method, params] : cases) EXPECT_FALSE(run(n, method, params).ok()) << method << params;
  EXPECT_TRUE(n.last_url.empty());
  EXPECT_TRUE(run(n, "openExternal", {{"url", "HTTPS://example.org/x"}}).ok());
  EXPECT_EQ(n.last_url, "HTTPS://example.org/x");
}

TEST(NativeServices, PickedFileNames) {
  EXPECT_EQ(pickedFileName("/home/u/SCAN.JPG"), "SCAN.JPG");
  EXPECT_EQ(pickedFileName("C:\\Users\\u\\ho chieu.pdf"), "ho chieu.pdf");
  EXPECT_EQ(pickedFileName("/tmp/"), "file");
}

}  // namespace
}  // namespace korvane::host
