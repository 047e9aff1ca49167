/*
 * Tests the offline trip pack end to end through buildTripPack on a seeded workspace: escaping of
 * hostile text, the order of sections, and leaving out sections whose records are absent.
 */
#include "trips/offline_pack.h"

#include <gtest/gtest.h>

#include "trips/share_testing.h"

namespace korvane::trips {
namespace {

// A fixed clock keeps the generated-at line and any today-based fallback repeatable.
const Instant kNow = *parseTimestamp("2026-12-16T10:00:00.000Z");

bool has(const std::string& html, std::string_view text) {
  return html.find(text) != std::string::npos;
}

std::size_t count(const std::string& html, std::string_view text) {
  std::size_t n = 0;
  // Each search restarts one byte past the previous hit, so overlapping matches are each counted.
  for (auto at = html.find(text); at != std::string::npos; at = html.find(text, at + 1)) ++n;
  return n;
}

class OfflinePack : public ::testing::Test {
 protected:
  // Builds the pack for the fixture's trip. On failure it records the error message and returns an
  // empty string, so the checks that follow fail instead of crashing.
  std::string pack(const std::vector<std::string>& names = {}) {
    auto html = buildTripPack(w.trips, trip, names, kNow);
    EXPECT_TRUE(html.ok()) << (html.ok() ? "" : html.error().message);
    return html.ok() ? *html : std::string();
  }
  testing::ShareWorkspace w;
  // The seeded trip title mixes markup, an ampersand and quotes, so every place the title lands
  // shows whether escaping happened.
  std::string trip = w.seedTrip("<img src=x onerror=alert(1)> & \"Huế\"");
};

TEST_F(OfflinePack, EveryInsertedValueIsEscapedAndThePageLoadsNothing) {
  w.put(store::Table::kBookings, {{"id", "b-2"},
                                  {"trip_id", trip},
                                  {"kind", "hotel"},
                                  {"title", "<script>alert('x')</script>"},
                                  {"status", "booked"},
                                  {"address", "1 'Phố' <Cổ>"}});
  // The document name carries angle brackets too, so the documents list is checked for escaping as
  // well.
  const std::string html = pack({"Hộ chiếu <Lan>"});
  const std::string title = "&lt;img src=x onerror=alert(1)&gt; &amp; &quot;Huế&quot;";
  EXPECT_TRUE(has(html, "<h1>" + title + "</h1>"));
  EXPECT_TRUE(has(html, "<title>" + title + " — Gói chuyến đi Korvane</title>"));
  EXPECT_TRUE(has(html, "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"));
  EXPECT_TRUE(has(html, "1 &#39;Phố&#39; &lt;Cổ&gt;"));
  EXPECT_TRUE(has(html, "<li>Hộ chiếu &lt;Lan&gt;</li>"));
  // No raw tag and no style import that could run code or load a resource may appear anywhere in
  // the page.
  for (const char* never : {"<script", "<img", "<link", "<iframe", "@import", "url("})
    EXPECT_FALSE(has(html, never)) << never;
  // rfind at position 0 checks that the page begins with the doctype and the Vietnamese language
  // tag.
  EXPECT_EQ(html.rfind("<!doctype html>\n<html lang=\"vi\">", 0), 0u);
  EXPECT_EQ(escapeHtml("&<>\"'"), "&amp;&lt;&gt;&quot;&#39;");
}

TEST_F(OfflinePack, SectionsFollowTheRecordsInOrder) {
  const std::string html = pack({"Hộ chiếu Lan", "Visa Bé An"});
  const char* in_order[] = {
      "<h1>",
      "01/03/2027 → 08/03/2027 · 🏳️ Korvania",
      "Tạo lúc 17:00 16/12/2026 · Dữ liệu quy tắc test.1 (đi kèm ứng dụng).",
      "<h2>Lan</h2>",
      "<h3>🏳️ Korvania — Cần visa</h3>",
      "Lộ trình: <b>Tuyến evisa</b> — <a href=\"https://immigration.example.org/evisa\"",
      "Nguồn: Cục Xuất nhập cảnh Korvania (<a href=\"https://immigration.example.org/visa\"",
      "<h3>Danh sách</h3>",
      "<li>☑ ",
      "<h2>Bé An</h2>",
      "<h2>Đặt chỗ</h2>",
      "VN 300 (SGN → XKV)",
      "2027-03-01 08:45 → 2027-03-01 12:00",
      "Đã thanh toán<br><span class=\"muted\">",
      "<h2>Lịch trình</h2>",
      "<h3>Ngày 1</h3>\n<ul>\n<li>Nhận phòng</li>",
      "<h3>Ngày 2</h3>\n<ul>\n<li>19:00 Chợ đêm — Phố cổ</li>",
      "<h2>Khẩn cấp</h2>",
      "<p class=\"sos\">Cảnh sát 191 · Cấp cứu 1669 · Cứu hỏa 199</p>",
      "Tổng đài bảo hộ công dân Việt Nam: <b>+84 981 84 84 84</b>",
      "Bảo hiểm: <b>Bảo Việt</b> ☎ 1900 1234 · Số HĐ: HD-9",
      "Liên hệ: Minh (anh) ☎ 0901",
      "<details><summary>",
      "<h2>Giấy tờ đã chuẩn bị</h2>",
      "<footer>Korvane không phải cơ quan cấp visa"};
  // Each part is searched from where the previous one was found, so a missing or out-of-order part
  // fails. Equal positions still pass, because at is not moved past the hit.
  std::size_t at = 0;
  for (const char* part : in_order) {
    std::size_t found = html.find(part, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part;
    at = found;
  }
  EXPECT_EQ(count(html, "<details>"), 5u);
}

TEST_F(OfflinePack, AbsentRecordsLeaveTheirSectionsOut) {
  for (const char* id : {"b-1"}) ASSERT_TRUE(w.records.remove(store::Table::kBookings, id).ok());
  for (const char* id : {"i-1", "i-2"})
    ASSERT_TRUE(w.records.remove(store::Table::kItinerary, id).ok());
  // The trip loses its dates and emergency contacts, and the active rule set is swapped. The
  // header then falls back to the undated text, and the rule line shows the new set's version.
  Json t = **w.trips.getTrip(trip);
  t.erase("depart_date");
  t.erase("return_date");
  t["emergency"] = {{"contacts", Json::array()}};
  ASSERT_TRUE(w.trips.updateTrip(t).ok());
  ASSERT_TRUE(w.set.replaceActiveSet(w.set.store(), {"pack", "2027.1", {}, {}, 1}).ok());
  const std::string html = pack();
  for (const char* absent :
       {"Đặt chỗ", "Lịch trình", "Giấy tờ đã chuẩn bị", "Bảo hiểm:", "Liên hệ:"})
    EXPECT_FALSE(has(html, absent)) << absent;
  EXPECT_TRUE(has(html, "<p>Chưa có ngày · 🏳️ Korvania</p>"));
  EXPECT_TRUE(has(html, "Dữ liệu quy tắc 2027.1 (gói đã ký số)."));
  // An unknown trip id must give an error rather than a page.
  EXPECT_FALSE(buildTripPack(w.trips, "no-such-trip", {}, kNow).ok());
}

}  // namespace
}  // namespace korvane::trips
