#include "host/app_updater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "api/dispatcher.h"
#include "base/version.h"
#include "host/allow_list.h"
#include "host/minisign.h"

#ifndef KORVANE_UPDATE_PUBKEY
#define KORVANE_UPDATE_PUBKEY ""
#endif

namespace korvane::host {
namespace fs = std::filesystem;
namespace {

constexpr const char* kInstallFailedVi = "Không cài được bản cập nhật (";
constexpr const char* kInstallUnchangedVi = "). Ứng dụng hiện tại không thay đổi.";

std::string platformName() {
#if defined(_WIN32)
  std::string target = "windows";
#else
  std::string target = "linux";
#endif
#if defined(__aarch64__)
  return target + "-aarch64";
#else
  return target + "-x86_64";
#endif
}

Json unavailable(const std::string& error_vi) {
  return Json{{"available", false}, {"error_vi", error_vi}};
}

Error installError(const std::string& reason) {
  return makeError("update_failed", kInstallFailedVi + reason + kInstallUnchangedVi);
}

// The message inside the check's and the installation's texts.
std::string reasonVi(const Error& error) {
  if (error.code == "bad_signature") return "chữ ký không hợp lệ";
  if (error.code == "io") return error.message;
  return httpErrorVi(error);
}

std::optional<std::vector<long long>> versionParts(std::string_view text) {
  if (text.starts_with('v')) text.remove_prefix(1);
  std::vector<long long> parts;
  while (true) {
    std::size_t dot = text.find('.');
    std::string_view part = text.substr(0, dot);
    if (part.empty() || part.size() > 9) return std::nullopt;
    long long value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    parts.push_back(value);
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

Error ioError(const std::string& what) {
  return makeError("io", what + ": " + std::strerror(errno));
}

Status writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return ioError("write");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Status writeSynced(const fs::path& path, std::string_view bytes, mode_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
  if (fd < 0) return ioError("open " + path.string());
  Status written = writeAll(fd, bytes);
  if (written && ::fchmod(fd, mode) != 0) written = ioError("chmod");
  if (written && ::fsync(fd) != 0) written = ioError("fsync");
  if (::close(fd) != 0 && written) written = ioError("close");
  return written;
}

void syncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

Status execInPlace(const fs::path& executable) {
  std::string path = executable.string();
  char* argv[] = {path.data(), nullptr};
  ::execv(path.c_str(), argv);
  return ioError("restart");
}

// Turns the client's per-piece callbacks into progress events, at most about 200 per download.
class ProgressEvents {
 public:
  explicit ProgressEvents(AppUpdater::Publish publish) : publish_(std::move(publish)) {}

  void started(std::uint64_t total) {
    step_ = std::max<std::uint64_t>(64 * 1024, total / 200);
    publish_(Json{{"event", "progress"},
                  {"task", "app_update"},
                  {"stage", "Started"},
                  {"content_length", total}});
  }
  void received(std::size_t n) {
    pending_ += n;
    if (pending_ >= step_) flush();
  }
  void flush() {
    if (pending_ == 0) return;
    publish_(Json{{"event", "progress"},
                  {"task", "app_update"},
                  {"stage", "Progress"},
                  {"chunk_length", pending_}});
    pending_ = 0;
  }

 private:
  AppUpdater::Publish publish_;
  std::uint64_t step_ = 64 * 1024;
  std::uint64_t pending_ = 0;
};

}  // namespace

UpdaterConfig standardUpdaterConfig() {
  UpdaterConfig config;
  config.platform = platformName();
  config.endpoint = updateBaseUrl() + "/desktop/" + config.platform + "/latest.json";
  config.public_key = KORVANE_UPDATE_PUBKEY;
  config.current_version = kProductVersion;
  config.executable = currentExecutablePath;
  config.restart = execInPlace;
  return config;
}

std::optional<int> compareAppVersions(std::string_view a, std::string_view b) {
  auto left = versionParts(a);
  auto right = versionParts(b);
  if (!left || !right) return std::nullopt;
  for (std::size_t i = 0; i < std::max(left->size(), right->size()); ++i) {
    long long x = i < left->size() ? (*left)[i] : 0;
    long long y = i < right->size() ? (*right)[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

Result<AppRelease> readReleaseManifest(const Json& manifest, std::string_view platform) {
  auto invalid = [](const std::string& what) {
    return makeError("bad_manifest", "tệp phát hành không hợp lệ: " + what);
  };
  if (!manifest.is_object()) return invalid("không phải đối tượng JSON");
  auto version = manifest.find("version");
  if (version == manifest.end() || !version->is_string()) return invalid("thiếu version");
  auto platforms = manifest.find("platforms");
  if (platforms == manifest.end() || !platforms->is_object()) return invalid("thiếu platforms");
  auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end() || !entry->is_object())
    return invalid("không có bản cho " + std::string(platform));
  auto url = entry->find("url");
  auto signature = entry->find("signature");
  if (url == entry->end() || !url->is_string() || signature == entry->end() ||
      !signature->is_string())
    return invalid("thiếu url hoặc signature");
  AppRelease release{version->get<std::string>(), std::nullopt, url->get<std::string>(),
                     signature->get<std::string>()};
  if (auto notes = manifest.find("notes"); notes != manifest.end() && notes->is_string())
    release.notes = notes->get<std::string>();
  return release;
}

Status replaceFileAtomically(const fs::path& target, std::string_view bytes) {
  struct stat info {};
  mode_t mode = ::stat(target.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0755;
  fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".update");
  Status written = writeSynced(temporary, bytes, mode);
  if (written && ::rename(temporary.c_str(), target.c_str()) != 0) written = ioError("rename");
  if (!written) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return written;
  }
  syncFolder(target.parent_path());
  return {};
}

AppUpdater::AppUpdater(const HttpClient& http, DataLocation location, api::Executor& executor,
                       Publish publish, UpdaterConfig config)
    : http_(http),
      location_(std::move(location)),
      executor_(executor),
      publish_(std::move(publish)),
      config_(std::move(config)) {}

void AppUpdater::check(Reply reply) {
  if (!host_present_) return reply(unavailable(kAppUpdateNoHostVi));
  if (location_.store()) return reply(unavailable(kAppUpdateStoreVi));
  if (location_.portable()) return reply(unavailable(kAppUpdatePortableVi));
  auto found = std::make_shared<Result<AppRelease>>(makeError("internal", "no answer"));
  auto work = [this, found] {
    auto manifest = http_.fetchJson(config_.endpoint);
    *found = manifest ? readReleaseManifest(*manifest, config_.platform)
                      : Result<AppRelease>(manifest.error());
  };
  auto then = [this, found, reply = std::move(reply)] {
    if (!*found) {
      return reply(
          unavailable("Không kiểm tra được cập nhật ứng dụng (" + reasonVi(found->error()) + ")."));
    }
    auto order = compareAppVersions((*found)->version, config_.current_version);
    if (!order || *order <= 0) {
      pending_.reset();
      return reply(Json{{"available", false}});
    }
    pending_ = **found;
    Json answer{{"available", true}, {"version", pending_->version}};
    if (pending_->notes) answer["notes"] = *pending_->notes;
    answer["update"] = Json{{"version", pending_->version}};
    reply(std::move(answer));
  };
  executor_.offload(std::move(work), std::move(then));
}

void AppUpdater::install(const std::string& version, Reply reply) {
  if (!host_present_) return reply(makeError("update_refused", kAppUpdateNoHostVi));
  if (location_.store()) return reply(makeError("update_refused", kAppUpdateStoreVi));
  if (location_.portable()) return reply(makeError("update_refused", kAppUpdatePortableVi));
  if (!pending_ || pending_->version != version)
    return reply(makeError("update_refused", "Hãy kiểm tra cập nhật ứng dụng trước khi cài."));
  if (installing_) return reply(makeError("update_refused", "Bản cập nhật đang được cài."));
  installing_ = true;
  auto outcome = std::make_shared<Status>(makeError("internal", "no answer"));
  auto work = [this, outcome, release = *pending_] { *outcome = downloadAndReplace(release); };
  auto then = [this, outcome, reply = std::move(reply)] {
    installing_ = false;
    if (!*outcome) return reply(installError(reasonVi(outcome->error())));
    pending_.reset();
    auto executable = config_.executable();
    Status restarted = executable ? config_.restart(*executable) : ioError("restart");
    if (!restarted)
      return reply(
          makeError("restart_failed", "Đã cài bản cập nhật; hãy mở lại Korvane để dùng bản mới."));
    reply(Json{{"restarting", true}});
  };
  executor_.offload(std::move(work), std::move(then));
}

Status AppUpdater::downloadAndReplace(const AppRelease& release) const {
  auto executable = config_.executable();
  if (!executable) return makeError("io", "không xác định được tệp chương trình");
  auto key = parseMinisignPublicKey(config_.public_key);
  if (!key) return key.error();
  auto events = std::make_shared<ProgressEvents>(publish_);
  HttpRequest request;
  request.url = release.url;
  request.max_body = config_.max_package;
  request.on_started = [events](std::uint64_t total) { events->started(total); };
  request.on_progress = [events](std::size_t n) { events->received(n); };
  auto response = http_.fetch(request);
  events->flush();
  if (!response) return response.error();
  if (response->status < 200 || response->status > 299)
    return makeError("http_status", "HTTP " + std::to_string(response->status));
  if (Status verified = verifyMinisign(*key, release.signature, response->body); !verified)
    return verified.error();
  return replaceFileAtomically(*executable, response->body);
}

void registerAppUpdateMethods(api::Dispatcher& dispatcher, AppUpdater& updater) {
  dispatcher.addAsync("checkAppUpdate", [&updater](const Json&, api::Dispatcher::Reply reply) {
    updater.check(std::move(reply));
  });
  dispatcher.addAsync(
      "installAppUpdate", [&updater](const Json& params, api::Dispatcher::Reply reply) {
        auto update = params.is_object() ? params.find("update") : params.end();
        if (update == params.end())
          return reply(makeError("bad_params", "invalid params: \"update\" missing"));
        auto version = requireString(*update, "version");
        if (!version) return reply(version.error());
        updater.install(*version, std::move(reply));
      });
}

}  // namespace korvane::host
