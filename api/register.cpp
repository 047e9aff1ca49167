#include "api/register.h"

#include <functional>
#include <string>
#include <vector>

#include "advisor/advisor_rpc.h"
#include "advisor/answer_rpc.h"
#include "advisor/claude.h"
#include "advisor/facts_rpc.h"
#include "base/countries.h"
#include "documents/letter_rpc.h"
#include "documents/ocr_rpc.h"
#include "documents/photo_rpc.h"
#include "documents/phrase_card_rpc.h"
#include "documents/text_rpc.h"
#include "documents/vault_rpc.h"
#include "engine/rpc.h"
#include "engine/timeline_rpc.h"
#include "learn/learn_rpc.h"
#include "rules/packs_rpc.h"
#include "rules/rpc.h"
#include "store/rpc.h"
#include "store/ui_state.h"
#include "trips/budget_rpc.h"
#include "trips/customs_rpc.h"
#include "trips/planner_rpc.h"
#include "trips/emergency_rpc.h"
#include "trips/packing_rpc.h"
#include "trips/dashboard_rpc.h"
#include "trips/document_findings_rpc.h"
#include "trips/rpc.h"
#include "trips/share_rpc.h"

namespace korvane::api {
namespace {

// World country table:  worldPickList {} -> [options]   countryNameVi {iso3} -> text
//   worldPickListWithHints {} -> [options], "hint": "Offline" on the active set's destinations
void registerCountryMethods(Dispatcher& dispatcher,
                            std::function<std::vector<std::string>()> offline_destinations) {
  dispatcher.add("worldPickList", [](const Json&) -> Result<Json> { return worldPickList(); });
  dispatcher.add("worldPickListWithHints", [offline_destinations](const Json&) -> Result<Json> {
    return worldPickListWithHints(offline_destinations());
  });
  dispatcher.add("countryNameVi", [](const Json& params) -> Result<Json> {
    auto iso3 = requireString(params, "iso3");
    if (!iso3) return iso3.error();
    return Json(countryNameVi(*iso3));
  });
}

}  // namespace

CoreServices::CoreServices(host::DataLocation location, EventHub& events,
                           std::vector<host::Origin> extra_origins, std::string cloud_base)
    : events_(events),
      host_commands_(std::move(location)),
      file_store_(host_commands_),
      record_store_(host_commands_),
      repository_(record_store_),
      // The export names the active rule data version; it is read and written on core_'s
      // workers (core_ is only used once calls arrive) and reports progress as events.
      backup_(repository_, [this] { return rules_.info().data_version; }, &core_,
              [this](const Json& event) { events_.publish(event); }),
      vault_(file_store_, core_),
      http_(host::AllowList::standardWith(std::move(extra_origins))),
      app_updater_(http_, host_commands_.location(), core_,
                   [this](const Json& event) { events_.publish(event); }),
      cloud_base_(std::move(cloud_base)) {
  repository_.subscribeChanges([this] { events_.publish(Json{{"event", "changes"}}); });
  rules::publishRuleEvents(rules_, events_);
  wireVault();
}

CoreServices::~CoreServices() {
  // Requests in flight would hold up the stop below for their whole time-out.
  http_.cancelAll();
  // A page being recognised would hold up the shutdown for seconds; its caller is gone anyway.
  ocr_.stop();
  // Pending work and timers hold references into the subsystems: finish them first.
  core_.stop();
  repository_.attachVault(nullptr);
}

void CoreServices::wireVault() {
  repository_.attachVault(&vault_);
  // The stored auto-lock period, read when the vault first arms its timer (the record store is
  // not opened merely by starting up).
  vault_.autoLock().setPeriodSource([this]() -> std::optional<double> {
    auto settings = repository_.getSettings();
    if (!settings || !(*settings)["autolock_minutes"].is_number()) return std::nullopt;
    return (*settings)["autolock_minutes"].get<double>();
  });
  vault_.subscribe([this] {
    events_.publish(Json{{"event", "vault"}, {"state", documents::vaultStateName(vault_.state())}});
  });
}

void CoreServices::registerAll(Dispatcher& dispatcher) {
  host::registerHostCommands(dispatcher, host_commands_);
  store::registerStoreMethods(dispatcher, repository_, backup_);
  store::registerUiStateMethods(dispatcher, file_store_);
  registerCountryMethods(dispatcher, [this] { return rules::activeCountryCodes(rules_); });
  rules::registerRuleMethods(dispatcher, rules_);
  rules::registerPackMethods(dispatcher, packs_);
  engine::registerEngineMethods(dispatcher, rules_);
  engine::registerTimelineMethods(dispatcher, rules_);
  advisor::registerAdvisorFactMethods(dispatcher, rules_);
  documents::registerVaultMethods(dispatcher, vault_);
  documents::registerDocumentTextMethods(dispatcher);
  documents::registerOcrMethods(dispatcher, ocr_,
                                [this](const Json& event) { events_.publish(event); });
  documents::registerPhraseCardMethods(dispatcher, rules_);
  documents::registerLetterMethods(dispatcher, trips_);
  documents::registerPhotoMethods(dispatcher, trips_, core_);
  host::registerAppUpdateMethods(dispatcher, app_updater_);
  rules::registerPackUpdateMethods(dispatcher, pack_updater_);
  trips::registerTripMethods(dispatcher, trips_);
  trips::registerCustomsMethods(dispatcher, rules_);
  trips::registerBudgetMethods(dispatcher, trips_);
  trips::registerShareMethods(dispatcher, trips_, core_, vault_);
  trips::registerPlannerMethods(dispatcher, rules_);
  trips::registerEmergencyMethods(dispatcher, trips_, rules_);
  trips::registerPackingMethods(dispatcher, trips_);
  trips::registerDashboardMethods(dispatcher, trips_);
  trips::registerDocumentFindingsMethods(dispatcher, trips_, vault_);
  learn::registerLearnMethods(dispatcher);
  advisor::registerAdvisorMethods(dispatcher, http_, core_);
  advisor::registerAnswerMethods(
      dispatcher, {trips_, vault_, http_, core_,
                   cloud_base_.empty() ? std::string(advisor::kClaudeBaseUrl) : cloud_base_});
}

}  // namespace korvane::api
