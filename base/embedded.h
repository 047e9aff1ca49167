// A file embedded in the executable by the build (tools/embed_assets), stored gzip-compressed.
// Generated tables of these are immutable static data; thread-safe.
#pragma once

#include <string_view>

namespace korvane {

struct EmbeddedFile {
  const char* path;  // relative to the embedded folder, "/"-separated, no leading "/"
  const char* mime;
  std::string_view gzip;
};

}  // namespace korvane
