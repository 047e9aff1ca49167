// Crypto: the core's thin wrapper over OpenSSL 3 for secrets kept on this machine.
//
// PBKDF2-HMAC-SHA-256 key derivation over NFKC-normalised UTF-8 passphrases, AES-256-GCM sealing
// with a fresh 12-byte IV per seal and a 128-bit tag (no additional data), and secure random
// bytes. A sealed value is laid out IV || ciphertext || tag, 28 bytes longer than its plaintext.
//
// Keys are SecretKey objects: move-only, their 32 bytes never leave this unit and are wiped when
// the object dies. Raw key material that passes through (a freshly unwrapped key, a derived key)
// is wiped here as soon as the key object holds it. No function logs anything.
//
// cryptoSelfTest() runs known-answer tests of every primitive once per process and remembers
// the outcome; callers refuse to work with secrets when it failed.
//
// Pure functions apart from the random source; all thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace korvane {

inline constexpr std::size_t kAesKeyBytes = 32;
inline constexpr std::size_t kGcmIvBytes = 12;
inline constexpr std::size_t kGcmTagBytes = 16;
inline constexpr std::size_t kSealOverhead = kGcmIvBytes + kGcmTagBytes;

// A 256-bit AES key. Empty after being moved from.
class SecretKey {
 public:
  SecretKey();
  ~SecretKey();
  SecretKey(SecretKey&&) noexcept;
  SecretKey& operator=(SecretKey&&) noexcept;
  SecretKey(const SecretKey&) = delete;
  SecretKey& operator=(const SecretKey&) = delete;

  bool empty() const { return bytes_ == nullptr; }

  // A new key from the secure random source.
  static Result<SecretKey> generate();
  // Takes exactly kAesKeyBytes bytes and wipes `raw` whatever the outcome.
  static Result<SecretKey> adopt(std::string& raw);

 private:
  friend struct SecretKeyAccess;
  struct Bytes;
  std::unique_ptr<Bytes> bytes_;
};

// `n` bytes from the system's cryptographically secure generator.
Result<std::string> randomBytes(std::size_t n);

// The passphrase as the bytes every derivation uses: Unicode NFKC, then UTF-8.
Result<std::string> passphraseBytes(std::string_view passphrase);

// PBKDF2 with HMAC-SHA-256 (RFC 8018) over raw password bytes; `length` bytes of output.
Result<std::string> pbkdf2HmacSha256(std::string_view password, std::string_view salt,
                                     std::uint32_t iterations, std::size_t length);

// The 256-bit key of PBKDF2-HMAC-SHA-256 over passphraseBytes(passphrase).
Result<SecretKey> deriveWrapKey(std::string_view passphrase, std::string_view salt,
                                std::uint32_t iterations);

// AES-256-GCM under a fresh random IV; the result is IV || ciphertext || tag.
Result<std::string> sealBytes(const SecretKey& key, std::string_view plaintext);
// The plaintext of sealBytes' output; fails on a wrong key, a short value or any changed byte.
Result<std::string> openBytes(const SecretKey& key, std::string_view sealed);

// Wraps one key under another: the IV and the ciphertext-with-tag (48 bytes), kept apart.
struct WrappedKey {
  std::string iv;
  std::string ct;
};
Result<WrappedKey> wrapKey(const SecretKey& wrapping, const SecretKey& key);
// Fails with code "wrong_key" when the tag does not verify (wrong wrapping key or changed bytes).
Result<SecretKey> unwrapKey(const SecretKey& wrapping, std::string_view iv, std::string_view ct);

// AES-256-GCM with the caller's IV and additional data, for known-answer tests and interop:
// encrypt returns ciphertext || tag; decrypt takes the same and fails unless the tag verifies.
// The key must be 32 bytes and the IV 12.
Result<std::string> aesGcmEncrypt(std::string_view key, std::string_view iv, std::string_view aad,
                                  std::string_view plaintext);
Result<std::string> aesGcmDecrypt(std::string_view key, std::string_view iv, std::string_view aad,
                                  std::string_view ciphertext_and_tag);

// Known-answer tests of PBKDF2-HMAC-SHA-256, AES-256-GCM (both ways, and a refused tag) and a
// seal/open round trip; run on first call, the outcome remembered for the process.
Status cryptoSelfTest();

}  // namespace korvane
