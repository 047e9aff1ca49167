/*
 * Runs the three packing RPC methods end to end through the dispatcher that CoreServices wires up
 * over a temporary data directory and the shipped rule data. The rpc helper sends a raw request;
 * result expects no error and unwraps the result; japanTrip creates a trip through createTrip with
 * one self member aged 34; item finds an item in a list's JSON. The tests cover trip-derived
 * dates, children and ticks, the undated-trip fallback, answers taken straight from the data, and
 * rejection of malformed params.
 */
#include "trips/packing_rpc.h"

#include <gtest/gtest.h>

#include "api/register.h"
#include "tests/temp_dir.h"

namespace korvane::trips {
namespace {

// Through the real composition root and the shipped rule data.
class PackingRpc : public ::testing::Test {
 protected:
  // dir, events and dispatcher are declared before services, so they already exist when its
  // constructor and registerAll use them.
  PackingRpc() : services(host::fixedDataLocation(dir.path()), events) {
    services.registerAll(dispatcher);
  }

  Json rpc(const std::string& method, Json params) {
    return dispatcher.handleJson(
        Json{{"id", 1}, {"method", method}, {"params", std::move(params)}});
  }
  // A missing result key yields a null Json, so tests that index into it fail on their own
  // assertions.
  Json result(const std::string& method, Json params) {
    Json answer = rpc(method, std::move(params));
    EXPECT_FALSE(answer.contains("error")) << method << ": " << answer.dump();
    return answer.value("result", Json());
  }
  std::string japanTrip(Json dates) {
    // XXX comes first, yet the tests expect Japan's climate, so the list comes from JPN, the first
    // destination with an installed adapter.
    Json input = {{"destinations", {"XXX", "JPN"}},
                  {"self", {{"passport_country", "VNM"}, {"age", 34}}}};
    // The date fields are merged into the input; an empty object leaves the trip undated.
    input.update(dates);
    return result("createTrip", input)["id"].get<std::string>();
  }
  static const Json* item(const Json& list, const std::string& section, const std::string& key) {
    for (const Json& s : list["sections"])
      if (s["key"] == section)
        for (const Json& it : s["items"])
          if (it["key"] == key) return &it;
    return nullptr;
  }

  testing::TempDir dir;
  api::EventHub events;
  api::Dispatcher dispatcher;
  api::CoreServices services;
};

TEST_F(PackingRpc, TripListTakesDatesChildrenAndTheFirstMembersTicks) {
  // January 10 to 21 gives 21 - 10 + 1 = 12 days and 11 nights, in month 1.
  const std::string id = japanTrip({{"depart_date", "2027-01-10"}, {"return_date", "2027-01-21"}});
  const Json choices = {{"trip_id", id}, {"activities", {"snow", "city"}}, {"carry_on_only", true}};
  Json answer = result("tripPackingList", choices);
  const Json& list = answer["list"];
  ASSERT_TRUE(list.is_object()) << answer.dump();
  EXPECT_TRUE(list["climate_vi"].get<std::string>().starts_with("Tháng 1 tại Nhật Bản: khoảng "));
  EXPECT_TRUE(list["climate_vi"].get<std::string>().ends_with("Chuyến 12 ngày / 11 đêm."));
  // Twelve days still give "7 bộ" of underwear, as in the twelve-day hot case of packing_test.
  EXPECT_EQ((*item(list, "clothing", "underwear"))["qty"], "7 bộ");
  EXPECT_NE(item(list, "activities", "snowgear"), nullptr);
  // The only member is 34, so there is no kids item yet.
  EXPECT_EQ(item(list, "activities", "kids"), nullptr);
  EXPECT_EQ(answer["ticked"], Json::object());

  const std::string self = answer["owner_member_id"].get<std::string>();
  // The tick is stored under the owner, the first member, with the "pack:" prefix that
  // packingTicks strips.
  result(
      "setMark",
      {{"trip_id", id}, {"member_id", self}, {"key", "pack:documents:passport"}, {"done", true}});
  // A second member aged 5 is under 12, which turns with_children on without changing the owner.
  result("saveMember",
         {{"member",
           {{"trip_id", id}, {"display_name", "Bé An"}, {"age", 5}, {"passport_country", "VNM"}}}});
  answer = result("tripPackingList", choices);
  EXPECT_EQ(answer["owner_member_id"], self);
  // The stored key loses its "pack:" prefix in the answer.
  EXPECT_EQ(answer["ticked"], (Json{{"documents:passport", true}}));
  EXPECT_NE(item(answer["list"], "activities", "kids"), nullptr);

  // Without members nobody owns ticks, but the list still shows.
  for (const Json& member : result("listMembers", {{"trip_id", id}}))
    result("removeRecord", {{"table", "members"}, {"id", member["id"]}});
  answer = result("tripPackingList", choices);
  EXPECT_TRUE(answer["list"].is_object());
  EXPECT_TRUE(answer["owner_member_id"].is_null());
  EXPECT_EQ(answer["ticked"], Json::object());

  // An unknown trip id is a null result, not an error.
  EXPECT_TRUE(result("tripPackingList", {{"trip_id", "missing"}}).is_null());
}

TEST_F(PackingRpc, UndatedTripUsesTheMonthOfNowAndAWeek) {
  const std::string id = japanTrip(Json::object());
  // 23:00 UTC on June 30 is still June in UTC, and an undated trip defaults to 7 days.
  Json answer = result("tripPackingList", {{"trip_id", id}, {"now", "2027-06-30T23:00:00.000Z"}});
  EXPECT_TRUE(answer["list"]["climate_vi"].get<std::string>().starts_with("Tháng 6 tại Nhật Bản"));
  EXPECT_TRUE(answer["list"]["climate_vi"].get<std::string>().ends_with("Chuyến 7 ngày / 6 đêm."));
}

TEST_F(PackingRpc, BuildAndConnectivityAnswerFromTheShippedData) {
  // Great Britain's data has plug G only, which no Vietnamese appliance fits, so the adapter item
  // is essential and names the type.
  Json gbr = result("buildPackingList", {{"destination", "GBR"}, {"month", 1}, {"days", 3}});
  const Json* plug = item(gbr, "electronics", "plug_adapter");
  ASSERT_NE(plug, nullptr) << gbr.dump();
  EXPECT_EQ((*plug)["label_vi"], "Ổ chuyển đổi phích cắm loại G");
  EXPECT_EQ((*plug)["essential"], true);
  EXPECT_TRUE(
      result("buildPackingList", {{"destination", "XKQ"}, {"month", 1}, {"days", 3}}).is_null());

  Json sims = result("tripConnectivity", {{"destinations", {"XKQ", "JPN"}}});
  // XKQ is left out, leaving only the Japanese entry.
  ASSERT_EQ(sims.size(), 1u);
  EXPECT_EQ(sims[0]["country"]["iso3"], "JPN");
  EXPECT_EQ(sims[0]["plug_types"], (Json{"A", "B"}));
  EXPECT_TRUE(std::any_of(sims[0]["sim_esim"]["options"].begin(),
                          sims[0]["sim_esim"]["options"].end(),
                          [](const Json& o) { return o["type"] == "pocket_wifi"; }));
}

TEST_F(PackingRpc, MalformedParamsAreClearErrorsAndWriteNothing) {
  const std::string id = japanTrip({{"depart_date", "2027-01-10"}});
  const Json good = {{"destination", "JPN"}, {"month", 1}, {"days", 3}};
  auto with = [&good](const char* name, Json value) {
    Json p = good;
    p[name] = std::move(value);
    return p;
  };
  // Each case breaks one thing: a params array hides every field, "jpn" is not upper case, 1.5 is
  // not whole, 2^63 exceeds the bound, and "3" or "yes" have the wrong type.
  const std::pair<std::string, Json> cases[] = {
      {"buildPackingList", Json::array()},
      {"buildPackingList", with("destination", "jpn")},
      {"buildPackingList", with("destination", 5)},
      {"buildPackingList", with("month", 13)},
      {"buildPackingList", with("month", 1.5)},
      {"buildPackingList", with("days", 0)},
      {"buildPackingList", with("days", "3")},
      {"buildPackingList", with("days", Json(std::uint64_t{1} << 63))},
      {"buildPackingList", with("activities", "beach")},
      {"buildPackingList", with("activities", {"beach", "moon"})},
      {"buildPackingList", with("with_children", 1)},
      {"tripPackingList", Json::object()},
      {"tripPackingList", {{"trip_id", id}, {"takes_medication", "yes"}}},
      {"tripPackingList", {{"trip_id", id}, {"activities", {7}}}},
      {"tripPackingList", {{"trip_id", id}, {"now", "tomorrow"}}},
      {"tripConnectivity", {{"destinations", "JPN"}}},
      {"tripConnectivity", {{"destinations", {1}}}},
  };
  for (const auto& [method, params] : cases) {
    Json answer = rpc(method, params);
    // Every case must answer with an error that carries a non-empty message.
    ASSERT_TRUE(answer.contains("error")) << method << " " << params.dump();
    EXPECT_FALSE(answer["error"]["message"].get<std::string>().empty());
  }
  // The trip has no marks after all the failed calls, so none of them wrote a mark.
  EXPECT_EQ(result("listMarks", {{"trip_id", id}}), Json::array());
}

}  // namespace
}  // namespace korvane::trips
