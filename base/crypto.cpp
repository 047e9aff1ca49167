#include "base/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <array>
#include <climits>
#include <cstring>
#include <mutex>

namespace korvane {

struct SecretKey::Bytes {
  std::array<unsigned char, kAesKeyBytes> data{};
  ~Bytes() { OPENSSL_cleanse(data.data(), data.size()); }
};

// The one way to the key bytes, for the functions of this file.
struct SecretKeyAccess {
  static const unsigned char* bytes(const SecretKey& key) { return key.bytes_->data.data(); }
  static SecretKey make() {
    SecretKey key;
    key.bytes_ = std::make_unique<SecretKey::Bytes>();
    return key;
  }
  static unsigned char* mutableBytes(SecretKey& key) { return key.bytes_->data.data(); }
};

namespace {

Error cryptoError(std::string what) {
  return makeError("crypto", std::move(what));
}

// Overwrites a std::string's bytes before it is released.
void wipe(std::string& text) {
  if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

struct CipherContext {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

bool fitsInt(std::size_t n) {
  return n <= static_cast<std::size_t>(INT_MAX);
}

const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// AES-256-GCM encryption of `plaintext`; the ciphertext and the tag are appended to `out`.
Status gcmEncryptInto(const unsigned char* key, std::string_view iv, std::string_view aad,
                      std::string_view plaintext, std::string& out) {
  if (iv.size() != kGcmIvBytes) return cryptoError("AES-GCM needs a 12-byte IV");
  if (!fitsInt(plaintext.size()) || !fitsInt(aad.size())) return cryptoError("value too large");
  CipherContext c;
  if (!c.ctx) return cryptoError("AES-GCM unavailable");
  int len = 0;
  std::size_t start = out.size();
  out.resize(start + plaintext.size() + kGcmTagBytes);
  auto* dst = reinterpret_cast<unsigned char*>(out.data()) + start;
  bool ok = EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key, bytesOf(iv)) == 1 &&
            (aad.empty() || EVP_EncryptUpdate(c.ctx, nullptr, &len, bytesOf(aad),
                                              static_cast<int>(aad.size())) == 1) &&
            EVP_EncryptUpdate(c.ctx, dst, &len, bytesOf(plaintext),
                              static_cast<int>(plaintext.size())) == 1 &&
            EVP_EncryptFinal_ex(c.ctx, dst + len, &len) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kGcmTagBytes),
                                dst + plaintext.size()) == 1;
  if (!ok) {
    out.resize(start);
    return cryptoError("AES-GCM encryption failed");
  }
  return {};
}

// AES-256-GCM decryption; the tag is the last 16 bytes of `sealed_body`.
Result<std::string> gcmDecrypt(const unsigned char* key, std::string_view iv, std::string_view aad,
                               std::string_view sealed_body) {
  if (iv.size() != kGcmIvBytes) return cryptoError("AES-GCM needs a 12-byte IV");
  if (sealed_body.size() < kGcmTagBytes) {
    return makeError("wrong_key", "decryption failed: the value is too short");
  }
  if (!fitsInt(sealed_body.size()) || !fitsInt(aad.size())) return cryptoError("value too large");
  std::string_view ct = sealed_body.substr(0, sealed_body.size() - kGcmTagBytes);
  std::string tag(sealed_body.substr(ct.size()));
  CipherContext c;
  if (!c.ctx) return cryptoError("AES-GCM unavailable");
  std::string plain(ct.size(), '\0');
  auto* dst = reinterpret_cast<unsigned char*>(plain.data());
  int len = 0;
  bool ok = EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key, bytesOf(iv)) == 1 &&
            (aad.empty() || EVP_DecryptUpdate(c.ctx, nullptr, &len, bytesOf(aad),
                                              static_cast<int>(aad.size())) == 1) &&
            EVP_DecryptUpdate(c.ctx, dst, &len, bytesOf(ct), static_cast<int>(ct.size())) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kGcmTagBytes),
                                tag.data()) == 1;
  // The plaintext is only handed out once the tag has verified.
  if (!ok || EVP_DecryptFinal_ex(c.ctx, dst + len, &len) != 1) {
    wipe(plain);
    return makeError("wrong_key", "decryption failed: wrong key or damaged data");
  }
  return plain;
}

// Wipes an ICU string's buffer before it is released.
void wipe(icu::UnicodeString& text) {
  int32_t capacity = text.getCapacity();
  char16_t* buffer = text.getBuffer(capacity);
  if (buffer) {
    OPENSSL_cleanse(buffer, static_cast<std::size_t>(capacity) * sizeof(char16_t));
    text.releaseBuffer(0);
  }
}

Status runSelfTest();

}  // namespace

SecretKey::SecretKey() = default;
SecretKey::~SecretKey() = default;
SecretKey::SecretKey(SecretKey&&) noexcept = default;
SecretKey& SecretKey::operator=(SecretKey&&) noexcept = default;

Result<SecretKey> SecretKey::generate() {
  SecretKey key = SecretKeyAccess::make();
  if (RAND_bytes(SecretKeyAccess::mutableBytes(key), static_cast<int>(kAesKeyBytes)) != 1) {
    return makeError("random", "the system's random source failed");
  }
  return key;
}

Result<SecretKey> SecretKey::adopt(std::string& raw) {
  if (raw.size() != kAesKeyBytes) {
    wipe(raw);
    return cryptoError("a key must be 32 bytes");
  }
  SecretKey key = SecretKeyAccess::make();
  std::memcpy(SecretKeyAccess::mutableBytes(key), raw.data(), kAesKeyBytes);
  wipe(raw);
  return key;
}

Result<std::string> randomBytes(std::size_t n) {
  std::string out(n, '\0');
  if (!fitsInt(n) ||
      RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1) {
    return makeError("random", "the system's random source failed");
  }
  return out;
}

Result<std::string> passphraseBytes(std::string_view passphrase) {
  if (!fitsInt(passphrase.size())) return cryptoError("passphrase too long");
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status)) return cryptoError("Unicode normalisation unavailable");
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(passphrase.data(), static_cast<int32_t>(passphrase.size())));
  icu::UnicodeString normal = nfkc->normalize(text, status);
  wipe(text);
  if (U_FAILURE(status)) {
    wipe(normal);
    return cryptoError("the passphrase cannot be normalised");
  }
  std::string out;
  normal.toUTF8String(out);
  wipe(normal);
  return out;
}

Result<std::string> pbkdf2HmacSha256(std::string_view password, std::string_view salt,
                                     std::uint32_t iterations, std::size_t length) {
  if (iterations == 0 || iterations > static_cast<std::uint32_t>(INT_MAX)) {
    return cryptoError("PBKDF2 iteration count out of range");
  }
  if (!fitsInt(password.size()) || !fitsInt(salt.size()) || !fitsInt(length) || length == 0) {
    return cryptoError("PBKDF2 parameters out of range");
  }
  std::string out(length, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), bytesOf(salt),
                        static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                        static_cast<int>(length),
                        reinterpret_cast<unsigned char*>(out.data())) != 1) {
    wipe(out);
    return cryptoError("PBKDF2 failed");
  }
  return out;
}

Result<SecretKey> deriveWrapKey(std::string_view passphrase, std::string_view salt,
                                std::uint32_t iterations) {
  auto bytes = passphraseBytes(passphrase);
  if (!bytes) return bytes.error();
  auto derived = pbkdf2HmacSha256(*bytes, salt, iterations, kAesKeyBytes);
  wipe(*bytes);
  if (!derived) return derived.error();
  return SecretKey::adopt(*derived);
}

Result<std::string> sealBytes(const SecretKey& key, std::string_view plaintext) {
  if (key.empty()) return cryptoError("no key");
  auto iv = randomBytes(kGcmIvBytes);
  if (!iv) return iv.error();
  std::string sealed = *iv;
  sealed.reserve(plaintext.size() + kSealOverhead);
  if (Status s = gcmEncryptInto(SecretKeyAccess::bytes(key), *iv, {}, plaintext, sealed); !s) {
    return s.error();
  }
  return sealed;
}

Result<std::string> openBytes(const SecretKey& key, std::string_view sealed) {
  if (key.empty()) return cryptoError("no key");
  if (sealed.size() < kSealOverhead) {
    return makeError("wrong_key", "decryption failed: the value is too short");
  }
  return gcmDecrypt(SecretKeyAccess::bytes(key), sealed.substr(0, kGcmIvBytes), {},
                    sealed.substr(kGcmIvBytes));
}

Result<WrappedKey> wrapKey(const SecretKey& wrapping, const SecretKey& key) {
  if (wrapping.empty() || key.empty()) return cryptoError("no key");
  auto iv = randomBytes(kGcmIvBytes);
  if (!iv) return iv.error();
  WrappedKey wrapped{*iv, {}};
  std::string_view raw(reinterpret_cast<const char*>(SecretKeyAccess::bytes(key)), kAesKeyBytes);
  if (Status s = gcmEncryptInto(SecretKeyAccess::bytes(wrapping), *iv, {}, raw, wrapped.ct); !s) {
    return s.error();
  }
  return wrapped;
}

Result<SecretKey> unwrapKey(const SecretKey& wrapping, std::string_view iv, std::string_view ct) {
  if (wrapping.empty()) return cryptoError("no key");
  auto raw = gcmDecrypt(SecretKeyAccess::bytes(wrapping), iv, {}, ct);
  if (!raw) return raw.error();
  return SecretKey::adopt(*raw);
}

Result<std::string> aesGcmEncrypt(std::string_view key, std::string_view iv, std::string_view aad,
                                  std::string_view plaintext) {
  if (key.size() != kAesKeyBytes) return cryptoError("AES-256 needs a 32-byte key");
  std::string out;
  if (Status s = gcmEncryptInto(bytesOf(key), iv, aad, plaintext, out); !s) return s.error();
  return out;
}

Result<std::string> aesGcmDecrypt(std::string_view key, std::string_view iv, std::string_view aad,
                                  std::string_view ciphertext_and_tag) {
  if (key.size() != kAesKeyBytes) return cryptoError("AES-256 needs a 32-byte key");
  return gcmDecrypt(bytesOf(key), iv, aad, ciphertext_and_tag);
}

Status cryptoSelfTest() {
  static std::once_flag once;
  static Status outcome;
  std::call_once(once, [] { outcome = runSelfTest(); });
  return outcome;
}

namespace {

std::string fromHex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    out.push_back(static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
  }
  return out;
}

Status selfTestFailed(const char* what) {
  return cryptoError(std::string("cryptographic self-test failed: ") + what);
}

Status runSelfTest() {
  // RFC 7914 section 11, first PBKDF2-HMAC-SHA-256 vector.
  auto dk = pbkdf2HmacSha256("passwd", "salt", 1, 64);
  if (!dk || *dk != fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783")) {
    return selfTestFailed("PBKDF2-HMAC-SHA-256");
  }
  // A published AES-256-GCM vector (96-bit IV, no additional data).
  const std::string key =
      fromHex("59d4eafb4de0cfc7d3db99a8f54b15d7b39f0acc8da69763b019c1699f87674a");
  const std::string iv = fromHex("2fcb1b38a99e71b84740ad9b");
  const std::string msg = fromHex("549b365af913f3b081131ccb6b825588");
  const std::string expected =
      fromHex("f58c16690122d75356907fd96b570fca28752c20153092818faba2a334640d6e");
  auto ct = aesGcmEncrypt(key, iv, {}, msg);
  if (!ct || *ct != expected) return selfTestFailed("AES-256-GCM encryption");
  auto pt = aesGcmDecrypt(key, iv, {}, expected);
  if (!pt || *pt != msg) return selfTestFailed("AES-256-GCM decryption");
  std::string tampered = expected;
  tampered.back() = static_cast<char>(tampered.back() ^ 1);
  if (aesGcmDecrypt(key, iv, {}, tampered)) return selfTestFailed("AES-256-GCM tag check");
  auto fresh = SecretKey::generate();
  if (!fresh) return fresh.error();
  auto sealed = sealBytes(*fresh, msg);
  if (!sealed || sealed->size() != msg.size() + kSealOverhead) return selfTestFailed("seal");
  auto opened = openBytes(*fresh, *sealed);
  if (!opened || *opened != msg) return selfTestFailed("open");
  return {};
}

}  // namespace

}  // namespace korvane
