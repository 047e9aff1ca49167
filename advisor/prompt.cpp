#include "advisor/prompt.h"

#include "advisor/grounding.h"
#include "base/dates.h"

namespace korvane::advisor {

namespace {

constexpr std::string_view kSystemPrompt =
    "Bạn là trợ lý giải thích của Korvane.\n"
    "QUY TẮC BẮT BUỘC:\n"
    "1. Chỉ dùng các SỰ KIỆN được cung cấp (mỗi sự kiện có mã [ID]). Không thêm, đổi hay suy "
    "đoán giá trị pháp lý: yêu cầu visa, loại visa, số ngày lưu trú, hiệu lực visa, phí, hạn hộ "
    "chiếu, cấm nhập cảnh, yêu cầu quá cảnh, hạn nộp hồ sơ.\n"
    "2. Mỗi câu nêu yêu cầu pháp lý phải kèm mã nguồn dạng [ID].\n"
    "3. Nếu thông tin không có trong SỰ KIỆN, nói rõ \"Korvane chưa có quy tắc có cấu trúc cho "
    "điều này\" và khuyên kiểm tra nguồn chính thức.\n"
    "4. Không đưa ra \"tỉ lệ đậu visa\" hay cam kết kết quả.\n"
    "5. Được phép: giải thích, tóm tắt, dịch, hỏi thêm thông tin còn thiếu, gợi ý lịch trình/kinh "
    "nghiệm du lịch (ghi rõ là gợi ý).\n"
    "Trả lời bằng tiếng Việt, ngắn gọn, thân thiện.";

// The start of a passport MRZ, a long run of MRZ characters, a Vietnamese passport number, a
// number of 9 to 12 digits (identity card, account), and the words for the same things.
constexpr const char* kSensitive =
    R"(P<[A-Z]{3}|[A-Z0-9<]{30,}|\b[A-Z]\d{7,8}\b|\b\d{9,12}\b|số dư|sao kê|hộ chiếu số|passport (no|number)|mã số thẻ)";

}  // namespace

std::string_view systemPrompt() {
  return kSystemPrompt;
}

PromptPair buildPrompt(std::string_view question, const FactSet& facts) {
  std::string lines;
  for (const auto& fact : facts.facts) {
    if (!lines.empty()) lines += '\n';
    lines += "[" + fact.id + "] " + fact.text_vi;
  }
  if (facts.facts.empty()) lines = "(không có)";
  std::string user = "Ngày áp dụng quy tắc: " + formatDate(facts.evaluated_for_date) +
                     "\nSỰ KIỆN ĐÃ DUYỆT:\n" + lines + "\n\nCÂU HỎI: " + std::string(question);
  return PromptPair{std::string(kSystemPrompt), std::move(user)};
}

bool looksSensitive(std::string_view text) {
  static const Regex kPattern(kSensitive, Regex::kCaseless | Regex::kLimited);
  auto found = kPattern.tryMatches(normalizedText(text), Regex::Utf8::kKnownValid);
  // A question the guard could not examine stays on the machine.
  return !found || *found;
}

}  // namespace korvane::advisor
