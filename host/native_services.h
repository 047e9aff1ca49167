// NativeServices: what a desktop back-end offers the interface besides the core's methods:
// native dialogs and the system browser. Each platform (GTK here) implements the virtuals and
// keeps its quirks inside; this unit owns the wire side (parameter checks, defaults, results)
// so every back-end answers alike.
//
// Threading: call() and the virtuals run on the platform's UI thread; `done` is called exactly
// once, on that thread, possibly later (dialogs are asynchronous).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace korvane::host {

struct PickedFile {
  std::string name, mime, bytes;
  // Larger than the request's max_bytes: not read, `bytes` empty, `size` as the system gave it.
  bool too_large = false;
  std::uint64_t size = 0;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots
};

struct PickRequest {
  std::vector<std::string> extensions;
  bool multiple = true;
  std::string title;
  std::optional<std::uint64_t> max_bytes;  // larger files are answered unread
};

struct SaveRequest {
  std::string default_name;
  std::string bytes;
  std::vector<FileFilter> filters;
};

class NativeServices {
 public:
  using Done = std::function<void(Result<Json>)>;
  virtual ~NativeServices() = default;

  static bool handles(std::string_view method);
  // Checks params and runs the service; every path ends in exactly one `done`.
  void call(std::string_view method, const Json& params, Done done);

 protected:
  virtual void confirm(const std::string& message, const std::string& title,
                       std::function<void(bool)> done) = 0;
  virtual void message(const std::string& message, const std::string& title,
                       std::function<void()> done) = 0;
  // Files as chosen; an empty list when cancelled. A file that cannot be read is an Error.
  virtual void pickFiles(const PickRequest& request,
                         std::function<void(Result<std::vector<PickedFile>>)> done) = 0;
  // true when written, false when cancelled.
  virtual void saveFileAs(const SaveRequest& request, std::function<void(Result<bool>)> done) = 0;
  virtual Status openExternal(const std::string& url) = 0;
};

// Only web addresses leave for the system browser; other schemes could start local programs.
bool isExternalWebAddress(std::string_view url);

// The file name shown for a picked path: last segment after "/" or "\", or "file".
std::string pickedFileName(std::string_view path);

}  // namespace korvane::host
