#include "advisor/answer.h"

#include <gtest/gtest.h>

#include "advisor/claude.h"
#include "engine/assess.h"
#include "engine/test_adapters.h"

namespace korvane::advisor {
namespace {

using namespace engine::testing;

const Instant kNow = *parseTimestamp("2026-10-08T00:00:00.000Z");

// Korvania asks for an e-visa of 30 days' stay, valid 90 days, with a fee of 1,200,000 dong.
std::shared_ptr<const rules::RuleStore> store() {
  static std::shared_ptr<const rules::RuleStore> built = [] {
    Sections s;
    s.entry_rules = {visaJson("visa", {{"visa_required", true},
                                       {"visa_type", "evisa"},
                                       {"max_stay_days", 30},
                                       {"visa_validity_days", 90}}),
                     passportJson(180, "beyond_arrival")};
    s.application_routes = {routeJson(
        "online", {{"name_vi", "Visa điện tử"}, {"grants", "evisa"}, {"channel", "online"}})};
    s.fees = {feeJson("evisa", {{"route_key", "online"},
                                {"amount", 1200000},
                                {"currency", "VND"},
                                {"label_vi", "Lệ phí visa điện tử"}})};
    auto result = storeOf({adapterWith(s)});
    EXPECT_TRUE(result) << result.error().message;
    return result ? *result : nullptr;
  }();
  return built;
}

engine::TripAssessment assessment() {
  Json profile = {
      {"passport_country", "VNM"}, {"destination_country", "XKV"}, {"travel_date", "2026-11-01"}};
  auto trip = engine::assessTrip(profile, *store(), kNow);
  EXPECT_TRUE(trip) << trip.error().message;
  return trip ? *trip : engine::TripAssessment{};
}

// Plays one model reply and keeps what it was asked.
struct FakeModel {
  Result<std::string> reply = std::string("Bạn nên chuẩn bị hồ sơ sớm.");
  int calls = 0;
  ModelMode mode = ModelMode::kLocal;
  PromptPair prompt;

  AskModel ask() {
    return [this](ModelMode asked, const PromptPair& sent) {
      ++calls;
      mode = asked;
      prompt = sent;
      return reply;
    };
  }
};

void expectExplanation(const Answer& answer, const engine::TripAssessment& trip) {
  EXPECT_EQ(answer.text, deterministicAnswer(trip));
  EXPECT_EQ(answer.source, "deterministic");
}

TEST(AnswerQuestion, OffOrABlankQuestionIsAnsweredFromTheRulesWithoutAsking) {
  const auto trip = assessment();
  const std::pair<const char*, const char*> cases[] = {
      {"off", "Tôi cần chuẩn bị gì?"},
      {"off", "Hộ chiếu B1234567 có đủ hạn không?"},
      {"local", ""},
      {"local", " \t\n"},
      {"cloud", "\u00a0\u3000"},  // spaces the interface's trim removes too
  };
  for (const auto& [mode, question] : cases) {
    FakeModel model;
    Answer answer = answerQuestion(question, trip, mode, model.ask());
    expectExplanation(answer, trip);
    EXPECT_FALSE(answer.blocked) << mode << " " << question;
    EXPECT_TRUE(answer.violations.empty());
    EXPECT_FALSE(answer.note_vi);
    EXPECT_EQ(model.calls, 0) << mode << " " << question;
    EXPECT_FALSE(toJson(answer).contains("note_vi"));
  }
}

TEST(AnswerQuestion, SensitiveQuestionsStayOffTheCloudButReachTheLocalModel) {
  const auto trip = assessment();
  const std::string question = "Hộ chiếu B1234567 của tôi có đủ hạn không?";

  FakeModel cloud;
  Answer withheld = answerQuestion(question, trip, "cloud", cloud.ask());
  EXPECT_EQ(cloud.calls, 0);
  expectExplanation(withheld, trip);
  EXPECT_TRUE(withheld.blocked);
  EXPECT_TRUE(withheld.violations.empty());
  EXPECT_EQ(withheld.note_vi, kSensitiveNoteVi);

  // Any mode but off and cloud is the local model, where nothing leaves the machine.
  for (const char* mode : {"local", "", "lokal"}) {
    FakeModel local;
    Answer answer = answerQuestion(question, trip, mode, local.ask());
    ASSERT_EQ(local.calls, 1) << mode;
    EXPECT_EQ(local.mode, ModelMode::kLocal);
    EXPECT_EQ(local.prompt.system, systemPrompt());
    EXPECT_NE(local.prompt.user.find("CÂU HỎI: " + question), std::string::npos);
    EXPECT_NE(local.prompt.user.find("[XKV.visa]"), std::string::npos);
    EXPECT_EQ(answer.text, "Bạn nên chuẩn bị hồ sơ sớm.");
    EXPECT_EQ(answer.source, "local");
    EXPECT_FALSE(answer.blocked);
    EXPECT_FALSE(answer.note_vi);
  }
}

TEST(AnswerQuestion, AFailingModelGivesTheExplanationWithTheFailureNote) {
  const auto trip = assessment();
  const struct {
    const char* mode;
    Error error;
    std::string note;
  } cases[] = {
      {"local", makeError("http_status", "Ollama HTTP 500"),
       "Không dùng được AI trên máy: Ollama HTTP 500. Đây là phần giải thích từ quy tắc."},
      // The back-end's own closing full stop is not doubled.
      {"cloud", makeError("no_key", kClaudeNoKeyVi),
       "Không dùng được AI đám mây: Chưa có khóa API Claude (lưu trong Kho bảo mật đang mở "
       "khóa). Đây là phần giải thích từ quy tắc."},
  };
  for (const auto& c : cases) {
    FakeModel model;
    model.reply = c.error;
    Answer answer = answerQuestion("Khi nào nộp hồ sơ?", trip, c.mode, model.ask());
    EXPECT_EQ(model.calls, 1);
    expectExplanation(answer, trip);
    EXPECT_FALSE(answer.blocked);
    EXPECT_TRUE(answer.violations.empty());
    EXPECT_EQ(answer.note_vi, c.note);
  }
}

TEST(AnswerQuestion, AnEmptyReplyCountsAsAFailedCall) {
  const auto trip = assessment();
  FakeModel model;
  model.reply = std::string(" \n ");
  Answer answer = answerQuestion("Khi nào nộp hồ sơ?", trip, "local", model.ask());
  expectExplanation(answer, trip);
  EXPECT_FALSE(answer.blocked);
  EXPECT_EQ(answer.note_vi, "Không dùng được AI trên máy: AI không trả lời nội dung nào. Đây là "
                            "phần giải thích từ quy tắc.");
}

TEST(AnswerQuestion, AnUnsourcedFeeIsWithheldWithItsViolations) {
  const auto trip = assessment();
  FakeModel model;
  model.reply = std::string("Bạn cần xin visa [XKV.visa], lệ phí 50 USD, ở tối đa 30 ngày.");
  Answer answer = answerQuestion("Phí bao nhiêu?", trip, "cloud", model.ask());
  EXPECT_EQ(model.mode, ModelMode::kCloud);
  expectExplanation(answer, trip);
  EXPECT_TRUE(answer.blocked);
  EXPECT_EQ(answer.note_vi, kBlockedNoteVi);
  ASSERT_FALSE(answer.violations.empty());
  EXPECT_EQ(answer.violations[0].code, "unsourced_number");
  EXPECT_EQ(answer.violations[0].severity, "block");
  EXPECT_EQ(answer.violations[0].detail, "Giá trị \"50 USD\" không có trong quy tắc đã duyệt.");
  Json json = toJson(answer);
  EXPECT_EQ(json["violations"].size(), answer.violations.size());
  EXPECT_EQ(json["note_vi"], kBlockedNoteVi);
}

TEST(AnswerQuestion, AGroundedAnswerIsShownWithItsWarnings) {
  const auto trip = assessment();
  FakeModel model;
  // True to the facts (30 days, the fee as the rules write it), but the visa claim cites nothing.
  model.reply = std::string("Bạn cần xin visa, lưu trú tối đa 30 ngày, phí 1.200.000 VND.");
  Answer answer = answerQuestion("Tôi cần gì?", trip, "cloud", model.ask());
  EXPECT_EQ(answer.text, *model.reply);
  EXPECT_EQ(answer.source, "cloud");
  EXPECT_FALSE(answer.blocked);
  EXPECT_FALSE(answer.note_vi);
  ASSERT_EQ(answer.violations.size(), 1u);
  EXPECT_EQ(answer.violations[0].code, "missing_citation");
  EXPECT_EQ(answer.violations[0].severity, "warn");
  EXPECT_EQ(toJson(answer), (Json{{"text", *model.reply},
                                  {"source", "cloud"},
                                  {"blocked", false},
                                  {"violations", Json::array({toJson(answer.violations[0])})}}));
}

}  // namespace
}  // namespace korvane::advisor
