// Minisign: the signature format of application update packages.
//
// A public key file is two lines: "untrusted comment: minisign public key: <KEY ID>" and the
// Base64 of "Ed" + the 8-byte key id + the 32-byte Ed25519 key. The key id is shown as 16
// upper-case hexadecimal digits of the id read as a little-endian number. The program embeds that
// file's text as Base64 (152 characters).
//
// A signature file is four lines: an untrusted comment; the Base64 of the algorithm ("Ed": the
// signature covers the file itself, "ED": it covers the file's BLAKE2b-512 digest) + the key id
// + the 64-byte signature; "trusted comment: <text>"; the Base64 of a second signature over the
// first signature followed by the trusted comment's text. Both signatures must verify, and the
// key ids must agree. Verification uses OpenSSL's Ed25519 (RFC 8032).
//
// Signing is here for the release tool and for tests; the program itself only verifies. Pure
// functions; thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace korvane::host {

struct MinisignPublicKey {
  std::string key_id;  // 8 bytes
  std::string key;     // 32 bytes
};

// Reads the embedded form (Base64 of the two-line file) or the two-line text itself.
Result<MinisignPublicKey> parseMinisignPublicKey(std::string_view text);

// The 16 upper-case hexadecimal digits of a key id.
std::string minisignKeyIdText(std::string_view key_id);

// Ok when `signature` (the four-line text, or its Base64) is a valid signature of `data` by
// `key`; otherwise an Error with code "bad_signature" saying why.
Status verifyMinisign(const MinisignPublicKey& key, std::string_view signature,
                      std::string_view data);

// The two-line public key text for a 32-byte Ed25519 seed and an 8-byte key id.
Result<std::string> minisignPublicKeyText(std::string_view seed, std::string_view key_id);

// The four-line signature text of `data` ("ED" prehashed when `prehashed`).
Result<std::string> minisignSign(std::string_view seed, std::string_view key_id,
                                 std::string_view data, bool prehashed,
                                 std::string_view trusted_comment);

}  // namespace korvane::host
