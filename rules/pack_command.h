// The publisher's side of signed data packs, for korvane-tool:
//
//   keygen --out FILE        new Ed25519 key pair; the private key is written as PKCS#8 PEM with
//                            mode 0600 (an existing file is never overwritten); prints
//                            {"public_key": hex, "key_id": "kr-..."}
//   pack build --adapters DIR --version V [--created-at TS] --key FILE --out FILE
//                            validates every adapter of DIR (*.json, name order) first, then
//                            writes the signed pack (adapter_count = the number of adapters)
//   pack verify FILE [--pubkey HEX]
//                            the installer's checks (signature and validation) against the
//                            built-in trusted key, or only HEX when given
//   ed25519-verify --pubkey HEX --sig HEX --msg HEX
//                            the pack verifier on raw values, for auditing it against public
//                            vectors; exit 0 valid, 1 invalid
//
// Each returns the exit code: 0 success, 1 invalid input or refused pack, 2 usage. JSON results go
// to `out`, diagnostics to `err`. Reads and writes only the files named; thread-compatible.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace korvane::rules {

int runKeygenCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int runPackCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int runEd25519VerifyCommand(std::span<const std::string> args, std::ostream& out,
                            std::ostream& err);

}  // namespace korvane::rules
