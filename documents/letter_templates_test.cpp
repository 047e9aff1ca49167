#include "documents/letter_templates.h"

#include <gtest/gtest.h>

#include <set>

namespace korvane::documents {
namespace {

TEST(LetterTemplatesData, ShippedTemplatesInOrderWithTheirFields) {
  const auto& templates = letterTemplates();
  ASSERT_TRUE(templates) << templates.error().message;
  struct Expected {
    const char* id;
    const char* slug;
    std::vector<std::string> langs;
    std::size_t fields;
    std::vector<std::string> groups;
  };
  const std::vector<Expected> expected = {
      {"employment_leave", "xac-nhan-cong-viec-nghi-phep", {"vi", "en"}, 16,
       {"Công ty", "Nhân viên", "Chuyến đi", "Ký tên"}},
      {"cover_letter", "thu-giai-trinh", {"en", "vi"}, 19,
       {"Người xin visa", "Chuyến đi", "Chi phí & ràng buộc", "Ký tên"}},
      {"sponsor_letter", "thu-bao-lanh-tai-chinh", {"vi", "en"}, 15,
       {"Người bảo lãnh", "Người được bảo lãnh", "Chuyến đi", "Ký tên"}},
      {"itinerary", "lich-trinh", {"en", "vi"}, 8, {"Chuyến đi", "Chuyến bay", "Kế hoạch"}},
      {"parental_consent", "giay-dong-y-cho-con-di-nuoc-ngoai", {"vi", "en"}, 17,
       {"Bố mẹ", "Trẻ em", "Người đi cùng", "Chuyến đi", "Ký tên"}},
  };
  ASSERT_EQ(templates->templates.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const LetterTemplate& t = templates->templates[i];
    SCOPED_TRACE(t.id);
    EXPECT_EQ(t.id, expected[i].id);
    EXPECT_EQ(t.slug, expected[i].slug);
    EXPECT_EQ(t.langs, expected[i].langs);
    EXPECT_EQ(t.fields.size(), expected[i].fields);
    // Sections appear in order of first use and never come back after another one.
    std::vector<std::string> groups;
    for (const auto& f : t.fields)
      if (groups.empty() || groups.back() != f.group) groups.push_back(f.group);
    EXPECT_EQ(groups, expected[i].groups);
    EXPECT_GE(t.tips_vi.size(), 2u);
    EXPECT_LE(t.tips_vi.size(), 3u);
    EXPECT_FALSE(t.summary_vi.empty());
    EXPECT_FALSE(t.when_vi.empty());
    // Every letter except the itinerary is signed with a place and a date.
    EXPECT_EQ(t.field("issue_date") != nullptr, t.id != "itinerary");
    ASSERT_NE(t.field("destination"), nullptr);
    EXPECT_EQ(t.field("destination")->kind, "country");
  }
  EXPECT_EQ(templates->templates[0].title_vi, "Giấy xác nhận công việc & nghỉ phép");
}

TEST(LetterTemplatesData, SelectFieldsCarryTheSharedLists) {
  const auto& templates = *letterTemplates();
  auto options = [&](const char* id, const char* key) {
    std::vector<std::string> out;
    for (const auto& o : templates.find(id)->field(key)->options) out.push_back(o.value + "=" + o.en);
    return out;
  };
  EXPECT_EQ(options("cover_letter", "purpose"),
            (std::vector<std::string>{"tourism=tourism", "family_visit=visiting family",
                                      "friends_visit=visiting friends", "business=business"}));
  EXPECT_EQ(options("cover_letter", "payer"),
            (std::vector<std::string>{"self=I will pay myself", "sponsor=A sponsor will pay"}));
  EXPECT_EQ(options("sponsor_letter", "relationship").size(), 10u);
  EXPECT_EQ(options("parental_consent", "companion_relationship"),
            options("sponsor_letter", "relationship"));
  EXPECT_EQ(templates.find("sponsor_letter")->field("relationship")->options[2].vi, "vợ/chồng");
  const LetterField* ties = templates.find("cover_letter")->field("ties");
  EXPECT_TRUE(ties->optional);
  EXPECT_EQ(ties->kind, "textarea");
  EXPECT_EQ(ties->hint_vi, "Viết bằng ngôn ngữ của thư.");
}

TEST(LetterTemplatesData, BrokenDocumentsAreRefusedNamingTheMember) {
  std::string good(kLetterTemplatesDocument);
  auto broken = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    auto parsed = parseLetterTemplates(text);
    EXPECT_FALSE(parsed);
    return parsed ? std::string() : parsed.error().message;
  };
  EXPECT_EQ(broken("\"to\": \"To: The Visa Section, Embassy of {destination}\",\n          \"intro\"",
                   "\"intro\""),
            "templates.0.texts.en: missing text \"to\"");
  EXPECT_EQ(broken("\"options\": \"purpose\"", "\"options\": \"purposes\""),
            "templates.1.fields.11.options: must name a shared option list");
  EXPECT_EQ(broken("\"kind\": \"textarea\", \"placeholder\": \"Tham",
                   "\"kind\": \"memo\", \"placeholder\": \"Tham"),
            "templates.1.fields.12.kind: unknown kind memo");
  EXPECT_EQ(broken("\"slug\": \"lich-trinh\"", "\"slug\": \"../lich trinh\""),
            "templates.3.slug: only a-z, 0-9 and \"-\"");
  EXPECT_FALSE(parseLetterTemplates("{\"options\": {}, \"templates\": [1]}"));
  EXPECT_FALSE(parseLetterTemplates("not json"));
}

}  // namespace
}  // namespace korvane::documents
