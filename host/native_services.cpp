#include "host/native_services.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "base/base64.h"

namespace korvane::host {
namespace {

constexpr std::array<std::string_view, 5> kMethods = {"confirmAction", "showMessage", "pickFiles",
                                                      "saveFileAs", "openExternal"};

Result<std::vector<std::string>> stringList(const Json& value, std::string_view name) {
  if (!value.is_array()) return makeError("bad_params", "invalid params: \"" + std::string(name) + "\" must be a list of strings");
  std::vector<std::string> out;
  for (const Json& item : value) {
    if (!item.is_string()) return makeError("bad_params", "invalid params: \"" + std::string(name) + "\" must be a list of strings");
    std::string ext = item.get<std::string>();
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    out.push_back(ext);
  }
  return out;
}

Result<PickRequest> pickRequestOf(const Json& p) {
  PickRequest request{{"pdf", "jpg", "jpeg", "png", "webp", "txt"}, true, optionalString(p, "title").value_or("")};
  if (auto e = p.find("extensions"); e != p.end() && !e->is_null()) {
    auto list = stringList(*e, "extensions");
    if (!list) return list.error();
    request.extensions = *list;
  }
  if (auto m = p.find("multiple"); m != p.end() && !m->is_null()) {
    if (!m->is_boolean()) return makeError("bad_params", "invalid params: \"multiple\" must be a boolean");
    request.multiple = m->get<bool>();
  }
  if (auto b = p.find("max_bytes"); b != p.end() && !b->is_null()) {
    if (!b->is_number_integer() || b->get<std::int64_t>() < 0)
      return makeError("bad_params", "invalid params: \"max_bytes\" must be a non-negative integer");
    request.max_bytes = b->get<std::uint64_t>();
  }
  return request;
}

Result<SaveRequest> saveRequestOf(const Json& p) {
  auto name = requireString(p, "default_name");
  if (!name) return name.error();
  auto b64 = requireString(p, "bytes_b64");
  if (!b64) return b64.error();
  auto bytes = decodeBase64(*b64);
  if (!bytes) return makeError("bad_params", "invalid params: \"bytes_b64\" must be Base64");
  SaveRequest request{*name, std::move(bytes).value(), {}};
  if (auto f = p.find("filters"); f != p.end() && !f->is_null()) {
    if (!f->is_array()) return makeError("bad_params", "invalid params: \"filters\" must be a list");
    for (const Json& item : *f) {
      auto filter_name = requireString(item, "name");
      if (!filter_name) return filter_name.error();
      auto ext = item.is_object() && item.contains("extensions")
                     ? stringList(item["extensions"], "extensions")
                     : Result<std::vector<std::string>>(std::vector<std::string>{});
      if (!ext) return ext.error();
      request.filters.push_back({*filter_name, *ext});
    }
  }
  return request;
}

}  // namespace

bool NativeServices::handles(std::string_view method) {
  return std::find(kMethods.begin(), kMethods.end(), method) != kMethods.end();
}

bool isExternalWebAddress(std::string_view url) {
  std::string lower(url.substr(0, 8));
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  bool web = lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0;
  return web && std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

std::string pickedFileName(std::string_view path) {
  std::size_t cut = path.find_last_of("/\\");
  std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  return name.empty() ? "file" : std::string(name);
}

void NativeServices::call(std::string_view method, const Json& p, Done done) {
  if (method == "confirmAction" || method == "showMessage") {
    auto text = requireString(p, "message");
    if (!text) return done(text.error());
    bool confirm_box = method == "confirmAction";
    std::string title = optionalString(p, "title").value_or(confirm_box ? "Xác nhận" : "Korvane");
    if (confirm_box) return confirm(*text, title, [done](bool ok) { done(Json(ok)); });
    return message(*text, title, [done] { done(Json(nullptr)); });
  }
  if (method == "pickFiles") {
    auto request = pickRequestOf(p);
    if (!request) return done(request.error());
    return pickFiles(*request, [done](Result<std::vector<PickedFile>> files) {
      if (!files) return done(files.error());
      Json out = Json::array();
      for (const PickedFile& f : *files) {
        if (f.too_large) {
          out.push_back(Json{{"name", f.name}, {"mime", f.mime}, {"bytes_b64", ""}, {"size", f.size}, {"too_large", true}});
          continue;
        }
        out.push_back(Json{{"name", f.name}, {"mime", f.mime}, {"bytes_b64", encodeBase64(f.bytes)}});
      }
      done(std::move(out));
    });
  }
  if (method == "saveFileAs") {
    auto request = saveRequestOf(p);
    if (!request) return done(request.error());
    return saveFileAs(*request, [done](Result<bool> written) {
      if (!written) return done(written.error());
      done(Json(*written));
    });
  }
  if (method == "openExternal") {
    auto url = requireString(p, "url");
    if (!url) return done(url.error());
    if (!isExternalWebAddress(*url)) return done(makeError("bad_params", "only http and https addresses open externally"));
    if (auto s = openExternal(*url); !s) return done(s.error());
    return done(Json(nullptr));
  }
  done(makeError("unknown_method", "unknown method: " + std::string(method)));
}

}  // namespace korvane::host
