// WebBridge: connects one WebKitGTK web view to the core.
//
// Serves the embedded interface from korvane://app/ with the window's content security policy,
// answers the `rpc` script messages (core methods on the CoreThread, native services on the GTK
// thread, every call answered), pushes core events into the page, and sends web addresses that
// the page navigates to out to the system browser instead of loading them in the window.
//
// Threading: created and used on the GTK main thread; it must outlive the web view's use of it.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>

#include "api/core_thread.h"
#include "api/dispatcher.h"
#include "api/events.h"
#include "host/native_services.h"

namespace korvane::host::gtk {

inline constexpr const char* kScheme = "korvane";
inline constexpr const char* kOrigin = "korvane://app";
inline constexpr const char* kStartPage = "korvane://app/index.html";

class WebBridge {
 public:
  WebBridge(api::Dispatcher& dispatcher, api::CoreThread& core, api::EventHub& events,
            NativeServices& native);
  ~WebBridge();
  WebBridge(const WebBridge&) = delete;
  WebBridge& operator=(const WebBridge&) = delete;

  // A web view whose own data (storage, caches) lives under `web_data_dir`.
  WebKitWebView* createView(const std::filesystem::path& web_data_dir);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvane::host::gtk
