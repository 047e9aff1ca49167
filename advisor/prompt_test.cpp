#include "advisor/prompt.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace korvane::advisor {
namespace {

TEST(AdvisorPromptTest, SystemPromptIsEightLines) {
  const std::string_view system = systemPrompt();
  EXPECT_EQ(std::count(system.begin(), system.end(), '\n'), 7);
  EXPECT_TRUE(system.starts_with("Bạn là trợ lý giải thích của Korvane.\nQUY TẮC BẮT BUỘC:\n1. "));
  EXPECT_TRUE(system.ends_with("\nTrả lời bằng tiếng Việt, ngắn gọn, thân thiện."));
  EXPECT_NE(system.find("\n4. Không đưa ra \"tỉ lệ đậu visa\" hay cam kết kết quả.\n"),
            std::string_view::npos);
}

TEST(AdvisorPromptTest, UserPromptListsFactsOrSaysThereAreNone) {
  FactSet set;
  set.evaluated_for_date = "2026-11-01";
  set.facts = {{"XKV.visa", "Korvania: Cần visa.", {}}, {"XKV.arrival", "Tờ khai", {72}}};
  PromptPair pair = buildPrompt("Khi nào nộp?", set);
  EXPECT_EQ(pair.system, systemPrompt());
  EXPECT_EQ(pair.user,
            "Ngày áp dụng quy tắc: 01/11/2026\nSỰ KIỆN ĐÃ DUYỆT:\n[XKV.visa] Korvania: Cần visa.\n"
            "[XKV.arrival] Tờ khai\n\nCÂU HỎI: Khi nào nộp?");
  set.facts.clear();
  EXPECT_EQ(buildPrompt("", set).user,
            "Ngày áp dụng quy tắc: 01/11/2026\nSỰ KIỆN ĐÃ DUYỆT:\n(không có)\n\nCÂU HỎI: ");
}

TEST(AdvisorPromptTest, LooksSensitive) {
  struct Case {
    std::string text;
    bool sensitive;
  };
  for (const Case& c : std::vector<Case>{
           {"Hộ chiếu của tôi là C1234567", true},
           {"mã B12345678 nhé", true},
           {"mã B123456789 nhé", false},
           {"CCCD 123456789", true},
           {"tài khoản 123456789012", true},
           {"số 1234567890123", false},
           {"12345678", false},
           {"P<VNMNGUYEN", true},
           {"p<vnm", true},
           {std::string(30, 'X'), true},
           {std::string(29, 'X'), false},
           {"Tôi có SỐ DƯ 200 triệu", true},
           {"sao kê ngân hàng", true},
           {"passport number?", true},
           {"Tôi cần chuẩn bị gì cho chuyến đi 7 ngày?", false},
           {"s\xe1\xbb\x91 d\xc6\xb0 bad \xff", true},
       })
    EXPECT_EQ(looksSensitive(c.text), c.sensitive) << c.text;
}

}  // namespace
}  // namespace korvane::advisor
