#include "host/minisign.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "base/base64.h"
#include "base/ed25519.h"

namespace korvane::host {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr std::string_view kPublicKeyComment = "untrusted comment: minisign public key: ";
constexpr std::size_t kKeyIdBytes = 8;

Error bad(std::string why) {
  return makeError("bad_signature", std::move(why));
}

// Lines split at "\n", each without a trailing "\r"; a final empty line is dropped.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

// The text itself when it already reads as lines, else its Base64 decoding.
Result<std::string> unwrap(std::string_view text) {
  if (text.starts_with(kUntrusted)) return std::string(text);
  std::string compact;
  for (char c : text)
    if (c != '\n' && c != '\r' && c != ' ') compact.push_back(c);
  auto decoded = decodeBase64(compact);
  if (!decoded || !decoded->starts_with(kUntrusted)) return bad("not a minisign text");
  return decoded;
}

struct PkeyDeleter {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxDeleter {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

bool opensslVerify(std::string_view key, std::string_view signature, std::string_view message) {
  if (key.size() != 32 || signature.size() != 64) return false;
  std::unique_ptr<EVP_PKEY, PkeyDeleter> pkey(EVP_PKEY_new_raw_public_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.data()), key.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
  if (!pkey || !ctx) return false;
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

Result<std::string> blake2b512(std::string_view data) {
  unsigned char out[64];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), out, &length, EVP_blake2b512(), nullptr) != 1 ||
      length != sizeof out)
    return bad("BLAKE2b-512 is not available");
  return std::string(reinterpret_cast<char*>(out), length);
}

struct SignatureFile {
  std::string algorithm;  // "Ed" or "ED"
  std::string key_id;
  std::string signature;
  std::string trusted_comment;
  std::string global_signature;
};

Result<SignatureFile> parseSignature(std::string_view text) {
  auto unwrapped = unwrap(text);
  if (!unwrapped) return unwrapped.error();
  auto parts = lines(*unwrapped);
  if (parts.size() != 4 || !parts[2].starts_with(kTrusted)) return bad("malformed signature file");
  auto main = decodeBase64(parts[1]);
  auto global = decodeBase64(parts[3]);
  if (!main || main->size() != 2 + kKeyIdBytes + 64 || !global || global->size() != 64)
    return bad("malformed signature");
  SignatureFile file{main->substr(0, 2), main->substr(2, kKeyIdBytes),
                     main->substr(2 + kKeyIdBytes), std::string(parts[2].substr(kTrusted.size())),
                     *global};
  if (file.algorithm != "Ed" && file.algorithm != "ED") return bad("unknown signature algorithm");
  return file;
}

}  // namespace

std::string minisignKeyIdText(std::string_view key_id) {
  std::string reversed(key_id.rbegin(), key_id.rend());
  std::string hex = toHex(reversed);
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

Result<MinisignPublicKey> parseMinisignPublicKey(std::string_view text) {
  auto unwrapped = unwrap(text);
  if (!unwrapped) return bad("malformed public key");
  auto parts = lines(*unwrapped);
  if (parts.size() != 2) return bad("malformed public key");
  auto payload = decodeBase64(parts[1]);
  if (!payload || payload->size() != 2 + kKeyIdBytes + 32 || !payload->starts_with("Ed"))
    return bad("malformed public key");
  MinisignPublicKey key{payload->substr(2, kKeyIdBytes), payload->substr(2 + kKeyIdBytes)};
  // The comment names the key id too; a mismatch means the two lines do not belong together.
  std::string_view comment = parts[0];
  if (comment.size() < 16 || comment.substr(comment.size() - 16) != minisignKeyIdText(key.key_id))
    return bad("public key comment does not name its key id");
  return key;
}

Status verifyMinisign(const MinisignPublicKey& key, std::string_view signature,
                      std::string_view data) {
  auto file = parseSignature(signature);
  if (!file) return file.error();
  if (file->key_id != key.key_id)
    return bad("signed with key " + minisignKeyIdText(file->key_id) + ", expected " +
               minisignKeyIdText(key.key_id));
  std::string message;
  if (file->algorithm == "ED") {
    auto digest = blake2b512(data);
    if (!digest) return digest.error();
    message = std::move(*digest);
  }
  if (!opensslVerify(key.key, file->signature, file->algorithm == "ED" ? message : data))
    return bad("signature does not match the file");
  if (!opensslVerify(key.key, file->global_signature, file->signature + file->trusted_comment))
    return bad("trusted comment signature does not match");
  return {};
}

Result<std::string> minisignPublicKeyText(std::string_view seed, std::string_view key_id) {
  if (key_id.size() != kKeyIdBytes) return bad("key id must be 8 bytes");
  auto public_key = ed25519PublicKey(seed);
  if (!public_key) return public_key.error();
  return std::string(kPublicKeyComment) + minisignKeyIdText(key_id) + "\n" +
         encodeBase64("Ed" + std::string(key_id) + *public_key) + "\n";
}

Result<std::string> minisignSign(std::string_view seed, std::string_view key_id,
                                 std::string_view data, bool prehashed,
                                 std::string_view trusted_comment) {
  if (key_id.size() != kKeyIdBytes) return bad("key id must be 8 bytes");
  std::string message(data);
  if (prehashed) {
    auto digest = blake2b512(data);
    if (!digest) return digest.error();
    message = std::move(*digest);
  }
  auto signature = ed25519Sign(seed, message);
  if (!signature) return signature.error();
  auto global = ed25519Sign(seed, *signature + std::string(trusted_comment));
  if (!global) return global.error();
  return std::string(kUntrusted) + "signature from korvane secret key\n" +
         encodeBase64(std::string(prehashed ? "ED" : "Ed") + std::string(key_id) + *signature) +
         "\n" + std::string(kTrusted) + std::string(trusted_comment) + "\n" +
         encodeBase64(*global) + "\n";
}

}  // namespace korvane::host
