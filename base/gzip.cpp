#include "base/gzip.h"

#include <zlib.h>

#include <algorithm>

namespace korvane {

Result<std::string> gunzip(std::string_view packed, std::size_t max_size) {
  z_stream zs{};
  if (inflateInit2(&zs, 15 + 16) != Z_OK) return makeError("gzip", "cannot start decompression");
  std::string out;
  char buffer[65536];
  int rc = Z_OK;
  std::string_view rest = packed;
  // zlib counts in uInt; feed large inputs in slices so nothing is cut off silently.
  while (rc == Z_OK) {
    if (zs.avail_in == 0 && !rest.empty()) {
      std::size_t slice = std::min<std::size_t>(rest.size(), 1u << 30);
      zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rest.data()));
      zs.avail_in = static_cast<uInt>(slice);
      rest.remove_prefix(slice);
    }
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    rc = inflate(&zs, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - zs.avail_out);
    if (out.size() > max_size) {
      inflateEnd(&zs);
      return makeError("gzip", "decompressed data too large");
    }
    if (rc == Z_BUF_ERROR && zs.avail_in == 0 && !rest.empty()) rc = Z_OK;
  }
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) return makeError("gzip", "corrupt or truncated gzip data");
  return out;
}

}  // namespace korvane
