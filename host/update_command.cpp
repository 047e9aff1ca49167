#include "host/update_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "base/base64.h"
#include "base/crypto.h"
#include "base/ed25519.h"
#include "base/json.h"
#include "host/minisign.h"

namespace korvane::host {
namespace {

constexpr const char* kKeyFormat = "korvane.update-key.v1";

// The value after `--name`, or nothing; `used` counts recognised pairs.
std::optional<std::string> option(std::span<const std::string> args, std::string_view name,
                                  std::size_t& used) {
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == name) {
      ++used;
      return args[i + 1];
    }
  }
  return std::nullopt;
}

int usage(std::ostream& err, std::string_view text) {
  err << "usage: korvane-tool " << text << "\n";
  return 2;
}

Result<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return makeError("io", "cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates the file with mode 0600; an existing file is never overwritten.
Status writeSecretFile(const std::string& path, std::string_view text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return makeError("io", "cannot create " + path + " (it may exist already)");
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok) return makeError("io", "cannot write " + path);
  return {};
}

struct ReleaseKey {
  std::string key_id, seed;
};

Result<ReleaseKey> readReleaseKey(const std::string& path) {
  auto text = readFile(path);
  if (!text) return text.error();
  auto json = parseJson(*text);
  if (!json || !json->is_object() || json->value("format", "") != kKeyFormat)
    return makeError("bad_key", path + " is not a release key file");
  auto key_id = fromHex(json->value("key_id", ""));
  auto seed = fromHex(json->value("seed", ""));
  if (!key_id || key_id->size() != 8 || !seed || seed->size() != 32)
    return makeError("bad_key", path + " holds a malformed key");
  return ReleaseKey{*key_id, *seed};
}

}  // namespace

int runUpdateKeygenCommand(std::span<const std::string> args, std::ostream& out,
                           std::ostream& err) {
  std::size_t used = 0;
  auto path = option(args, "--out", used);
  if (!path || args.size() != 2 * used) return usage(err, "update-keygen --out FILE");
  auto pair = ed25519Generate();
  auto key_id = randomBytes(8);
  if (!pair || !key_id) return err << "key generation failed\n", 1;
  auto public_text = minisignPublicKeyText(pair->private_key, *key_id);
  if (!public_text) return err << public_text.error().message << "\n", 1;
  Json file{{"format", kKeyFormat},
            {"key_id", toHex(*key_id)},
            {"seed", toHex(pair->private_key)},
            {"public_key", toHex(pair->public_key)}};
  if (Status written = writeSecretFile(*path, dumpJson(file) + "\n"); !written)
    return err << written.error().message << "\n", 1;
  out << dumpJson(Json{{"key_id", minisignKeyIdText(*key_id)},
                       {"public_key_b64", encodeBase64(*public_text)}})
      << "\n";
  return 0;
}

int runUpdateSignCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  std::size_t used = 0;
  auto key_path = option(args, "--key", used);
  auto package_path = option(args, "--file", used);
  if (!key_path || !package_path || args.size() != 2 * used)
    return usage(err, "update-sign --key FILE --file PACKAGE");
  auto key = readReleaseKey(*key_path);
  if (!key) return err << key.error().message << "\n", 1;
  auto package = readFile(*package_path);
  if (!package) return err << package.error().message << "\n", 1;
  std::string name = *package_path;
  if (auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
  auto signature = minisignSign(key->seed, key->key_id, *package, true, "file:" + name);
  if (!signature) return err << signature.error().message << "\n", 1;
  out << dumpJson(Json{{"signature", encodeBase64(*signature)}}) << "\n";
  return 0;
}

}  // namespace korvane::host
