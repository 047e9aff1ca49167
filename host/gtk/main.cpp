// korvane: the desktop program. One GtkApplication (single instance over the session bus), one
// window `main` with the web view that runs the interface. No options, no environment variables.
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <string>

#include <cstdio>
#include <memory>

#include "api/dispatcher.h"
#include "api/events.h"
#include "api/register.h"
#include "base/version.h"
#include "host/data_folder.h"
#include "host/gtk/gtk_native.h"
#include "host/gtk/web_bridge.h"

namespace {

using namespace korvane;

constexpr const char* kFailure = "error while running Korvane Full";

// Everything the running instance owns; created on the first activation.
struct Desktop {
  api::EventHub events;
  api::Dispatcher dispatcher;
  std::unique_ptr<api::CoreServices> services;
  std::unique_ptr<host::gtk::GtkNativeServices> native;
  std::unique_ptr<host::gtk::WebBridge> bridge;
  GtkWidget* window = nullptr;
};

void openWindow(GtkApplication* app, Desktop& desktop) {
  host::DataLocation location = host::systemDataLocation();
  desktop.services = std::make_unique<api::CoreServices>(location, desktop.events);
  desktop.services->registerAll(desktop.dispatcher);
  desktop.services->appUpdater().setHostPresent(true);

  GtkWidget* window = gtk_application_window_new(app);
  gtk_widget_set_name(window, "main");
  gtk_window_set_title(GTK_WINDOW(window), kProductName);
  gtk_window_set_default_size(GTK_WINDOW(window), 1320, 860);
  GdkGeometry hints{};
  hints.min_width = 980;
  hints.min_height = 640;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(GTK_WINDOW(window), TRUE);

  desktop.native = std::make_unique<host::gtk::GtkNativeServices>(GTK_WINDOW(window));
  desktop.bridge = std::make_unique<host::gtk::WebBridge>(
      desktop.dispatcher, desktop.services->coreThread(), desktop.events, *desktop.native);
  WebKitWebView* view = desktop.bridge->createView(location.data_dir() / "webview");
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, host::gtk::kStartPage);
  gtk_widget_show_all(window);
  desktop.window = window;
}

void onActivate(GtkApplication* app, gpointer data) {
  auto& desktop = *static_cast<Desktop*>(data);
  if (desktop.window) {
    // A second launch lands here in the running instance: bring the window back.
    gtk_window_deiconify(GTK_WINDOW(desktop.window));
    gtk_window_present(GTK_WINDOW(desktop.window));
    return;
  }
  openWindow(app, desktop);
}

// WebKit's DMA-BUF renderer needs a DRM render node; without one (virtual machines, remote or
// virtual X servers) the page paints once and then never again. The shared-memory path works
// everywhere, so it is chosen when no render node can be opened.
void chooseRendererForThisMachine() {
  bool render_node = false;
  if (GDir* dir = g_dir_open("/dev/dri", 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir)) {
      if (!g_str_has_prefix(name, "renderD")) continue;
      std::string path = std::string("/dev/dri/") + name;
      if (g_access(path.c_str(), R_OK | W_OK) == 0) render_node = true;
    }
    g_dir_close(dir);
  }
  if (!render_node) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

}  // namespace

int main(int, char** argv) {
  chooseRendererForThisMachine();
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "%s\n", kFailure);
    return 1;
  }
  Desktop desktop;
  GtkApplication* app = gtk_application_new(host::kAppIdentifier, G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app, "activate", G_CALLBACK(onActivate), &desktop);
  // Command-line arguments are not the program's: only the program name is passed on.
  char* args[] = {argv[0], nullptr};
  int status = g_application_run(G_APPLICATION(app), 1, args);
  g_object_unref(app);
  // Calls still queued for the core refer to the bridge: let them finish while it exists.
  if (desktop.services) desktop.services->coreThread().stop();
  desktop.bridge.reset();
  desktop.services.reset();
  if (status != 0) {
    std::fprintf(stderr, "%s\n", kFailure);
    return status;
  }
  return 0;
}
