#include "store/clock.h"

#include <openssl/rand.h>

#include <algorithm>
#include <atomic>

#include "base/dates.h"

namespace korvane::store {
namespace {

// The last stamp handed out, in milliseconds since the epoch; shared by every store of the
// process.
std::atomic<std::int64_t> last_stamp{0};

}  // namespace

std::string stampNow() {
  std::int64_t now = nowInstant().time_since_epoch().count();
  std::int64_t previous = last_stamp.load();
  std::int64_t next = 0;
  do {
    next = std::max(now, previous + 1);
  } while (!last_stamp.compare_exchange_weak(previous, next));
  return timestampOf(Instant{std::chrono::milliseconds{next}});
}

Result<std::string> newRecordId() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    return makeError("random", "the system's random source failed");
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  id.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) id.push_back('-');
    id.push_back(kHex[bytes[i] >> 4]);
    id.push_back(kHex[bytes[i] & 0x0F]);
  }
  return id;
}

}  // namespace korvane::store
