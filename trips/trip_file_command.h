// `korvane-tool trip-file open FILE`: the password on `in` (one line), the decrypted payload of
// the trip file (JSON) on `out`.
//
// Returns the exit code: 0 the payload was printed, 1 the file cannot be read or opened (its
// error code and message on `err`, e.g. "wrong_password: Sai mật khẩu hoặc tệp đã bị thay đổi."),
// 2 usage. Writes nothing anywhere else. Thread-compatible.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>

namespace korvane::trips {

int runTripFileCommand(std::span<const std::string> args, std::istream& in, std::ostream& out,
                       std::ostream& err);

}  // namespace korvane::trips
