#include "documents/vault_rpc.h"

#include "api/dispatcher.h"
#include "base/base64.h"
#include "documents/vault_header.h"

namespace korvane::documents {
namespace {

using Reply = api::Dispatcher::Reply;

Error badParam(std::string_view name, std::string_view what) {
  return makeError("bad_params",
                   "invalid params: \"" + std::string(name) + "\" must be " + std::string(what));
}

Result<Json> stateAnswer(const Result<VaultState>& state) {
  if (!state) return state.error();
  return Json(vaultStateName(*state));
}

Result<Json> doneAnswer(const Status& status) {
  if (!status) return status.error();
  return Json(nullptr);
}

// The filter of `docs`: a member given must be text (member_id may also be null).
Result<DocFilter> filterOf(const Json& params) {
  DocFilter filter;
  if (auto it = params.find("trip_id"); it != params.end()) {
    if (!it->is_string()) return badParam("trip_id", "text");
    filter.trip_id = *it;
  }
  if (auto it = params.find("member_id"); it != params.end()) {
    if (!it->is_string() && !it->is_null()) return badParam("member_id", "text or null");
    filter.member_id = *it;
  }
  return filter;
}

// The members that filtering and trip deletion rely on.
Status checkMeta(const Json& meta) {
  if (auto it = meta.find("trip_id"); it != meta.end() && !it->is_string())
    return badParam("meta.trip_id", "text");
  if (auto it = meta.find("member_id"); it != meta.end() && !it->is_string() && !it->is_null())
    return badParam("meta.member_id", "text or null");
  return {};
}

Result<std::string> requireName(const Json& params) {
  auto name = requireString(params, "name");
  if (!name) return name.error();
  if (name->empty()) return badParam("name", "non-empty text");
  return name;
}

// The reply of an operation that ends in a state change: the state it left.
Vault::Done replyState(Vault& vault, Reply reply) {
  return [&vault, reply = std::move(reply)](Status status) {
    if (!status) return reply(status.error());
    reply(Json(vaultStateName(vault.state())));
  };
}

void registerLifecycle(api::Dispatcher& dispatcher, Vault& vault) {
  dispatcher.add("refreshState",
                 [&vault](const Json&) { return stateAnswer(vault.refreshState()); });
  dispatcher.addAsync("init", [&vault](const Json& params, Reply reply) {
    auto passphrase = requireString(params, "passphrase");
    if (!passphrase) return reply(passphrase.error());
    vault.init(std::move(*passphrase), replyState(vault, std::move(reply)));
  });
  dispatcher.addAsync("unlock", [&vault](const Json& params, Reply reply) {
    auto passphrase = requireString(params, "passphrase");
    if (!passphrase) return reply(passphrase.error());
    vault.unlock(std::move(*passphrase), replyState(vault, std::move(reply)));
  });
  dispatcher.addAsync("changeSecret", [&vault](const Json& params, Reply reply) {
    auto old_passphrase = requireString(params, "old_passphrase");
    if (!old_passphrase) return reply(old_passphrase.error());
    auto new_passphrase = requireString(params, "new_passphrase");
    if (!new_passphrase) return reply(new_passphrase.error());
    vault.changeSecret(std::move(*old_passphrase), std::move(*new_passphrase),
                       [reply = std::move(reply)](Status status) { reply(doneAnswer(status)); });
  });
  dispatcher.add("lock", [&vault](const Json&) -> Result<Json> {
    vault.lock();
    return Json(vaultStateName(vault.state()));
  });
  dispatcher.add("touch", [&vault](const Json&) -> Result<Json> {
    vault.touch();
    return Json(nullptr);
  });
  dispatcher.add("wipe", [&vault](const Json&) -> Result<Json> {
    if (Status s = vault.wipe(); !s) return s.error();
    return Json(vaultStateName(vault.state()));
  });
  dispatcher.add("setAutoLockMinutes", [&vault](const Json& params) -> Result<Json> {
    auto it = params.find("minutes");
    if (it == params.end() || !it->is_number()) return badParam("minutes", "a number");
    vault.setAutoLockMinutes(it->get<double>());
    return Json(nullptr);
  });
  dispatcher.add("checkSecret", [](const Json& params) -> Result<Json> {
    auto text = requireString(params, "text");
    if (!text) return text.error();
    auto message = checkSecret(*text);
    return message ? Json(*message) : Json(nullptr);
  });
}

void registerDocuments(api::Dispatcher& dispatcher, Vault& vault) {
  dispatcher.add("docs", [&vault](const Json& params) -> Result<Json> {
    auto filter = filterOf(params);
    if (!filter) return filter.error();
    auto records = vault.docs(*filter);
    if (!records) return records.error();
    return Json(std::move(records).value());
  });
  dispatcher.addAsync("addDoc", [&vault](const Json& params, Reply reply) {
    auto encoded = requireString(params, "bytes_b64");
    if (!encoded) return reply(encoded.error());
    auto bytes = decodeBase64(*encoded);
    if (!bytes) return reply(badParam("bytes_b64", "standard Base64"));
    auto meta = params.find("meta");
    if (meta == params.end() || !meta->is_object()) return reply(badParam("meta", "a JSON object"));
    if (Status s = checkMeta(*meta); !s) return reply(s.error());
    vault.addDoc(std::move(*bytes), *meta,
                 [reply = std::move(reply)](Result<Json> record) { reply(std::move(record)); });
  });
  dispatcher.add("readDoc", [&vault](const Json& params) -> Result<Json> {
    auto id = requireString(params, "id");
    if (!id) return id.error();
    auto bytes = vault.readDoc(*id);
    if (!bytes) return bytes.error();
    return Json{{"bytes_b64", encodeBase64(*bytes)}};
  });
  dispatcher.add("removeDoc", [&vault](const Json& params) -> Result<Json> {
    auto id = requireString(params, "id");
    if (!id) return id.error();
    return doneAnswer(vault.removeDoc(*id));
  });
  dispatcher.add("removeTripDocs", [&vault](const Json& params) -> Result<Json> {
    auto trip_id = requireString(params, "trip_id");
    if (!trip_id) return trip_id.error();
    return doneAnswer(vault.removeTripDocs(*trip_id));
  });
}

void registerSecrets(api::Dispatcher& dispatcher, Vault& vault) {
  // Whether a secret is stored, never its value: the core reads a key itself where it sends it,
  // so no script in the web view can read the stored API key back.
  dispatcher.add("hasSecret", [&vault](const Json& params) -> Result<Json> {
    auto name = requireName(params);
    if (!name) return name.error();
    auto value = vault.getSecret(*name);
    if (!value) return value.error();
    return Json(value->has_value());
  });
  dispatcher.add("setSecret", [&vault](const Json& params) -> Result<Json> {
    auto name = requireName(params);
    if (!name) return name.error();
    auto value = params.find("value");
    if (value == params.end() || (!value->is_string() && !value->is_null()))
      return badParam("value", "text or null");
    std::optional<std::string> text;
    if (value->is_string()) text = value->get<std::string>();
    return doneAnswer(vault.setSecret(*name, text));
  });
}

}  // namespace

void registerVaultMethods(api::Dispatcher& dispatcher, Vault& vault) {
  registerLifecycle(dispatcher, vault);
  registerDocuments(dispatcher, vault);
  registerSecrets(dispatcher, vault);
}

}  // namespace korvane::documents
