#include "trips/share_rpc.h"

#include <memory>

#include "store/clock.h"
#include "trips/offline_pack.h"
#include "trips/records.h"
#include "trips/share_file.h"
#include "trips/trip_import.h"

namespace korvane::trips {
namespace {

using Reply = api::Dispatcher::Reply;

Error badParams(std::string message) {
  return makeError("bad_params", std::move(message));
}

// An optional boolean member: absent or null gives `fallback`; another type is refused.
Result<bool> optionalFlag(const Json& params, const char* name, bool fallback) {
  auto it = params.is_object() ? params.find(name) : params.end();
  if (!params.is_object() || it == params.end() || it->is_null()) return fallback;
  if (!it->is_boolean())
    return badParams(std::string("invalid params: \"") + name + "\" must be a boolean");
  return it->get<bool>();
}

std::string titleOf(const Json& trip) {
  auto it = trip.find("title");
  return it != trip.end() && it->is_string() ? it->get<std::string>() : std::string();
}

struct ExportRequest {
  std::string trip_id, password, confirm;
  bool include_personal = true;
};

Result<ExportRequest> exportRequestOf(const Json& params) {
  ExportRequest request;
  for (auto [name, into] :
       {std::pair{"trip_id", &request.trip_id}, std::pair{"password", &request.password},
        std::pair{"confirm", &request.confirm}}) {
    auto text = requireString(params, name);
    if (!text) return text.error();
    *into = std::move(text).value();
  }
  auto include = optionalFlag(params, "include_personal", true);
  if (!include) return include.error();
  request.include_personal = *include;
  return request;
}

void exportTripFile(Trips& trips, api::Executor& executor, const Json& params, Reply reply) {
  auto request = exportRequestOf(params);
  if (!request) return reply(request.error());
  if (auto message = checkTripPassword(request->password, request->confirm))
    return reply(Json{{"ok", false}, {"message_vi", *message}});
  if (!cryptoSelfTest()) return reply(makeError("crypto_unavailable", kCryptoUnavailableMessage));
  auto payload = buildTripPayload(trips.repository(), request->trip_id, request->include_personal,
                                  trips.rules().info().data_version);
  if (!payload) return reply(payload.error());
  std::string file_name = titleSlug(titleOf((*payload)["trip"])) + ".krtrip";
  auto sealed = std::make_shared<Result<std::string>>(Error{});
  auto work = [sealed, payload = std::make_shared<Json>(std::move(payload).value()),
               password = request->password, created = store::stampNow()] {
    *sealed = sealTripFile(*payload, password, created);
  };
  executor.offload(std::move(work), [sealed, file_name, reply = std::move(reply)] {
    if (!*sealed) return reply(sealed->error());
    reply(Json{{"ok", true}, {"text", std::move(sealed->value())}, {"file_name", file_name}});
  });
}

void importTripFile(Trips& trips, api::Executor& executor, const Json& params, Reply reply) {
  auto text = requireString(params, "text");
  if (!text) return reply(text.error());
  auto password = requireString(params, "password");
  if (!password) return reply(password.error());
  if (text->size() > kMaxTripFileBytes)
    return reply(makeError(kFileTooLarge, kFileTooLargeMessage));
  auto opened = std::make_shared<Result<Json>>(Error{});
  auto work = [opened, text = std::make_shared<std::string>(std::move(text).value()),
               password = std::move(password).value()] { *opened = openTripFile(*text, password); };
  executor.offload(std::move(work), [&trips, opened, reply = std::move(reply)] {
    if (!*opened) return reply(opened->error());
    reply(importTripPayload(trips.repository(), std::move(opened->value()), store::stampNow()));
  });
}

Result<Json> exportTripJson(Trips& trips, const Json& params) {
  auto id = requireString(params, "trip_id");
  if (!id) return id.error();
  auto trip = trips.getTrip(*id);
  if (!trip) return trip.error();
  if (!trip->has_value()) return makeError("not_found", kTripNotFoundMessage);
  auto text = buildTripJsonExport(trips.repository(), *id, store::stampNow());
  if (!text) return text.error();
  return Json{{"text", std::move(text).value()},
              {"file_name", titleSlug(titleOf(**trip)) + ".korvane.json"}};
}

// Names only, and only while the vault is open; a locked vault gives a pack without the section.
Result<std::vector<std::string>> docNames(documents::Vault& vault, const std::string& trip_id) {
  std::vector<std::string> names;
  if (vault.state() != documents::VaultState::kUnlocked) return names;
  auto docs = vault.docs(documents::DocFilter{Json(trip_id), std::nullopt});
  if (!docs) return docs.error();
  for (const Json& doc : *docs) {
    auto label = doc.find("label");
    if (label != doc.end() && label->is_string()) names.push_back(label->get<std::string>());
  }
  return names;
}

Result<Json> buildPack(Trips& trips, documents::Vault& vault, const Json& params) {
  auto id = requireString(params, "trip_id");
  if (!id) return id.error();
  auto with_names = optionalFlag(params, "include_doc_names", false);
  if (!with_names) return with_names.error();
  std::vector<std::string> names;
  if (*with_names) {
    auto found = docNames(vault, *id);
    if (!found) return found.error();
    names = std::move(found).value();
  }
  auto html = buildTripPack(trips, *id, names, nowInstant());
  if (!html) return html.error();
  auto trip = trips.getTrip(*id);
  std::string title = trip && trip->has_value() ? titleOf(**trip) : std::string();
  return Json{{"html", std::move(html).value()},
              {"file_name", titleSlug(title) + "-goi-chuyen-di.html"}};
}

}  // namespace

void registerShareMethods(api::Dispatcher& dispatcher, Trips& trips, api::Executor& executor,
                          documents::Vault& vault) {
  dispatcher.addAsync("exportTripFile", [&trips, &executor](const Json& params, Reply reply) {
    exportTripFile(trips, executor, params, std::move(reply));
  });
  dispatcher.addAsync("importTripFile", [&trips, &executor](const Json& params, Reply reply) {
    importTripFile(trips, executor, params, std::move(reply));
  });
  dispatcher.add("exportTripJson",
                 [&trips](const Json& params) { return exportTripJson(trips, params); });
  dispatcher.add("buildOfflinePack",
                 [&trips, &vault](const Json& params) { return buildPack(trips, vault, params); });
  dispatcher.add("offlinePackLabels",
                 [](const Json&) -> Result<Json> { return offlinePackLabels(); });
  dispatcher.add("checkTripPassword", [](const Json& params) -> Result<Json> {
    auto password = requireString(params, "password");
    if (!password) return password.error();
    auto confirm = requireString(params, "confirm");
    if (!confirm) return confirm.error();
    auto message = checkTripPassword(*password, *confirm);
    return message ? Json(*message) : Json(nullptr);
  });
}

}  // namespace korvane::trips
