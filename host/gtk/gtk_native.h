// GtkNativeServices: NativeServices over GTK 3 dialogs and the desktop's URI launcher.
// Lives on the GTK main thread; dialogs are modal to `parent` and answer asynchronously.
#pragma once

#include <gtk/gtk.h>

#include "host/native_services.h"

namespace korvane::host::gtk {

class GtkNativeServices final : public NativeServices {
 public:
  explicit GtkNativeServices(GtkWindow* parent) : parent_(parent) {}

 protected:
  void confirm(const std::string& message, const std::string& title,
               std::function<void(bool)> done) override;
  void message(const std::string& message, const std::string& title,
               std::function<void()> done) override;
  void pickFiles(const PickRequest& request,
                 std::function<void(Result<std::vector<PickedFile>>)> done) override;
  void saveFileAs(const SaveRequest& request, std::function<void(Result<bool>)> done) override;
  Status openExternal(const std::string& url) override;

 private:
  GtkWindow* parent_;
};

}  // namespace korvane::host::gtk
