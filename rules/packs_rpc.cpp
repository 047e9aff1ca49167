#include "rules/packs_rpc.h"

#include <memory>

#include "base/base64.h"

namespace korvane::rules {

void registerPackMethods(api::Dispatcher& dispatcher, const PackContext& context) {
  dispatcher.add("installPackFile", [&context](const Json& params) -> Result<Json> {
    auto encoded = requireString(params, "bytes_b64");
    if (!encoded) return encoded.error();
    auto bytes = decodeBase64(*encoded);
    if (!bytes) return makeError("bad_params", "bytes_b64 is not Base64");
    auto outcome = installPackFile(*bytes, context);
    if (!outcome) return outcome.error();
    return outcome->toJson();
  });
  dispatcher.add("resetToBuiltIn", [&context](const Json&) -> Result<Json> {
    if (auto reset = resetToBuiltIn(context); !reset) return reset.error();
    return Json::object();
  });
  // A reloaded interface runs its start-up again; the saved pack is only read once per process,
  // so a reload cannot bring back a state older than the running one.
  auto loaded = std::make_shared<bool>(false);
  dispatcher.add("loadSavedPack", [&context, loaded](const Json&) -> Result<Json> {
    if (!*loaded) {
      *loaded = true;
      loadSavedPack(context);
    }
    return Json::object();
  });
}

}  // namespace korvane::rules
