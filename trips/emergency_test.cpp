#include "trips/emergency.h"

#include <gtest/gtest.h>

#include "api/register.h"
#include "engine/test_adapters.h"
#include "rules/active_set.h"
#include "tests/temp_dir.h"
#include "trips/emergency_rpc.h"

namespace korvane::trips {
namespace {

namespace et = engine::testing;

const EmergencyGuides& shippedGuides() {
  const auto& loaded = emergencyGuides();
  if (!loaded) ADD_FAILURE() << loaded.error().message;
  static const EmergencyGuides empty;
  return loaded ? **loaded : empty;
}

Json trip(const char* id, const char* depart, const char* back, bool archived = false) {
  Json t{{"id", id}, {"title", std::string("Chuyến ") + id}, {"archived", archived}};
  if (*depart) t["depart_date"] = depart;
  if (*back) t["return_date"] = back;
  return t;
}

TEST(FollowedTrip, InProgressFirstElseTheFirstListed) {
  // Lists are in listTrips order: by departure, undated last.
  struct Case {
    const char* name;
    std::vector<Json> trips;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {"in progress beats an earlier departure",
       {trip("a", "2026-11-01", "2026-11-05"), trip("b", "2026-12-10", "2026-12-20")},
       1},
      {"nothing in progress: the nearest departure",
       {trip("a", "2027-01-05", "2027-01-09"), trip("b", "2027-02-01", "2027-02-03")},
       0},
      {"archived trips count",
       {trip("a", "2027-01-05", ""), trip("b", "2026-12-01", "2026-12-31", true)},
       1},
      {"first and last day are inside", {trip("a", "2026-12-16", "2026-12-16")}, 0},
      {"a trip without a return date is never in progress",
       {trip("a", "2026-12-01", ""), trip("b", "2026-12-15", "2026-12-17")},
       1},
      {"undated only: the first listed", {trip("a", "", ""), trip("b", "", "")}, 0},
      {"no trip", {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(followedTrip(c.trips, "2026-12-16"), c.expected) << c.name;
}

class EmergencyPanelTest : public ::testing::Test {
 protected:
  static std::shared_ptr<const rules::RuleStore> buildStore() {
    Json korvania = et::adapterWith({});
    korvania["country"]["vn_missions"] =
        Json::array({{{"name_vi", "Đại sứ quán Việt Nam tại Korvania"},
                      {"city", "Kor"},
                      {"address", "1 Đường Chính"},
                      {"phone", "+999 1 234"},
                      {"emergency_phone", "+999 9 876"}},
                     {{"name_vi", "Tổng lãnh sự quán Việt Nam tại Bờ Nam"},
                      {"city", "Nam"},
                      {"address", "2 Đường Biển"},
                      {"phone", "Chưa xác nhận — gọi tổng đài bảo hộ công dân"}}});
    auto store = et::storeOf({korvania, et::adapterWith({}, "XKB", "Bờ Biển")});
    if (!store) ADD_FAILURE() << store.error().message;
    return store ? *store : nullptr;
  }
  Json panel(std::vector<std::string> codes, const Json* emergency) {
    return emergencyPanel(*store, codes, emergency, shippedGuides());
  }
  std::shared_ptr<const rules::RuleStore> store = buildStore();
};

TEST_F(EmergencyPanelTest, CardsInOrderSkippingCodesWithoutAdapter) {
  ASSERT_TRUE(store);
  Json p = panel({"XKB", "ZZZ", "XKV"}, nullptr);
  ASSERT_EQ(p["cards"].size(), 2u) << p.dump();
  EXPECT_EQ(p["cards"][0]["iso3"], "XKB");
  EXPECT_EQ(p["cards"][0]["missions"], Json::array());
  const Json& card = p["cards"][1];
  EXPECT_EQ(card["name_vi"], "Korvania");
  EXPECT_EQ(card["tiles"], Json::parse(R"([{"label_vi":"Cảnh sát","number":"191"},
      {"label_vi":"Cấp cứu","number":"1669"},{"label_vi":"Cứu hỏa","number":"199"}])"));
  ASSERT_EQ(card["missions"].size(), 2u);
  EXPECT_EQ(card["missions"][0]["emergency_phone"], "+999 9 876");
  // A mission without an emergency phone shows its phone (here a sentence) alone.
  EXPECT_FALSE(card["missions"][1].contains("emergency_phone"));
  EXPECT_EQ(card["missions"][1]["phone"], "Chưa xác nhận — gọi tổng đài bảo hộ công dân");
  EXPECT_EQ(p["hotline"]["number"], "+84 981 84 84 84");
  EXPECT_EQ(p["guides"].size(), 5u);
  EXPECT_FALSE(p.contains("insurance_line"));
  EXPECT_EQ(p["contact_lines"], Json::array());
}

TEST_F(EmergencyPanelTest, InsuranceAndContactLines) {
  struct Case {
    const char* name;
    Json emergency;
    const char* insurance;  // nullptr: no line
    Json contacts;
  };
  const Json anh = {{"name", "Anh Minh"}, {"phone", "+84 90 111 2222"}, {"relation", "anh trai"}};
  const Json blank_row = {{"name", ""}, {"phone", ""}};
  const Case cases[] = {
      {"insurer, hotline and policy",
       {{"insurer", "Bảo Việt"},
        {"insurance_hotline", "+84 24 3933 4567"},
        {"policy_ref", "HD-77"},
        {"contacts", {anh}}},
       "Bảo hiểm Bảo Việt: +84 24 3933 4567 · HĐ HD-77",
       {"Anh Minh: +84 90 111 2222"}},
      {"no policy ref",
       {{"insurer", "PVI"}, {"insurance_hotline", "1900 1234"}, {"contacts", Json::array()}},
       "Bảo hiểm PVI: 1900 1234",
       Json::array()},
      {"contacts without insurer or hotline",
       {{"policy_ref", "HD-1"}, {"contacts", {anh, blank_row}}},
       nullptr,
       {"Anh Minh: +84 90 111 2222"}},
      {"hotline alone",
       {{"insurance_hotline", "1900 1234"}, {"contacts", Json::array()}},
       "Bảo hiểm: 1900 1234",
       Json::array()},
      {"insurer alone, blank hotline",
       {{"insurer", "PVI"}, {"insurance_hotline", "  "}, {"contacts", Json::array()}},
       "Bảo hiểm PVI",
       Json::array()},
  };
  for (const Case& c : cases) {
    Json p = panel({"XKV"}, &c.emergency);
    if (c.insurance)
      EXPECT_EQ(p.value("insurance_line", ""), c.insurance) << c.name;
    else
      EXPECT_FALSE(p.contains("insurance_line")) << c.name;
    EXPECT_EQ(p["contact_lines"], c.contacts) << c.name;
  }
}

TEST(EmergencyScreen, FollowsTheTripUnlessACountryIsChosen) {
  rules::ActiveSet set;
  auto store = set.store();
  const Json emergency = {
      {"insurer", "Bảo Việt"},
      {"insurance_hotline", "+84 24 3933 4567"},
      {"contacts",
       {{{"name", "Chị Lan"}, {"phone", "+84 91 000 1111"}}, {{"name", "Bố"}, {"phone", "1"}}}}};
  Json away = trip("t1", "2026-12-10", "2026-12-20");
  away["destinations"] = {"KOR", "JPN"};
  away["emergency"] = emergency;
  const std::vector<Json> trips = {trip("t0", "2026-11-01", "2026-11-03"), away};

  Json none = emergencyScreen(*store, {}, std::nullopt, "2026-12-16", shippedGuides());
  EXPECT_EQ(none["followed"], nullptr);
  EXPECT_EQ(none["destinations"], Json::array({"JPN"}));
  EXPECT_EQ(none["card"]["country_name"], "Nhật Bản");
  EXPECT_EQ(none["card"]["initial"], Json::object());
  const Json& tiles = none["panel"]["cards"][0]["tiles"];
  EXPECT_EQ(tiles[0]["number"], "110");
  EXPECT_EQ(tiles[1]["number"], "119");
  EXPECT_EQ(tiles[2]["number"], "119");

  Json followed = emergencyScreen(*store, trips, std::nullopt, "2026-12-16", shippedGuides());
  EXPECT_EQ(followed["followed"], Json({{"id", "t1"}, {"title", "Chuyến t1"}}));
  EXPECT_EQ(followed["destinations"], Json::array({"KOR", "JPN"}));
  EXPECT_EQ(followed["picked"], "KOR");
  EXPECT_EQ(followed["card"]["iso3"], "KOR");
  EXPECT_EQ(followed["card"]["initial"], Json({{"insurer", "Bảo Việt"},
                                               {"insurance_hotline", "+84 24 3933 4567"},
                                               {"contact_name", "Chị Lan"},
                                               {"contact_phone", "+84 91 000 1111"}}));
  EXPECT_EQ(followed["panel"]["insurance_line"], "Bảo hiểm Bảo Việt: +84 24 3933 4567");
  EXPECT_EQ(followed["panel"]["contact_lines"].size(), 2u);

  Json chosen = emergencyScreen(*store, trips, "THA", "2026-12-16", shippedGuides());
  EXPECT_EQ(chosen["destinations"], Json::array({"THA"}));
  EXPECT_EQ(chosen["card"]["initial"], Json::object());
  EXPECT_FALSE(chosen["panel"].contains("insurance_line"));
  EXPECT_EQ(chosen["panel"]["contact_lines"], Json::array());

  // A country without an installed adapter: no card, no country block; hotline and guides stay.
  Json unknown = emergencyScreen(*store, {}, "XXX", "2026-12-16", shippedGuides());
  EXPECT_EQ(unknown["card"], nullptr);
  EXPECT_EQ(unknown["panel"]["cards"], Json::array());
  EXPECT_EQ(unknown["panel"]["guides"].size(), 5u);
}

TEST(ShippedEmergencyGuides, FiveGuidesWithTheirStepsAndTheHotline) {
  struct Guide {
    const char* id;
    const char* title;
    std::vector<std::string> steps;
  };
  const Guide expected[] = {
      {"lost_passport",
       "Mất hộ chiếu",
       {"Giữ bình tĩnh, kiểm tra lại hành lý và nơi vừa đi qua.",
        "Báo mất với cảnh sát địa phương và xin biên bản/xác nhận trình báo.",
        "Liên hệ Đại sứ quán/Tổng lãnh sự quán Việt Nam để làm giấy thông hành hoặc hộ chiếu mới. "
        "Mang theo bản sao hộ chiếu, ảnh thẻ, giấy trình báo.",
        "Nếu visa nằm trong hộ chiếu bị mất, hỏi cơ quan xuất nhập cảnh nước sở tại về thủ tục "
        "xuất "
        "cảnh.",
        "Báo cho công ty bảo hiểm du lịch (nhiều hợp đồng chi trả chi phí phát sinh)."}},
      {"lost_phone",
       "Mất điện thoại",
       {"Khóa/xóa máy từ xa (Tìm thiết bị của Google/Apple).",
        "Gọi nhà mạng Việt Nam khóa SIM để tránh bị lợi dụng OTP ngân hàng.",
        "Đổi mật khẩu email, ngân hàng, mạng xã hội từ thiết bị khác.",
        "Trình báo cảnh sát nếu cần cho bảo hiểm."}},
      {"lost_wallet",
       "Mất ví / thẻ ngân hàng",
       {"Khóa thẻ ngay qua ứng dụng ngân hàng hoặc tổng đài.",
        "Trình báo cảnh sát và giữ biên bản.", "Dùng tiền mặt dự phòng hoặc thẻ dự phòng để riêng.",
        "Người thân có thể chuyển tiền qua dịch vụ chuyển tiền quốc tế nếu cần."}},
      {"medical",
       "Ốm, tai nạn",
       {"Gọi cấp cứu theo số địa phương.",
        "Gọi đường dây khẩn cấp của bảo hiểm trước khi nhập viện nếu có thể — nhiều hợp đồng yêu "
        "cầu "
        "duyệt trước.",
        "Giữ toàn bộ hóa đơn, báo cáo y tế để yêu cầu bồi thường.",
        "Báo cho người thân và cơ quan đại diện Việt Nam nếu nghiêm trọng."}},
      {"denied_entry",
       "Bị từ chối nhập cảnh / bị giữ tại sân bay",
       {"Bình tĩnh, lịch sự, trả lời trung thực.",
        "Đề nghị liên hệ cơ quan đại diện Việt Nam nếu bị giữ lâu.",
        "Xin văn bản nêu lý do từ chối — cần cho lần xin visa sau.",
        "Liên hệ hãng bay về chuyến quay về."}},
  };
  const EmergencyGuides& guides = shippedGuides();
  EXPECT_EQ(guides.hotline, "+84 981 84 84 84");
  EXPECT_EQ(guides.hotline_review_status, "unverified");
  ASSERT_EQ(guides.guides.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(guides.guides[i].id, expected[i].id);
    EXPECT_EQ(guides.guides[i].title_vi, expected[i].title);
    EXPECT_EQ(guides.guides[i].steps_vi, expected[i].steps) << expected[i].id;
  }
}

TEST(EmergencyGuidesDocument, BrokenDocumentsAreRefusedWithTheirPath) {
  Json good = Json::parse(kEmergencyGuidesDocument);
  auto broken = [&](auto change) {
    Json doc = good;
    change(doc);
    return doc.dump();
  };
  struct Case {
    const char* name;
    std::string text;
    const char* path;
  };
  const Case cases[] = {
      {"not JSON", "{\"guides\": [", ""},
      {"unknown hotline source",
       broken([](Json& d) { d["hotline"]["source_ids"] = {"VNM.nowhere"}; }), "hotline.source_ids"},
      {"guide without steps", broken([](Json& d) { d["guides"][2]["steps_vi"] = Json::array(); }),
       "guides.2.steps_vi"},
      {"repeated guide id", broken([](Json& d) { d["guides"][1]["id"] = "lost_passport"; }),
       "guides.1.id"},
      {"no hotline", broken([](Json& d) { d.erase("hotline"); }), "hotline"},
  };
  for (const Case& c : cases) {
    auto parsed = parseEmergencyGuides(c.text);
    ASSERT_FALSE(parsed) << c.name;
    EXPECT_EQ(parsed.error().code, "emergency_guides_invalid") << c.name;
    EXPECT_NE(parsed.error().message.find(std::string("- ") + c.path), std::string::npos)
        << c.name << ": " << parsed.error().message;
  }
}

// Through the composition root: stored trips (an archived one in progress) and the parameters.
TEST(EmergencyRpc, ScreenOverStoredTripsAndRefusedParameters) {
  korvane::testing::TempDir dir;
  api::EventHub events;
  api::Dispatcher dispatcher;
  api::CoreServices services(host::fixedDataLocation(dir.path()), events);
  services.registerAll(dispatcher);
  auto rpc = [&](const char* method, Json params) {
    return dispatcher.handleJson(
        Json{{"id", 1}, {"method", method}, {"params", std::move(params)}});
  };
  const Json self = {{"passport_country", "VNM"}, {"residence_country", "VNM"}, {"age", 30}};
  Json early = rpc("createTrip", {{"destinations", {"KOR"}},
                                  {"depart_date", "2026-12-01"},
                                  {"return_date", "2026-12-05"},
                                  {"self", self}})["result"];
  Json now = rpc("createTrip", {{"destinations", {"THA"}},
                                {"depart_date", "2026-12-10"},
                                {"return_date", "2026-12-20"},
                                {"self", self}})["result"];
  ASSERT_TRUE(now.is_object());
  now["archived"] = true;
  now["emergency"] = {{"insurer", "PVI"},
                      {"contacts", {{{"name", "Mẹ"}, {"phone", "0901"}, {"relation", "mẹ"}}}}};
  ASSERT_EQ(rpc("updateTrip", {{"trip", now}})["result"], nullptr);

  Json screen = rpc("emergencyScreen", {{"today", "2026-12-16"}})["result"];
  EXPECT_EQ(screen["followed"]["id"], now["id"]);
  EXPECT_EQ(screen["panel"]["insurance_line"], "Bảo hiểm PVI");
  EXPECT_EQ(screen["panel"]["contact_lines"], Json::array({"Mẹ: 0901"}));
  Json later = rpc("emergencyScreen", {{"today", "2026-12-25"}})["result"];
  EXPECT_EQ(later["followed"]["id"], early["id"]);

  Json panel = rpc("emergencyPanel", {{"destinations", {"JPN", "GRC"}}})["result"];
  ASSERT_EQ(panel["cards"].size(), 2u);
  EXPECT_EQ(panel["cards"][1]["missions"], Json::array());  // Greece lists no mission

  const std::pair<const char*, Json> refused[] = {
      {"emergencyScreen", {{"iso3", "jpn"}}},
      {"emergencyScreen", {{"today", "16/12/2026"}}},
      {"emergencyPanel", {{"destinations", "JPN"}}},
      {"emergencyPanel", {{"destinations", {"JPN"}}, {"emergency", "PVI"}}},
  };
  for (const auto& [method, params] : refused)
    EXPECT_TRUE(rpc(method, params).contains("error")) << method << " " << params.dump();
}

}  // namespace
}  // namespace korvane::trips
