/*
 * Exercises tripDocumentFindings through the full set of core services and the methods they
 * register, posting each request to the core thread as a transport would. The test creates a trip
 * to JPN and checks the call fails before a vault exists. It then unlocks a vault, adds a passport
 * that expires during the trip, and expects the matching finding. Finally it checks an unknown
 * trip, bad parameters, and a locked vault.
 */
#include "trips/document_findings_rpc.h"

#include <gtest/gtest.h>

#include <future>

#include "api/register.h"
#include "base/base64.h"
#include "tests/temp_dir.h"

namespace korvane::trips {
namespace {

// Through the real composition root, the shipped rule data and a real vault.
class DocumentFindingsRpc : public ::testing::Test {
 protected:
  DocumentFindingsRpc() : services(host::fixedDataLocation(dir.path()), events) {
    services.registerAll(dispatcher);
  }
  // Posted to the core thread and answered whenever done, as a transport calls: the vault's
  // create and addDoc finish on a worker.
  Json rpc(const std::string& method, Json params = Json::object()) {
    // The promise is shared so the posted task and its answer callback each hold it by copy. get()
    // blocks the test thread until the dispatcher answers, which may happen after work finishes on
    // a worker.
    auto answer = std::make_shared<std::promise<Json>>();
    auto ready = answer->get_future();
    Json request{{"id", 1}, {"method", method}, {"params", std::move(params)}};
    services.coreThread().post([this, request, answer] {
      dispatcher.handleJsonAsync(request, [answer](Json a) { answer->set_value(std::move(a)); });
    });
    return ready.get();
  }

  testing::TempDir dir;
  api::EventHub events;
  api::Dispatcher dispatcher;
  api::CoreServices services;
};

TEST_F(DocumentFindingsRpc, FindsAPassportThatEndsBeforeTheReturnAndRefusesWhileLocked) {
  Json trip = rpc("createTrip", {{"destinations", {"JPN"}},
                                 {"depart_date", "2027-03-01"},
                                 {"return_date", "2027-03-10"},
                                 {"self", {{"passport_country", "VNM"}, {"age", 34}}}})["result"];
  const std::string trip_id = trip["id"];
  Json members = rpc("listMembers", {{"trip_id", trip_id}})["result"];
  ASSERT_EQ(members.size(), 1u) << members.dump();
  const std::string member_id = members[0]["id"];

  // Before init there is no vault, so the call is an error.
  EXPECT_TRUE(rpc("tripDocumentFindings", {{"trip_id", trip_id}}).contains("error"));  // no vault
  ASSERT_EQ(rpc("init", {{"passphrase", "một hai ba bốn"}})["result"], "unlocked");
  Json meta{{"trip_id", trip_id},  {"member_id", member_id},
            {"kind", "passport"},  {"label", "Hộ chiếu"},
            {"fields", {{"expiry_date", "2027-03-05"}}}};
  // The expiry, 2027-03-05, falls before the return on 2027-03-10, which is what yields
  // passport_expires_before_return below.
  ASSERT_TRUE(rpc("addDoc", {{"bytes_b64", encodeBase64("x")}, {"meta", meta}}).contains("result"));

  Json answer = rpc("tripDocumentFindings", {{"trip_id", trip_id}});
  ASSERT_EQ(answer["result"].size(), 1u) << answer.dump();
  EXPECT_EQ(answer["result"][0]["member_id"], member_id);
  EXPECT_EQ(answer["result"][0]["findings"][0]["code"], "passport_expires_before_return");

  EXPECT_EQ(rpc("tripDocumentFindings", {{"trip_id", "nope"}})["result"], nullptr);
  for (const Json& bad : {Json::object(), Json{{"trip_id", 3}},
                          Json{{"trip_id", trip_id}, {"now", "hôm qua"}}})
    EXPECT_TRUE(rpc("tripDocumentFindings", bad).contains("error")) << bad.dump();
  // After locking, the same call becomes an error again.
  rpc("lock");
  EXPECT_TRUE(rpc("tripDocumentFindings", {{"trip_id", trip_id}}).contains("error"));
}

}  // namespace
}  // namespace korvane::trips
