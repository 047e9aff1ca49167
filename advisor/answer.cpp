#include "advisor/answer.h"

#include "base/text.h"

namespace korvane::advisor {
namespace {

Answer explanationAnswer(std::string explanation) {
  Answer answer;
  answer.text = std::move(explanation);
  answer.source = "deterministic";
  return answer;
}

// The back-ends' messages are sentences of their own; their closing full stop is dropped so the
// note does not read "…mở khóa).. Đây là…".
std::string failureNote(ModelMode mode, std::string_view message) {
  message = trimSpace(message);
  while (!message.empty() && message.back() == '.') message.remove_suffix(1);
  std::string note = "Không dùng được AI ";
  note += mode == ModelMode::kCloud ? "đám mây" : "trên máy";
  note += ": ";
  note += message;
  note += ". Đây là phần giải thích từ quy tắc.";
  return note;
}

// An empty reply has nothing to check against the rules and nothing to show: it counts as a
// failed model call rather than an empty answer card.
constexpr const char* kEmptyReplyVi = "AI không trả lời nội dung nào";

}  // namespace

const char* modeName(ModelMode mode) {
  return mode == ModelMode::kCloud ? "cloud" : "local";
}

std::variant<Answer, PendingQuestion> prepareAnswer(std::string_view question,
                                                    const engine::TripAssessment& assessment,
                                                    std::string_view ai_mode) {
  std::string explanation = deterministicAnswer(assessment);
  if (ai_mode == "off" || trimSpace(question).empty()) return explanationAnswer(explanation);

  const ModelMode mode = ai_mode == "cloud" ? ModelMode::kCloud : ModelMode::kLocal;
  // Only the cloud is guarded: a local model keeps the question on the machine.
  if (mode == ModelMode::kCloud && looksSensitive(question)) {
    Answer answer = explanationAnswer(std::move(explanation));
    answer.blocked = true;
    answer.note_vi = kSensitiveNoteVi;
    return answer;
  }
  PendingQuestion pending;
  pending.mode = mode;
  pending.facts = buildFacts(assessment);
  pending.prompt = buildPrompt(question, pending.facts);
  pending.explanation = std::move(explanation);
  return pending;
}

Answer finishAnswer(const PendingQuestion& pending, const Result<std::string>& reply) {
  if (!reply) {
    Answer answer = explanationAnswer(pending.explanation);
    answer.note_vi = failureNote(pending.mode, reply.error().message);
    return answer;
  }
  if (trimSpace(*reply).empty()) {
    Answer answer = explanationAnswer(pending.explanation);
    answer.note_vi = failureNote(pending.mode, kEmptyReplyVi);
    return answer;
  }
  GroundingResult grounding = checkGrounding(*reply, pending.facts);
  if (!grounding.ok) {
    Answer answer = explanationAnswer(pending.explanation);
    answer.blocked = true;
    answer.violations = std::move(grounding.violations);
    answer.note_vi = kBlockedNoteVi;
    return answer;
  }
  Answer answer;
  answer.text = *reply;
  answer.source = modeName(pending.mode);
  answer.violations = std::move(grounding.violations);
  return answer;
}

Answer answerQuestion(std::string_view question, const engine::TripAssessment& assessment,
                      std::string_view ai_mode, const AskModel& ask) {
  auto prepared = prepareAnswer(question, assessment, ai_mode);
  if (auto* done = std::get_if<Answer>(&prepared)) return std::move(*done);
  const auto& pending = std::get<PendingQuestion>(prepared);
  return finishAnswer(pending, ask(pending.mode, pending.prompt));
}

Json toJson(const Answer& answer) {
  Json violations = Json::array();
  for (const Violation& violation : answer.violations) violations.push_back(toJson(violation));
  Json out{{"text", answer.text},
           {"source", answer.source},
           {"blocked", answer.blocked},
           {"violations", std::move(violations)}};
  if (answer.note_vi) out["note_vi"] = *answer.note_vi;
  return out;
}

}  // namespace korvane::advisor
