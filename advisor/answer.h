// The advisor's answer to one question about a trip: the rule-based explanation, or a model's
// answer that passed the grounding check, with a note saying why the explanation stands in.
//
// The orchestration is split where the model is asked, so the slow call can leave the core
// thread: prepareAnswer() reads the assessment and either answers at once (AI off, a blank
// question, a sensitive question for the cloud) or returns a PendingQuestion that owns everything
// the rest needs; finishAnswer() turns the model's reply (or its failure) into the answer.
// answerQuestion() runs both around an injected ask-function.
//
// The user always gets an answer built from the rules: every model failure becomes the
// explanation with a note naming the failure, and a model answer that fails the grounding check
// is withheld with all its violations.
//
// Pure functions apart from the injected ask-function; PendingQuestion and Answer own their text
// (nothing points into the rule store). Thread-safe.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "advisor/facts.h"
#include "advisor/grounding.h"
#include "advisor/prompt.h"
#include "base/json.h"
#include "base/result.h"
#include "engine/assessment.h"

namespace korvane::advisor {

enum class ModelMode { kLocal, kCloud };

inline constexpr const char* kSensitiveNoteVi =
    "Câu hỏi có vẻ chứa thông tin nhạy cảm (số giấy tờ, MRZ, số dư) nên không được gửi lên đám "
    "mây. Hãy xóa thông tin đó hoặc dùng chế độ AI trên máy.";
inline constexpr const char* kBlockedNoteVi =
    "Câu trả lời của AI đã bị chặn vì chứa hoặc thay đổi giá trị pháp lý không có trong quy tắc "
    "đã duyệt. Dưới đây là giải thích trực tiếp từ quy tắc.";

struct Answer {
  std::string text;
  std::string source;  // deterministic, local or cloud
  bool blocked = false;
  std::vector<Violation> violations;
  std::optional<std::string> note_vi;
};

// A question that goes to a model, with what its answer is checked against and replaced by.
struct PendingQuestion {
  ModelMode mode = ModelMode::kLocal;
  PromptPair prompt;
  FactSet facts;
  std::string explanation;
};

// `ai_mode` is the setting: "off" answers from the rules; "cloud" asks the cloud model; any
// other value the local one, where nothing leaves the machine.
std::variant<Answer, PendingQuestion> prepareAnswer(std::string_view question,
                                                    const engine::TripAssessment& assessment,
                                                    std::string_view ai_mode);

// The model's reply checked against the facts, or the explanation with the note for a failure
// (the error's message is shown inside it, so it must be fit for the user).
Answer finishAnswer(const PendingQuestion& pending, const Result<std::string>& reply);

using AskModel = std::function<Result<std::string>(ModelMode, const PromptPair&)>;

// `ask` is called at most once, and only when a model may be asked.
Answer answerQuestion(std::string_view question, const engine::TripAssessment& assessment,
                      std::string_view ai_mode, const AskModel& ask);

// "local" or "cloud".
const char* modeName(ModelMode mode);

// {text, source, blocked, violations: [{code, severity, detail}], note_vi?}
Json toJson(const Answer& answer);

}  // namespace korvane::advisor
