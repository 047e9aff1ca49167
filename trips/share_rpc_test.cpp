/*
 * Exercises the share RPC methods end to end through a dispatcher wired to a seeded workspace, a
 * manual executor and a vault over the workspace's file store. Each request goes through
 * handleJsonAsync and is settled by running the executor, so answers deferred to the worker arrive
 * before the test reads them. The tests check four things: broken files, wrong passwords, refusals
 * and malformed params leave every table's row count unchanged; an exported file imports back as a
 * new trip; the JSON export and offline pack carry their file names; and document names reach the
 * pack only from an open vault.
 */
#include "trips/share_rpc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "documents/vault_header.h"
#include "documents/vault_testing.h"
#include "host/file_store.h"
#include "tests/source_path.h"
#include "trips/share_testing.h"

namespace korvane::trips {
namespace {

// Reads a fixture from the testdata folder beside this source file, in binary so the bytes reach
// the import unchanged. A missing file gives an empty string rather than stopping the test, so
// that case fails on its expected message.
std::string fixture(const std::string& name) {
  std::ifstream in(korvane::testing::sourceFile(__FILE__).parent_path() / "testdata" / name,
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ShareRpc : public ::testing::Test {
 protected:
  // Members are built in declaration order (w, executor, files, vault, dispatcher), so files can
  // use w.commands and vault can use files and executor. The methods are registered only in the
  // body, once every member exists.
  ShareRpc() : files(w.commands), vault(files, executor) {
    registerShareMethods(dispatcher, w.trips, executor, vault);
    trip = w.seedTrip();
  }

  // Sends the call and runs the worker and the core thread until everything settled.
  Json call(const std::string& method, const Json& params) {
    // The reply may arrive inside handleJsonAsync or only once the executor runs, so it is
    // captured by reference and checked after runAll.
    Json answer;
    bool answered = false;
    dispatcher.handleJsonAsync(Json{{"id", 1}, {"method", method}, {"params", params}},
                               [&](Json a) {
                                 answer = std::move(a);
                                 answered = true;
                               });
    // Runs the worker jobs and any core-thread continuations they queue, so a deferred answer such
    // as an import's is delivered before returning.
    executor.runAll();
    EXPECT_TRUE(answered) << method;
    return answer;
  }

  testing::ShareWorkspace w;
  documents::testing::ManualExecutor executor;
  host::FileStore files;
  documents::Vault vault;
  api::Dispatcher dispatcher;
  std::string trip;
};

// Every broken file is refused with its message, and no table gains or loses a row.
TEST_F(ShareRpc, ImportOfABrokenFileShowsItsMessageAndStoresNothing) {
  // Snapshot of one row count per table; every refusal below must leave it exactly equal.
  const auto counts = w.rowCounts();
  const std::pair<const char*, const char*> cases[] = {
      {"broken_not_json.krtrip", "Tệp không phải tệp chuyến đi Korvane."},
      {"broken_truncated.krtrip", "Tệp không phải tệp chuyến đi Korvane."},
      {"broken_format_v2.krtrip", "Tệp không phải tệp chuyến đi Korvane."},
      {"broken_cipher.krtrip", "Tệp không phải tệp chuyến đi Korvane."},
      {"broken_kdf_alg.krtrip", "Tệp không phải tệp chuyến đi Korvane."},
      {"broken_iterations_999.krtrip", "Tệp bị hỏng."},
      {"broken_iterations_5000001.krtrip", "Tệp bị hỏng."},
      {"broken_iterations_fraction.krtrip", "Tệp bị hỏng."},
      {"broken_iterations_text.krtrip", "Tệp bị hỏng."},
      {"broken_data_base64.krtrip", "Tệp bị hỏng."},
      {"broken_salt_base64.krtrip", "Tệp bị hỏng."},
      {"broken_data_changed.krtrip", "Sai mật khẩu hoặc tệp đã bị thay đổi."},
      {"broken_plaintext.krtrip", "Tệp bị hỏng."},
      {"broken_kind.krtrip", "Nội dung tệp không hợp lệ."},
      {"broken_title_number.krtrip", "Nội dung tệp không hợp lệ."},
      {"broken_destination_lower.krtrip", "Nội dung tệp không hợp lệ."},
  };
  // Each fixture goes in with the same password and must come back as an error with its paired
  // message, with no table changed after that case.
  for (const auto& [file, message] : cases) {
    Json answer = call("importTripFile", {{"text", fixture(file)}, {"password", "mật khẩu đúng"}});
    EXPECT_EQ(answer["error"]["message"], message) << file;
    EXPECT_EQ(w.rowCounts(), counts) << file;
  }
  // A well-formed file opened with the wrong password gets the same message as a file whose data
  // was changed, so the two cases cannot be told apart.
  Json wrong = call("importTripFile", {{"text", fixture("good_1000.krtrip")}, {"password", "sai"}});
  EXPECT_EQ(wrong["error"]["message"], "Sai mật khẩu hoặc tệp đã bị thay đổi.");
  // A text of 20000001 characters is refused with the too-large message.
  Json large = call("importTripFile", {{"text", std::string(20000001, ' ')}, {"password", "x"}});
  EXPECT_EQ(large["error"]["message"], "Tệp quá lớn.");
  EXPECT_EQ(w.rowCounts(), counts);
  // None of the refusals fired a change notification.
  EXPECT_EQ(w.notifications, 0);
}

// The derivation is answered later: until the worker ran, the call has no answer and other
// calls are served.
TEST_F(ShareRpc, ExportAndImportRoundTripWithTheDerivationOffTheCoreThread) {
  // The export is sent directly rather than through call(), so the test can observe that it has no
  // answer before the executor runs.
  std::optional<Json> exported;
  dispatcher.handleJsonAsync(Json{{"id", 7},
                                  {"method", "exportTripFile"},
                                  {"params",
                                   {{"trip_id", trip},
                                    {"password", "mật khẩu đi Huế"},
                                    {"confirm", "mật khẩu đi Huế"},
                                    {"include_personal", false}}}},
                             [&](Json a) { exported = std::move(a); });
  EXPECT_FALSE(exported.has_value());
  // call() runs the executor itself, so the pending export may already be answered afterwards; the
  // password check must have its own result either way.
  EXPECT_TRUE(call("checkTripPassword", {{"password", "12345678"}, {"confirm", "12345678"}})
                  .contains("result"));
  // Settles anything still queued; after this the export must be answered.
  executor.runAll();
  ASSERT_TRUE(exported.has_value());
  const Json& result = (*exported)["result"];
  ASSERT_EQ(result["ok"], true) << exported->dump();
  EXPECT_EQ(result["file_name"], "da-lat-hue.krtrip");
  // The sealed file is JSON whose kdf member records 600000 iterations.
  EXPECT_EQ((*parseJson(result["text"].get<std::string>()))["kdf"]["iterations"], 600000);

  Json imported =
      call("importTripFile", {{"text", result["text"]}, {"password", "mật khẩu đi Huế"}});
  ASSERT_TRUE(imported.contains("result")) << imported.dump();
  // Import always creates a new trip, so the id differs from the exported one.
  EXPECT_NE(imported["result"]["id"], trip);
  // The export was made with include_personal false, so the imported trip carries only an empty
  // emergency contact list.
  EXPECT_EQ(imported["result"]["emergency"], Json({{"contacts", Json::array()}}));
  // Only the import notified: one notification for the whole import, none for the export or the
  // password check.
  EXPECT_EQ(w.notifications, 1);
}

TEST_F(ShareRpc, RefusalsAndMalformedParamsStoreNothing) {
  const auto counts = w.rowCounts();
  Json weak = call("exportTripFile", {{"trip_id", trip},
                                      {"password", "123456789"},
                                      {"confirm", "123456789"},
                                      {"include_personal", true}});
  // A weak password is a refusal answered as a result with ok false and a message, not as an RPC
  // error.
  EXPECT_EQ(weak["result"],
            Json({{"ok", false}, {"message_vi", "Mật khẩu chỉ gồm số cần ít nhất 10 chữ số."}}));
  // An unknown trip, unlike a weak password, is answered as an error.
  Json missing = call("exportTripFile",
                      {{"trip_id", "nope"}, {"password", "abcdefgh"}, {"confirm", "abcdefgh"}});
  EXPECT_EQ(missing["error"]["message"], "Không tìm thấy chuyến đi.");
  EXPECT_EQ(call("exportTripJson", {{"trip_id", "nope"}})["error"]["message"],
            "Không tìm thấy chuyến đi.");

  // Each entry breaks params in one way: not an object, a member of the wrong type, or a required
  // member missing. Every one must be an error.
  const std::pair<const char*, Json> bad[] = {
      {"exportTripFile", Json::array()},
      {"exportTripFile", {{"trip_id", trip}, {"password", 12345678}, {"confirm", "x"}}},
      {"exportTripFile",
       {{"trip_id", trip},
        {"password", "abcdefgh"},
        {"confirm", "abcdefgh"},
        {"include_personal", "yes"}}},
      {"importTripFile", {{"text", 5}, {"password", "x"}}},
      {"importTripFile", {{"text", "{}"}}},
      {"exportTripJson", Json::object()},
      {"buildOfflinePack", {{"trip_id", trip}, {"include_doc_names", 1}}},
      {"checkTripPassword", {{"password", "abcdefgh"}}},
  };
  for (const auto& [method, params] : bad) {
    Json answer = call(method, params);
    EXPECT_TRUE(answer.contains("error")) << method << " " << params.dump();
  }
  // None of the malformed or refused calls stored anything.
  EXPECT_EQ(w.rowCounts(), counts);
}

TEST_F(ShareRpc, JsonExportAndPackCarryTheirFileNames) {
  Json json = call("exportTripJson", {{"trip_id", trip}})["result"];
  // The file names are built from the seeded title "Đà Lạt & Huế", which becomes "da-lat-hue".
  EXPECT_EQ(json["file_name"], "da-lat-hue.korvane.json");
  EXPECT_EQ((*parseJson(json["text"].get<std::string>()))["format"], "korvane.trip.v1");
  // Names asked for while the vault is not even created: the pack simply has no such section.
  Json pack = call("buildOfflinePack", {{"trip_id", trip}, {"include_doc_names", true}})["result"];
  EXPECT_EQ(pack["file_name"], "da-lat-hue-goi-chuyen-di.html");
  // No vault header was written in this test, so the documents section is absent even with
  // include_doc_names true.
  EXPECT_EQ(pack["html"].get<std::string>().find("Giấy tờ đã chuẩn bị"), std::string::npos);
  // The title's ampersand is escaped in the pack's HTML heading.
  EXPECT_NE(pack["html"].get<std::string>().find("<h1>Đà Lạt &amp; Huế</h1>"), std::string::npos);
}

// Document names reach the pack only when asked for and while the vault is open.
TEST_F(ShareRpc, PackListsDocumentNamesOnlyFromAnOpenVault) {
  // Writes a vault header to the file store so that refreshState finds a vault and unlock can open
  // it with the matching passphrase.
  ASSERT_TRUE(files.write("vault/header.json", documents::vaultHeaderText(
                                                   documents::testing::cheapHeader("kho thử 1"))));
  ASSERT_TRUE(vault.refreshState().ok());
  // The unlock completes only when the executor runs, hence the runAll before documents are added.
  vault.unlock("kho thử 1", [](Status s) { ASSERT_TRUE(s.ok()) << s.error().message; });
  executor.runAll();
  // One document for this trip, with angle brackets in its label to check escaping, and one for
  // another trip that must not appear in the pack.
  vault.addDoc("%PDF", {{"trip_id", trip}, {"label", "Hộ chiếu <Lan>"}, {"kind", "passport"}},
               [](Result<Json> r) { ASSERT_TRUE(r.ok()) << r.error().message; });
  vault.addDoc("%PDF", {{"trip_id", "other-trip"}, {"label", "Không thuộc chuyến này"}},
               [](Result<Json> r) { ASSERT_TRUE(r.ok()); });
  executor.runAll();
  auto html = [&](bool names) {
    return call("buildOfflinePack",
                {{"trip_id", trip}, {"include_doc_names", names}})["result"]["html"]
        .get<std::string>();
  };
  const std::string listed = html(true);
  EXPECT_NE(listed.find("<li>Hộ chiếu &lt;Lan&gt;</li>"), std::string::npos);
  EXPECT_EQ(listed.find("Không thuộc chuyến này"), std::string::npos);
  // Names are left out when include_doc_names is false, even with the vault open.
  EXPECT_EQ(html(false).find("Giấy tờ đã chuẩn bị"), std::string::npos);
  vault.lock();
  // After locking, names are left out even when asked for.
  EXPECT_EQ(html(true).find("Giấy tờ đã chuẩn bị"), std::string::npos);
}

}  // namespace
}  // namespace korvane::trips
