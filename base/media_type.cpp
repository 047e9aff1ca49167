#include "base/media_type.h"

#include <algorithm>
#include <cctype>

namespace korvane {

std::string mediaTypeOf(std::string_view file_name) {
  std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext(file_name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == "pdf") return "application/pdf";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "png") return "image/png";
  if (ext == "webp") return "image/webp";
  if (ext == "txt") return "text/plain";
  if (ext == "json") return "application/json";
  if (ext == "heic") return "image/heic";
  return "application/octet-stream";
}

}  // namespace korvane
