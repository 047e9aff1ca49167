// The shipped learning set as one integrity check: what the library promises travellers (its
// articles, their order and shape, the glossary and every cross-reference) holds for the data
// actually embedded in the program.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "learn/library.h"

namespace korvane::learn {
namespace {

using SlugTitle = std::pair<std::string, std::string>;

const std::vector<SlugTitle> kArticles = {
    {"ho-chieu-la-gi", "Hộ chiếu là gì?"},
    {"visa-la-gi", "Visa là gì?"},
    {"mien-visa", "Miễn visa nghĩa là gì?"},
    {"evisa-la-gi", "eVisa (visa điện tử) hoạt động thế nào?"},
    {"visa-tai-cua-khau", "Visa tại cửa khẩu (VOA) là gì?"},
    {"qua-canh-co-ban", "Quá cảnh cơ bản: đổi máy bay ở nước thứ ba"},
    {"eta-va-visa", "ETA và giấy phép du lịch điện tử khác visa thế nào?"},
    {"hieu-luc-visa-va-thoi-gian-luu-tru", "Hiệu lực visa khác thời gian lưu trú"},
    {"nhap-canh-mot-lan-nhieu-lan", "Visa nhập cảnh một lần và nhiều lần"},
    {"han-ho-chieu-khi-di-nuoc-ngoai",
     "Hạn hộ chiếu khi đi nước ngoài: quy tắc 6 tháng và trang trống"},
    {"the-nhap-canh-va-khai-bao-dien-tu", "Thẻ nhập cảnh và khai báo điện tử không phải là visa"},
    {"thu-tuc-xuat-nhap-canh-san-bay", "Thủ tục xuất nhập cảnh tại sân bay diễn ra thế nào?"},
    {"hai-quan-co-ban", "Hải quan cơ bản: khai báo, luồng xanh luồng đỏ, hàng cấm"},
    {"sim-esim-roaming", "SIM, eSIM hay chuyển vùng quốc tế: chọn cách nào để có mạng?"},
    {"tien-te-doi-tien-the-atm", "Tiền tệ, đổi tiền, thẻ và ATM khi ở nước ngoài"},
    {"hanh-ly-xach-tay-ky-gui", "Hành lý xách tay, ký gửi, pin sạc và chất lỏng"},
    {"luat-va-phong-tuc-o-nuoc-ngoai", "Luật và phong tục cơ bản khi ở nước ngoài"},
    {"bo-ho-so-xin-visa-du-lich", "Bộ hồ sơ xin visa du lịch gồm những gì?"},
    {"chung-minh-tai-chinh",
     "Chứng minh tài chính: vì sao cần, chuẩn bị thế nào, sai lầm thường gặp"},
    {"chung-minh-cong-viec-va-rang-buoc", "Chứng minh công việc và ràng buộc quay về"},
    {"bao-hiem-du-lich", "Bảo hiểm du lịch: khi nào bắt buộc, chọn mức nào, đọc hợp đồng ra sao"},
    {"sinh-trac-hoc-va-vac",
     "Sinh trắc học (vân tay, ảnh) và trung tâm tiếp nhận hồ sơ visa (VAC)"},
    {"anh-visa-dich-thuat-cong-chung", "Ảnh visa, dịch thuật và công chứng giấy tờ"},
    {"dat-ve-phong-khi-xin-visa",
     "Đặt vé máy bay và phòng khi xin visa: nên đặt trước hay chờ có visa?"},
    {"tham-quyen-nop-ho-so", "Thẩm quyền nộp hồ sơ: nộp ở đâu mới đúng?"},
    {"lo-trinh-co-dieu-kien", "Lộ trình có điều kiện: miễn visa nhờ visa nước thứ ba"},
    {"qua-canh-nang-cao",
     "Quá cảnh nâng cao: airside, landside, self-transfer và quá cảnh qua đêm"},
    {"hai-quan-va-thuoc", "Mang thuốc ra nước ngoài: thuốc kiểm soát, đơn thuốc và giấy phép"},
    {"tre-vi-thanh-nien-di-nuoc-ngoai",
     "Trẻ vị thành niên đi nước ngoài: giấy đồng ý, khai sinh và các tình huống đặc biệt"},
    {"bi-tu-choi-visa-va-nhap-canh",
     "Bị từ chối visa hoặc từ chối nhập cảnh: hiểu lý do và chuẩn bị lại"},
    {"thu-bac-nguon-va-trang-thai-xac-minh", "Thứ bậc nguồn và trạng thái xác minh trong Korvane"},
    {"quy-tac-theo-thoi-gian-va-phien-ban", "Quy tắc theo thời gian: ngày hiệu lực và phiên bản"},
    {"so-sanh-lo-trinh-nop-ho-so", "So sánh lộ trình nộp hồ sơ: eVisa, VAC, đại lý hay tour"},
    {"phap-ly-va-van-hanh", "Khác biệt giữa pháp lý và vận hành: luật, hướng dẫn và thực tế"},
    {"vi-sao-khong-co-ti-le-dau-visa", "Vì sao Korvane không đưa ra “tỉ lệ đậu visa”?"},
};

const std::vector<std::string> kGlossary = {
    "ho-chieu",
    "ho-chieu-gan-chip",
    "mrz",
    "visa",
    "evisa",
    "dai-su-quan",
    "lanh-su-quan",
    "mien-visa",
    "eta",
    "visa-tai-cua-khau",
    "thu-chap-thuan-nhap-canh",
    "qua-canh",
    "hieu-luc-visa",
    "thoi-gian-luu-tru",
    "luu-tru-qua-han",
    "dau-nhap-canh",
    "nhap-canh-mot-lan",
    "nhap-canh-nhieu-lan",
    "quy-tac-6-thang",
    "trang-trong",
    "the-nhap-canh",
    "khai-bao-nhap-canh-dien-tu",
    "kiem-soat-xuat-nhap-canh",
    "hai-quan",
    "luong-xanh-luong-do",
    "hang-cam",
    "esim",
    "chuyen-vung-quoc-te",
    "ty-gia",
    "dcc",
    "hanh-ly-xach-tay",
    "hanh-ly-ky-gui",
    "pin-sac-du-phong",
    "quy-tac-chat-long",
    "ho-so-xin-visa",
    "lich-trinh",
    "vac",
    "thu-moi",
    "chung-minh-tai-chinh",
    "sao-ke-ngan-hang",
    "nguoi-bao-lanh",
    "rang-buoc-quay-ve",
    "bao-hiem-du-lich",
    "sinh-trac-hoc",
    "dich-thuat-cong-chung",
    "hop-phap-hoa-lanh-su",
    "airside",
    "landside",
    "self-transfer",
    "noi-chuyen-ky-gui-thang",
    "visa-qua-canh-san-bay",
    "schengen",
    "diem-den-chinh",
    "tham-quyen-nop-ho-so",
    "noi-cu-tru-hop-phap",
    "lo-trinh-co-dieu-kien",
    "visa-nuoc-thu-ba",
    "the-cu-tru",
    "thuoc-kiem-soat",
    "giay-phep-mang-thuoc",
    "giay-dong-y-cua-cha-me",
    "tu-choi-visa",
    "tu-choi-nhap-canh",
    "khieu-nai-visa",
    "thu-bac-nguon",
    "nguon-chinh-thuc",
    "du-lieu-hang-bay",
    "da-xac-minh",
    "da-doi-chieu-cheo",
    "co-the-da-cu",
    "nguon-mau-thuan",
    "chua-xac-minh",
    "ngay-hieu-luc",
    "phien-ban-quy-tac",
    "thoi-gian-xu-ly",
    "dai-ly-visa",
    "quyen-tu-quyet",
    "ti-le-dau-visa",
    "muc-do-san-sang",
};

bool isNfc(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  return U_SUCCESS(status) && nfc->isNormalized(icu::UnicodeString::fromUTF8(text), status) &&
         U_SUCCESS(status);
}

// Every text a traveller can read, for the non-empty and NFC checks.
std::vector<std::string> texts(const Library& library) {
  std::vector<std::string> out;
  for (const Level& level : library.levels())
    out.insert(out.end(), {level.label_vi, level.goal_vi});
  for (const Article& a : library.allArticles()) {
    out.insert(out.end(), {a.title, a.summary});
    out.insert(out.end(), a.key_points.begin(), a.key_points.end());
    for (const Block& b : a.blocks) {
      if (b.type == "list")
        out.insert(out.end(), b.items.begin(), b.items.end());
      else if (b.type == "compare") {
        out.insert(out.end(), b.columns.begin(), b.columns.end());
        for (const auto& row : b.rows) out.insert(out.end(), row.begin(), row.end());
      } else
        out.push_back(b.text);
      if (b.title) out.push_back(*b.title);
    }
  }
  for (const GlossaryEntry& e : library.glossary()) {
    out.insert(out.end(), {e.term, e.definition});
    out.insert(out.end(), e.aka.begin(), e.aka.end());
  }
  return out;
}

class LearnShippedData : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library()) << library().error().message; }
  const Library& lib() { return **library(); }
};

TEST_F(LearnShippedData, PassesTheDataEditorsCheck) {
  EXPECT_EQ(checkLearningData(kArticlesDocument, kGlossaryDocument), std::vector<std::string>{});
}

TEST_F(LearnShippedData, ArticlesAreTheLibraryInOrder) {
  std::vector<SlugTitle> have;
  for (const Article& a : lib().allArticles()) have.emplace_back(a.slug, a.title);
  EXPECT_EQ(have, kArticles);

  std::vector<std::pair<std::string, std::size_t>> levels;
  for (const LevelArticles& group : lib().articlesByLevel())
    levels.emplace_back(group.level->label_vi, group.articles.size());
  EXPECT_EQ(
      levels,
      (std::vector<std::pair<std::string, std::size_t>>{
          {"Nhập môn", 7}, {"Cơ bản", 10}, {"Trung cấp", 7}, {"Nâng cao", 6}, {"Chuyên sâu", 5}}));
}

TEST_F(LearnShippedData, EachArticleHasItsShape) {
  for (const Article& a : lib().allArticles()) {
    SCOPED_TRACE(a.slug);
    EXPECT_GE(a.reading_minutes, 4);
    EXPECT_LE(a.reading_minutes, 9);
    EXPECT_EQ(a.key_points.size(), 4u);
    EXPECT_GE(a.blocks.size(), 5u);
    EXPECT_LE(a.blocks.size(), 10u);
    EXPECT_GE(a.related.size(), 2u);
    EXPECT_LE(a.related.size(), 4u);
    EXPECT_GE(a.glossary_terms.size(), 1u);
    EXPECT_LE(a.glossary_terms.size(), 8u);
    EXPECT_FALSE(a.tools.empty());
    int whys = 0;
    for (const Block& b : a.blocks) whys += b.type == "why";
    EXPECT_EQ(whys, 1);
    for (const std::string& slug : a.related) EXPECT_NE(slug, a.slug);
  }
}

TEST_F(LearnShippedData, BlockTotalsAcrossTheSet) {
  std::map<std::string, int> counts;
  for (const Article& a : lib().allArticles())
    for (const Block& b : a.blocks) {
      ++counts[b.type];
      if (b.type == "callout") {
        ++counts["callout:" + b.tone];
        if (!b.title) ++counts["callout:untitled"];
      }
      if (b.type == "list" && b.ordered) ++counts["list:ordered"];
    }
  EXPECT_EQ(counts, (std::map<std::string, int>{{"callout", 67},
                                                {"callout:warning", 25},
                                                {"callout:info", 22},
                                                {"callout:tip", 20},
                                                {"callout:untitled", 40},
                                                {"p", 38},
                                                {"h2", 38},
                                                {"list", 37},
                                                {"list:ordered", 10},
                                                {"compare", 30},
                                                {"example", 29},
                                                {"why", 35}}));
}

TEST_F(LearnShippedData, GlossaryRunsLevelByLevel) {
  std::vector<std::string> slugs;
  std::vector<std::string> without_article;
  std::map<std::string, int> per_level;
  for (const GlossaryEntry& e : lib().glossary()) {
    slugs.push_back(e.slug);
    ++per_level[e.level];
    if (!e.article) without_article.push_back(e.slug);
  }
  EXPECT_EQ(slugs, kGlossary);
  EXPECT_EQ(per_level, (std::map<std::string, int>{{"entry", 12},
                                                   {"beginner", 22},
                                                   {"intermediate", 12},
                                                   {"advanced", 18},
                                                   {"expert", 15}}));
  // The boundary between the first two levels, and the level order of the whole list.
  EXPECT_EQ(lib().glossaryTerm("qua-canh")->level, "entry");
  EXPECT_EQ(lib().glossaryTerm("hieu-luc-visa")->level, "beginner");
  int previous = 0;
  for (const GlossaryEntry& e : lib().glossary()) {
    int order = lib().level(e.level)->order;
    EXPECT_GE(order, previous) << e.slug;
    previous = order;
  }
  EXPECT_EQ(without_article, (std::vector<std::string>{"dai-su-quan", "lanh-su-quan"}));
  const GlossaryEntry* mrz = lib().glossaryTerm("mrz");
  EXPECT_EQ(mrz->term, "Vùng đọc máy (MRZ)");
  EXPECT_EQ(mrz->aka, (std::vector<std::string>{"Machine Readable Zone", "MRZ"}));
  EXPECT_EQ(mrz->article, "ho-chieu-la-gi");
}

TEST_F(LearnShippedData, EveryReferenceResolvesAndEveryTextIsNfc) {
  for (const Article& a : lib().allArticles()) {
    for (const std::string& slug : a.related) EXPECT_NE(lib().articleBySlug(slug), nullptr) << slug;
    for (const std::string& slug : a.glossary_terms)
      EXPECT_NE(lib().glossaryTerm(slug), nullptr) << slug;
  }
  for (const GlossaryEntry& e : lib().glossary())
    if (e.article) EXPECT_NE(lib().articleBySlug(*e.article), nullptr) << e.slug;
  for (const std::string& text : texts(lib())) {
    EXPECT_NE(text.find_first_not_of(' '), std::string::npos);
    EXPECT_TRUE(isNfc(text)) << text;
  }
}

}  // namespace
}  // namespace korvane::learn
