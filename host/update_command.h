// The release side of application updates, for korvane-tool:
//
//   update-keygen --out FILE   new release key: FILE (mode 0600, never overwritten) holds
//                              {"format":"korvane.update-key.v1","key_id","seed","public_key"} in
//                              hex; prints {"key_id", "public_key_b64"}, the latter being the
//                              embedded form of the public key (KORVANE_UPDATE_PUBKEY)
//   update-sign --key FILE --file PACKAGE
//                              prints {"signature"}: the Base64 of the package's minisign
//                              signature (prehashed), as the release manifest carries it
//
// Each returns the exit code: 0 success, 1 invalid input, 2 usage. JSON results go to `out`,
// diagnostics to `err`. Reads and writes only the files named; thread-compatible.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace korvane::host {

int runUpdateKeygenCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int runUpdateSignCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace korvane::host
