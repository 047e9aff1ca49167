#include "advisor/answer_rpc.h"

#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "advisor/answer.h"
#include "advisor/claude.h"
#include "advisor/ollama.h"
#include "base/now_param.h"
#include "engine/assess.h"
#include "trips/assessments.h"

namespace korvane::advisor {
namespace {

using Prepared = std::variant<Answer, PendingQuestion>;

Error badParams(std::string message) {
  return makeError("bad_params", std::move(message));
}

std::string settingText(const Json& settings, const char* name) {
  auto it = settings.find(name);
  return it != settings.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// What the model call needs besides the prompt, gathered on the core thread.
struct ModelCall {
  std::string ollama_url;
  std::string ollama_model;
  std::string cloud_model;
  std::string api_key;  // empty unless the cloud is asked and the unlocked vault holds one
};

// Nothing when the trip has no assessment to explain (unknown trip, no members, no destination).
// The assessment points into the rule store, so everything it yields is taken while it is held.
Result<std::optional<Prepared>> prepareForTrip(trips::Trips& trips, const std::string& trip_id,
                                               std::string_view question, std::string_view ai_mode,
                                               Instant now) {
  auto trip = trips.getTrip(trip_id);
  if (!trip) return trip.error();
  if (!trip->has_value()) return std::optional<Prepared>();
  auto members = trips.repository().listMembers(trip_id);
  if (!members) return members.error();
  std::shared_ptr<const rules::RuleStore> store = trips.rules().store();
  trips::AssessedMembers assessed = trips::assessTripMembers(**trip, *members, *store, now);
  if (assessed.list.empty()) return std::optional<Prepared>();
  return std::optional<Prepared>(
      prepareAnswer(question, assessed.list.front().assessment, ai_mode));
}

Result<Prepared> prepareForProfile(const rules::ActiveSet& rules, const Json& profile,
                                   std::string_view question, std::string_view ai_mode,
                                   Instant now) {
  std::shared_ptr<const rules::RuleStore> store = rules.store();
  auto assessment = engine::assessTrip(profile, *store, now);
  if (!assessment) return assessment.error();
  return prepareAnswer(question, *assessment, ai_mode);
}

Result<std::optional<Prepared>> prepare(trips::Trips& trips, const Json& params,
                                        std::string_view ai_mode) {
  auto question = requireString(params, "question");
  if (!question) return question.error();
  auto now = nowParam(params);
  if (!now) return now.error();
  const bool by_trip = params.contains("trip_id");
  const bool by_profile = params.contains("profile");
  if (by_trip == by_profile) return badParams("invalid params: give either trip_id or profile");
  if (by_trip) {
    if (!params["trip_id"].is_string())
      return badParams("invalid params: \"trip_id\" must be a string");
    return prepareForTrip(trips, params["trip_id"].get<std::string>(), *question, ai_mode, *now);
  }
  auto prepared = prepareForProfile(trips.rules(), params["profile"], *question, ai_mode, *now);
  if (!prepared) return prepared.error();
  return std::optional<Prepared>(std::move(*prepared));
}

// The key only while the vault is open; a locked vault, no key or a failed read all read as
// "no key", which the cloud back-end answers with its own message before sending anything.
std::string readApiKey(documents::Vault& vault) {
  if (!vault.unlocked()) return {};
  auto secret = vault.getSecret(kApiKeySecret);
  if (!secret || !secret->has_value()) return {};
  return std::move(**secret);
}

// Answers at once when no model is asked; otherwise asks it and checks its answer on a worker and
// replies on the core thread.
void answer(const AnswerServices& services, const std::shared_ptr<const Claude>& claude,
            const Json& params, api::Dispatcher::Reply reply) {
  auto settings = services.trips.repository().getSettings();
  if (!settings) return reply(settings.error());
  auto prepared = prepare(services.trips, params, settingText(*settings, "ai_mode"));
  if (!prepared) return reply(prepared.error());
  if (!prepared->has_value()) return reply(Json(nullptr));
  if (auto* done = std::get_if<Answer>(&**prepared)) return reply(toJson(*done));

  auto pending =
      std::make_shared<PendingQuestion>(std::get<PendingQuestion>(std::move(**prepared)));
  ModelCall call{settingText(*settings, "ollama_url"),
                 settingText(*settings, "ollama_model"),
                 settingText(*settings, "cloud_model"),
                 {}};
  if (pending->mode == ModelMode::kCloud) call.api_key = readApiKey(services.vault);
  auto result = std::make_shared<Answer>();
  auto work = [&http = services.http, claude, pending, result, call = std::move(call)] {
    Result<std::string> text =
        pending->mode == ModelMode::kCloud
            ? claude->ask(call.api_key, call.cloud_model, pending->prompt)
            : askOllama(http, call.ollama_url, call.ollama_model, pending->prompt);
    *result = finishAnswer(*pending, text);
  };
  auto then = [result, reply = std::move(reply)] { reply(toJson(*result)); };
  services.executor.offload(std::move(work), std::move(then));
}

}  // namespace

void registerAnswerMethods(api::Dispatcher& dispatcher, AnswerServices services) {
  auto claude = std::make_shared<const Claude>(services.http, services.cloud_base);
  dispatcher.addAsync("answerQuestion",
                      [services, claude](const Json& params, api::Dispatcher::Reply reply) {
                        answer(services, claude, params, std::move(reply));
                      });
}

}  // namespace korvane::advisor
