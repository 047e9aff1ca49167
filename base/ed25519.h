// Ed25519 signature verification with the ZIP-215 acceptance rules, and the publisher's signing
// and key generation over OpenSSL.
//
// The verifier is our own small field/point implementation so that its acceptance rules are
// exactly the ones data packs are specified with, whatever the installed OpenSSL decides:
//   - A and R are decoded as in RFC 8032 5.1.3 except that y >= p is accepted (non-canonical
//     encodings) and x = 0 with the sign bit set is read as x = 0;
//   - S must be below the group order l;
//   - the equation is the cofactored one, [8][S]B = [8]R + [8][k]A with k = SHA-512(R || A || M)
//     over the encodings as given.
// A key that is not 32 bytes, a signature that is not 64, or an encoding that is not a curve
// point verifies as false. Not constant-time: it only ever handles public values.
//
// Pure functions, thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace korvane {

inline constexpr std::size_t kEd25519KeyBytes = 32;
inline constexpr std::size_t kEd25519SignatureBytes = 64;

bool ed25519Verify(std::string_view public_key, std::string_view signature,
                   std::string_view message);

struct Ed25519KeyPair {
  std::string private_key;  // the 32-byte seed
  std::string public_key;   // 32 bytes
};

// A fresh key pair from OpenSSL's generator.
Result<Ed25519KeyPair> ed25519Generate();
// The public key of a 32-byte seed.
Result<std::string> ed25519PublicKey(std::string_view private_key);
// RFC 8032 Ed25519 signature (64 bytes) by OpenSSL.
Result<std::string> ed25519Sign(std::string_view private_key, std::string_view message);

// Lower-case hex of bytes, and back. fromHex reads two characters at a time (a trailing odd
// character is dropped) and fails on any character that is not a hex digit.
std::string toHex(std::string_view bytes);
Result<std::string> fromHex(std::string_view hex);

}  // namespace korvane
