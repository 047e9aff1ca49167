#include <gtest/gtest.h>

#include "documents/letter_rpc.h"
#include "documents/letter_templates.h"

namespace korvane::documents {
namespace {

const LetterTemplate& templateOf(const char* id) { return *letterTemplates()->find(id); }

const LetterBlock* firstBlock(const std::vector<LetterBlock>& blocks, const char* kind) {
  for (const auto& b : blocks)
    if (b.kind == kind) return &b;
  return nullptr;
}

std::vector<std::string> paragraphs(const std::vector<LetterBlock>& blocks) {
  std::vector<std::string> out;
  for (const auto& b : blocks)
    if (b.kind == "p") out.push_back(b.text);
  return out;
}

TEST(LetterRender, DatesInEitherLanguageAndTypedTextAsTyped) {
  struct Case {
    const char* value;
    const char* lang;
    const char* expected;
  } cases[] = {
      {"2026-10-01", "en", "1 October 2026"}, {"2026-10-01", "vi", "01/10/2026"},
      {"2026-12-31", "en", "31 December 2026"}, {"mùa thu 2026", "en", "mùa thu 2026"},
      {"2026-02-30", "vi", "2026-02-30"},      {"", "vi", "………………………"},
  };
  for (const auto& c : cases) EXPECT_EQ(letterDate(c.value, c.lang), c.expected) << c.value;
}

TEST(LetterRender, EmptyVietnameseEmploymentLetterIsBlanksToWriteOn) {
  const auto& t = templateOf("employment_leave");
  auto blocks = renderLetter(t, {{"issue_date", "2026-12-16"}}, "vi");
  EXPECT_EQ(blocks[0].lines, (std::vector<std::string>{"………………………", "Địa chỉ: ………………………",
                                                       "Điện thoại: ………………………"}));
  EXPECT_EQ(blocks[1].kind, "motto");
  EXPECT_EQ(blocks[1].lines[1], "Độc lập – Tự do – Hạnh phúc");
  const LetterBlock* kv = firstBlock(blocks, "kv");
  ASSERT_NE(kv, nullptr);
  ASSERT_EQ(kv->rows.size(), 5u);  // no salary row when the salary is not given
  for (const auto& [label, value] : kv->rows) EXPECT_EQ(value, "………………………") << label;
  const LetterBlock* sig = firstBlock(blocks, "signatures");
  ASSERT_EQ(sig->items.size(), 1u);
  EXPECT_EQ(sig->items[0].heading, "……………, ngày 16 tháng 12 năm 2026\n………………………");
  EXPECT_EQ(sig->items[0].note, "(Ký, ghi rõ họ tên và đóng dấu)");
  EXPECT_EQ(sig->items[0].name, "………………………");

  auto cleared = renderLetter(t, {{"issue_date", "  "}, {"place", " Hà Nội "}}, "vi");
  EXPECT_EQ(firstBlock(cleared, "signatures")->items[0].heading,
            "Hà Nội, ngày …… tháng …… năm ……\n………………………");
}

TEST(LetterRender, EnglishEmploymentLetterFillsValues) {
  LetterValues values = {{"company_name", "ACME"},         {"destination", "JPN"},
                         {"travel_from", "2026-10-01"},    {"travel_to", "2026-10-08"},
                         {"salary", "25.000.000 VND/tháng"}, {"employee_name", "NGUYỄN VĂN AN"},
                         {"place", "Hanoi"},               {"issue_date", "2026-09-01"}};
  auto blocks = renderLetter(templateOf("employment_leave"), values, "en");
  EXPECT_EQ(firstBlock(blocks, "motto"), nullptr);
  EXPECT_EQ(firstBlock(blocks, "title")->text, "EMPLOYMENT AND LEAVE CONFIRMATION");
  auto ps = paragraphs(blocks);
  EXPECT_EQ(ps[0], "To: The Visa Section, Embassy of Japan");
  EXPECT_EQ(ps[1], "This is to certify that:");
  EXPECT_NE(ps[2].find("from 1 October 2026 to 8 October 2026 to travel to Japan"), std::string::npos)
      << ps[2];
  EXPECT_EQ(firstBlock(blocks, "kv")->rows.back(),
            (std::pair<std::string, std::string>{"Salary", "25.000.000 VND/tháng"}));
  EXPECT_EQ(firstBlock(blocks, "signatures")->items[0].heading, "Hanoi, 1 September 2026\n………………………");
  // An unknown code prints as typed; a typed brace is never taken for a slot.
  auto odd = renderLetter(templateOf("employment_leave"),
                          {{"destination", "XKX"}, {"employee_name", "{company_name}"}}, "vi");
  EXPECT_NE(paragraphs(odd)[1].find("Ông/Bà {company_name} hiện"), std::string::npos);
  EXPECT_NE(paragraphs(odd)[1].find("tới XKX."), std::string::npos);
}

TEST(LetterRender, CoverLetterOptionalPartsOnlyWhenFilled) {
  const auto& t = templateOf("cover_letter");
  auto bare = renderLetter(t, {}, "en");
  EXPECT_EQ(bare[0].lines[2], "………………………");
  EXPECT_EQ(bare[1].align, "right");
  auto ps = paragraphs(bare);
  EXPECT_NE(ps[1].find("short-stay visa for tourism"), std::string::npos) << ps[1];
  EXPECT_EQ(ps[2], "Dear Sir or Madam,");
  EXPECT_EQ(ps[4], "……………………… My detailed itinerary and bookings are enclosed with this letter.");
  EXPECT_EQ(ps[5], "I currently work as ………………………. I will pay all expenses of the trip myself.");
  EXPECT_EQ(ps[6], "I will return to Vietnam on ……………………….");

  LetterValues values = {{"phone", "0901"},        {"email", "an@example.com"},
                         {"purpose", "business"},  {"occupation", "Kế toán"},
                         {"employer", "ACME"},     {"payer", "sponsor"},
                         {"companions", "Bình"},   {"ties", "Gia đình ở Hà Nội."},
                         {"travel_to", "2026-10-08"}};
  auto vi = renderLetter(t, values, "vi");
  EXPECT_EQ(vi[0].lines[2], "0901 · an@example.com");
  ps = paragraphs(vi);
  EXPECT_NE(ps[1].find("mục đích công tác"), std::string::npos);
  EXPECT_NE(ps[3].find(" Đi cùng tôi có Bình."), std::string::npos);
  EXPECT_EQ(ps[4], "Hiện tôi làm Kế toán tại ACME. Toàn bộ chi phí cho chuyến đi do người bảo lãnh "
                   "của tôi, ………………………, chi trả.");
  EXPECT_EQ(ps[5], "Tôi sẽ trở về Việt Nam vào ngày 08/10/2026. Gia đình ở Hà Nội.");
  EXPECT_EQ(firstBlock(vi, "signatures")->items[0].heading, "Người viết thư");
}

TEST(LetterRender, ItineraryRows) {
  const auto& t = templateOf("itinerary");
  LetterValues values = {{"travel_from", "2026-10-01"},
                         {"travel_to", "2026-10-03"},
                         {"flight_in", "VN300"},
                         {"flight_out", "VN301"},
                         {"default_stay", "Hotel ABC"},
                         {"plan", "Tokyo | Asakusa\r\nKyoto|Fushimi Inari| Kyoto Inn "}};
  auto blocks = renderLetter(t, values, "en");
  EXPECT_EQ(blocks[0].sub, "………………………" " · 1 October 2026 – 3 October 2026");
  const LetterBlock* table = firstBlock(blocks, "table");
  ASSERT_EQ(table->cells.size(), 3u);
  using Row = std::vector<std::string>;
  EXPECT_EQ(table->cells[0], (Row{"1", "1 October 2026", "Tokyo", "Asakusa", "Hotel ABC"}));
  EXPECT_EQ(table->cells[1], (Row{"2", "2 October 2026", "Kyoto", "Fushimi Inari", "Kyoto Inn"}));
  EXPECT_EQ(table->cells[2], (Row{"3", "3 October 2026", "", "Return to Vietnam – VN301", "—"}));

  // Arrival fills an empty first day; a one-day trip has no day home.
  auto one = renderLetter(t, {{"travel_from", "2026-10-01"}, {"travel_to", "2026-10-01"},
                              {"flight_in", "VN300"}, {"flight_out", "VN301"}}, "vi");
  EXPECT_EQ(firstBlock(one, "table")->cells,
            (std::vector<Row>{{"1", "01/10/2026", "", "Đến nơi – VN300", ""}}));

  for (const LetterValues& undated :
       {LetterValues{}, LetterValues{{"travel_from", "2026-10-05"}, {"travel_to", "2026-10-01"}},
        LetterValues{{"travel_from", "1/10/2026"}, {"travel_to", "2026-10-03"}}}) {
    EXPECT_EQ(firstBlock(renderLetter(t, undated, "en"), "table")->cells,
              (std::vector<Row>{{"1", "", "", "", ""}, {"2", "", "", "", ""}, {"3", "", "", "", ""}}));
  }
}

TEST(LetterRender, ItineraryStopsAtSixtyDays) {
  const auto& t = templateOf("itinerary");
  auto rows = firstBlock(renderLetter(t, {{"travel_from", "2026-01-01"}, {"travel_to", "2026-12-31"},
                                          {"default_stay", "Nhà"}, {"flight_out", "VN301"}},
                                      "vi"),
                         "table")
                  ->cells;
  ASSERT_EQ(rows.size(), 60u);
  // The 60th row is not the day home: the trip goes on past the table.
  EXPECT_EQ(rows.back(), (std::vector<std::string>{"60", "01/03/2026", "", "", "Nhà"}));
  auto exactly = firstBlock(renderLetter(t, {{"travel_from", "2026-01-01"}, {"travel_to", "2026-03-01"}},
                                         "vi"),
                            "table")
                     ->cells;
  ASSERT_EQ(exactly.size(), 60u);
  EXPECT_EQ(exactly.back()[4], "—");
}

TEST(LetterRender, ParentalConsentSingularAndPlural) {
  const auto& t = templateOf("parental_consent");
  auto one = renderLetter(t, {{"parent1_name", "An"}}, "vi");
  EXPECT_EQ(paragraphs(one)[0], "Tôi là:");
  EXPECT_EQ(firstBlock(one, "kv")->rows.size(), 4u);
  EXPECT_EQ(firstBlock(one, "signatures")->items.size(), 1u);
  EXPECT_EQ(paragraphs(one).back(), "Xác nhận chữ ký của cơ quan có thẩm quyền:");

  LetterValues values = {{"parent1_name", "An"},   {"parent2_name", "Bình"},
                         {"child_name", "Khang"},  {"companion_name", "Chi"},
                         {"companion_relationship", "grandparent"}};
  auto two = renderLetter(t, values, "en");
  auto ps = paragraphs(two);
  EXPECT_EQ(ps[0], "We, the undersigned:");
  EXPECT_EQ(firstBlock(two, "kv")->rows.size(), 6u);
  EXPECT_EQ(ps[2], "We give our consent for Khang to travel to ……………………… from ……………………… to "
                   "………………………, accompanied by Chi (grandparent of the child), passport no. "
                   "……………………….");
  EXPECT_EQ(ps.size(), 4u);  // no responsibility paragraph in English
  const LetterBlock* sig = firstBlock(two, "signatures");
  ASSERT_EQ(sig->items.size(), 2u);
  EXPECT_EQ(sig->items[1].heading, " ");
  EXPECT_EQ(sig->items[1].name, "Bình");
  EXPECT_EQ(sig->items[1].note, "(Signature and full name)");
}

TEST(LetterRender, PlainTextHasNoLongGapsAndOneFinalLineFeed) {
  for (const auto& t : letterTemplates()->templates) {
    for (const auto& lang : t.langs) {
      std::string text = letterText(renderLetter(t, {{"parent2_name", "B"}}, lang));
      SCOPED_TRACE(t.id + " " + lang);
      EXPECT_EQ(text.find("\n\n\n"), std::string::npos);
      ASSERT_GE(text.size(), 2u);
      EXPECT_EQ(text.back(), '\n');
      EXPECT_NE(text[text.size() - 2], '\n');
      EXPECT_NE(text.front(), '\n');
    }
  }
  std::vector<LetterBlock> blocks = {
      LetterBlock{.kind = "title", .text = "T", .sub = "S"},
      LetterBlock{.kind = "kv", .rows = {{"A", "1"}}},
      LetterBlock{.kind = "table", .head = {"x", "y"}, .cells = {{"1", ""}}},
      LetterBlock{.kind = "signatures", .items = {{"P\nQ", "(n)", "N"}}}};
  EXPECT_EQ(letterText(blocks), "T\nS\n\nA: 1\n\nx | y\n1 | \n\nP\nQ\n(n)\n\nN\n");
}

TEST(LetterRender, HtmlEscapesEveryText) {
  std::vector<LetterBlock> blocks = {
      LetterBlock{.kind = "lines", .lines = {"a<b", "c&d"}, .align = "right"},
      LetterBlock{.kind = "kv", .rows = {{"L>", "\"v\""}}},
      LetterBlock{.kind = "signatures", .items = {{"H1\nH2", std::nullopt, "<N>"}}}};
  std::string html = letterHtml(blocks, "Thư <1>");
  EXPECT_NE(html.find("<title>Thư &lt;1&gt;</title>"), std::string::npos);
  EXPECT_NE(html.find("<p style=\"text-align:right\">a&lt;b<br>c&amp;d</p>\n<table"), std::string::npos);
  EXPECT_NE(html.find("<td style=\"padding:2pt 12pt 2pt 0\">L&gt;:</td><td style=\"padding:2pt 0\"><b>\"v\"</b>"),
            std::string::npos);
  EXPECT_NE(html.find("<td style=\"text-align:center;vertical-align:top\">H1<br>H2<br><br><br><br><b>&lt;N&gt;</b></td>"),
            std::string::npos);
  EXPECT_EQ(html.rfind("</body></html>"), html.size() - 14);

  // A typed bracket in a real letter reaches the Word file escaped.
  auto answer = renderLetterAnswer(
      {{"template_id", "sponsor_letter"}, {"values", {{"sponsor_name", "<script>x</script>"}}}});
  ASSERT_TRUE(answer);
  std::string doc = (*answer)["html"];
  EXPECT_EQ(doc.find("<script>"), std::string::npos);
  EXPECT_NE(doc.find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(doc.find("<title>Thư bảo lãnh tài chính</title>"), std::string::npos);
}

TEST(LetterRender, AnswerRefusesBadParameters) {
  struct Case {
    Json params;
    const char* message;
  } cases[] = {
      {Json::array(), "params must be an object"},
      {{{"template_id", "x"}}, "Không có mẫu giấy tờ \"x\"."},
      {{{"template_id", "itinerary"}, {"values", {{"plan", 3}}}}, "values.plan must be text"},
      {{{"template_id", "itinerary"}, {"values", "x"}}, "values must be an object"},
      {{{"template_id", "itinerary"}, {"lang", "fr"}}, "lang must be one of the template's languages"},
  };
  for (const auto& c : cases) {
    auto answer = renderLetterAnswer(c.params);
    ASSERT_FALSE(answer) << c.params.dump();
    EXPECT_EQ(answer.error().message, c.message);
  }
  // Without a language the template's first one is used.
  auto answer = renderLetterAnswer({{"template_id", "cover_letter"}});
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["blocks"][2]["text"], "To: The Visa Section, Embassy of ………………………");
  EXPECT_EQ((*answer)["text"].get<std::string>().back(), '\n');
}

TEST(LetterRender, PrefillFromTripAndMembers) {
  Json trip = {{"destinations", {"JPN", "KOR"}}, {"depart_date", "2026-10-01"}};
  std::vector<Json> members = {{{"display_name", "An"}}, {{"display_name", "Bình"}},
                               {{"display_name", "Chi"}}};
  EXPECT_EQ(letterPrefillValues(trip, members),
            (Json{{"destination", "JPN"}, {"travel_from", "2026-10-01"}, {"travel_to", ""},
                  {"employee_name", "An"}, {"applicant_name", "An"},
                  {"traveller_names", "An, Bình, Chi"}, {"companions", "Bình, Chi"}}));
  EXPECT_EQ(letterPrefillValues(Json::object(), {})["companions"], "");
}

}  // namespace
}  // namespace korvane::documents
