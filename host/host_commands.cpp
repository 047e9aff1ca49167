#include "host/host_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#include "api/dispatcher.h"
#include "base/base64.h"

namespace korvane::host {
namespace fs = std::filesystem;

namespace {

Error invalidPath() { return makeError("invalid_path", "invalid path"); }
Error systemError(int err) { return makeError("io", std::generic_category().message(err)); }
Error systemError(const std::error_code& ec) { return makeError("io", ec.message()); }

bool isDrivePrefix(std::string_view component) {
  return component.size() >= 2 && component[1] == ':' &&
         ((component[0] >= 'A' && component[0] <= 'Z') || (component[0] >= 'a' && component[0] <= 'z'));
}

bool isVisibleAsciiOrTab(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return c == '\t' || (u >= 0x20 && u < 0x7F);
  });
}

Status writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return systemError(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace

Result<fs::path> resolveRelativePath(const fs::path& data_dir, std::string_view rel) {
  if (rel.empty() || rel.find('\0') != std::string_view::npos) return invalidPath();
  if (rel.front() == '/' || rel.front() == '\\') return invalidPath();  // root, UNC, device, verbatim
  fs::path out = data_dir;
  bool first = true;
  std::size_t start = 0;
  while (start <= rel.size()) {
    std::size_t end = rel.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = rel.size();
    std::string_view component = rel.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;  // repeated or trailing separator
    if (component == "..") return invalidPath();
    if (isDrivePrefix(component)) return invalidPath();
    if (component == ".") {
      if (first) return invalidPath();
      continue;
    }
    first = false;
    out /= fs::path(std::string(component));
  }
  if (first) return invalidPath();
  return out;
}

fs::path temporarySibling(const fs::path& target) {
  fs::path tmp = target;
  if (target.has_extension()) {
    tmp.replace_extension("tmp");
  } else {
    tmp += ".tmp";
  }
  return tmp;
}

Result<fs::path> HostCommands::resolve(std::string_view rel) const {
  return resolveRelativePath(location_.data_dir(), rel);
}

Result<std::string> HostCommands::read(std::string_view rel) const {
  auto path = resolve(rel);
  if (!path) return path.error();
  int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return systemError(errno);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return systemError(err);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

Status HostCommands::write(std::string_view rel, std::string_view bytes) const {
  auto path = resolve(rel);
  if (!path) return path.error();
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  if (ec) return systemError(ec);
  fs::path tmp = temporarySibling(*path);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return systemError(errno);
  Status written = writeAll(fd, bytes);
  // The rename is only atomic across a crash if the new bytes reached the disk first.
  if (written && ::fsync(fd) != 0) written = systemError(errno);
  if (::close(fd) != 0 && written) written = systemError(errno);
  if (!written) return written;
  if (::rename(tmp.c_str(), path->c_str()) != 0) return systemError(errno);
  return {};
}

Result<bool> HostCommands::exists(std::string_view rel) const {
  auto path = resolve(rel);
  if (!path) return path.error();
  std::error_code ec;
  return fs::exists(fs::symlink_status(*path, ec)) && !ec;
}

Status HostCommands::remove(std::string_view rel) const {
  auto path = resolve(rel);
  if (!path) return path.error();
  std::error_code ec;
  fs::file_status status = fs::symlink_status(*path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return systemError(ec);
  if (!fs::exists(status)) return {};
  if (fs::is_directory(status)) {
    fs::remove_all(*path, ec);
  } else {
    fs::remove(*path, ec);
  }
  if (ec) return systemError(ec);
  return {};
}

Result<std::vector<std::string>> HostCommands::list(std::string_view rel) const {
  auto path = resolve(rel);
  if (!path) return path.error();
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(*path, ec))) return std::vector<std::string>{};
  std::vector<std::string> names;
  fs::directory_iterator it(*path, ec);
  if (ec) return systemError(ec);
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return systemError(ec);
    names.push_back(it->path().filename().string());
  }
  if (ec) return systemError(ec);
  std::sort(names.begin(), names.end());  // std::string compares bytes: UTF-8 byte order
  return names;
}

Result<AppPaths> HostCommands::appPaths() const {
  fs::path data = location_.data_dir();
  fs::path vault = data / "vault";
  fs::path packs = data / "packs";
  for (const fs::path& folder : {data, vault, packs}) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return systemError(ec);
  }
  return AppPaths{data.string(), vault.string(), packs.string(), location_.portable(),
                  location_.store()};
}

SystemInfo HostCommands::systemInfo() {
  SystemInfo info;
#if defined(_WIN32)
  info.os = "windows";
#elif defined(__APPLE__)
  info.os = "macos";
#else
  info.os = "linux";
#endif
#if defined(__x86_64__) || defined(_M_X64)
  info.arch = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  info.arch = "aarch64";
#else
  info.arch = "unknown";
#endif
  info.cpu_threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  return info;
}

Json toJson(const AppPaths& paths) {
  return Json{{"data_dir", paths.data_dir},   {"vault_dir", paths.vault_dir},
              {"packs_dir", paths.packs_dir}, {"portable", paths.portable},
              {"store", paths.store}};
}

Json toJson(const SystemInfo& info) {
  return Json{{"os", info.os}, {"arch", info.arch}, {"cpu_threads", info.cpu_threads}};
}

void registerHostCommands(api::Dispatcher& dispatcher, const HostCommands& commands) {
  const HostCommands* c = &commands;
  dispatcher.add("data_read", [c](const Json& p) -> Result<Json> {
    auto rel = requireString(p, "rel");
    if (!rel) return rel.error();
    auto bytes = c->read(*rel);
    if (!bytes) return bytes.error();
    return Json{{"bytes_b64", encodeBase64(*bytes)}};
  });
  dispatcher.add("data_write", [c](const Json& p) -> Result<Json> {
    auto rel = optionalString(p, "rel");
    if (!rel || !isVisibleAsciiOrTab(*rel)) return makeError("missing_path", "missing x-path");
    auto b64 = optionalString(p, "bytes_b64");
    if (!b64) return makeError("bad_body", "expected raw body");
    auto bytes = decodeBase64(*b64);
    if (!bytes) return makeError("bad_body", "expected raw body");
    if (auto s = c->write(*rel, *bytes); !s) return s.error();
    return Json(nullptr);
  });
  dispatcher.add("data_exists", [c](const Json& p) -> Result<Json> {
    auto rel = requireString(p, "rel");
    if (!rel) return rel.error();
    auto found = c->exists(*rel);
    if (!found) return found.error();
    return Json(*found);
  });
  dispatcher.add("data_remove", [c](const Json& p) -> Result<Json> {
    auto rel = requireString(p, "rel");
    if (!rel) return rel.error();
    if (auto s = c->remove(*rel); !s) return s.error();
    return Json(nullptr);
  });
  dispatcher.add("data_list", [c](const Json& p) -> Result<Json> {
    auto rel = requireString(p, "rel");
    if (!rel) return rel.error();
    auto names = c->list(*rel);
    if (!names) return names.error();
    return Json(*names);
  });
  dispatcher.add("app_paths", [c](const Json&) -> Result<Json> {
    auto paths = c->appPaths();
    if (!paths) return paths.error();
    return toJson(*paths);
  });
  dispatcher.add("system_info", [](const Json&) -> Result<Json> {
    return toJson(HostCommands::systemInfo());
  });
}

}  // namespace korvane::host
