// AllowList: the only addresses the program may send a request to.
//
// An address is allowed when its scheme, host and port are exactly those of one entry (any path).
// The accepted spelling is deliberately narrow, so that no other reading of the same text can
// reach a different server: printable ASCII only, no backslash, an explicit lower-case scheme,
// no user information, a lower-case host of letters, digits, dots and hyphens without a trailing
// dot, and a decimal port without leading zeros (the scheme's default port may be written out).
// The address is then read again with curl's own parser and must agree, so the connection goes
// where the check looked.
//
// The program's list is fixed at build time (standard()); tests may add the origin of a loopback
// test server through the constructor. Immutable after construction; thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace korvane::host {

struct Origin {
  std::string scheme;  // "http" or "https"
  std::string host;    // lower case
  int port = 0;        // explicit or the scheme's default

  bool operator==(const Origin&) const = default;
};

// The origin of an address written in the narrow spelling above, or an Error with code
// "not_allowed" saying what is wrong.
Result<Origin> parseOrigin(std::string_view url);

// The update and data-pack server's base address, fixed when the program is built.
std::string updateBaseUrl();
// The data-pack base: the update base followed by "/packs".
std::string packBaseUrl();

class AllowList {
 public:
  explicit AllowList(std::vector<Origin> origins) : origins_(std::move(origins)) {}

  // The local model service (both loopback spellings, port 11434), the cloud model API and the
  // update server, all any path.
  static AllowList standard();
  // The standard list plus `extra` (a loopback test server).
  static AllowList standardWith(std::vector<Origin> extra);

  // Ok when `url` may be requested; otherwise Error "not_allowed" naming the address.
  Status check(std::string_view url) const;

  const std::vector<Origin>& origins() const { return origins_; }

 private:
  std::vector<Origin> origins_;
};

}  // namespace korvane::host
