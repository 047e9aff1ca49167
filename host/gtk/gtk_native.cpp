#include "host/gtk/gtk_native.h"

#include <cctype>
#include <memory>

#include "base/media_type.h"

namespace korvane::host::gtk {
namespace {

// Callbacks that outlive the call travel through GLib as heap objects owned by the signal.
template <class F>
struct Boxed {
  F fn;
};

template <class F>
void connectOnce(gpointer instance, const char* signal, F fn, GCallback trampoline) {
  auto* box = new Boxed<F>{std::move(fn)};
  g_signal_connect_data(instance, signal, trampoline, box,
                        [](gpointer data, GClosure*) { delete static_cast<Boxed<F>*>(data); },
                        GConnectFlags(0));
}

// GTK globs are case-sensitive: "*.[pP][dD][fF]" also matches SCAN.PDF.
std::string caseInsensitiveGlob(const std::string& ext) {
  std::string glob = "*.";
  for (unsigned char c : ext) {
    if (std::isalpha(c)) {
      glob += '[';
      glob += static_cast<char>(std::tolower(c));
      glob += static_cast<char>(std::toupper(c));
      glob += ']';
    } else {
      glob += static_cast<char>(c);
    }
  }
  return glob;
}

GtkFileFilter* makeFilter(const std::string& name, const std::vector<std::string>& extensions) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, name.c_str());
  for (const auto& ext : extensions) gtk_file_filter_add_pattern(filter, caseInsensitiveGlob(ext).c_str());
  if (extensions.empty()) gtk_file_filter_add_pattern(filter, "*");
  return filter;
}

GtkWidget* messageBox(GtkWindow* parent, GtkMessageType type, const std::string& title,
                      const std::string& text) {
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  return dialog;
}

}  // namespace

void GtkNativeServices::confirm(const std::string& text, const std::string& title,
                                std::function<void(bool)> done) {
  GtkWidget* dialog = messageBox(parent_, GTK_MESSAGE_WARNING, title, text);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Hủy", GTK_RESPONSE_CANCEL, "Đồng ý", GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  using Fn = std::function<void(bool)>;
  connectOnce(dialog, "response", std::move(done),
              G_CALLBACK(+[](GtkDialog* d, gint response, Boxed<Fn>* box) {
                box->fn(response == GTK_RESPONSE_OK);
                gtk_widget_destroy(GTK_WIDGET(d));
              }));
  gtk_widget_show(dialog);
}

void GtkNativeServices::message(const std::string& text, const std::string& title,
                                std::function<void()> done) {
  GtkWidget* dialog = messageBox(parent_, GTK_MESSAGE_INFO, title, text);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  using Fn = std::function<void()>;
  connectOnce(dialog, "response", std::move(done),
              G_CALLBACK(+[](GtkDialog* d, gint, Boxed<Fn>* box) {
                box->fn();
                gtk_widget_destroy(GTK_WIDGET(d));
              }));
  gtk_widget_show(dialog);
}

void GtkNativeServices::pickFiles(const PickRequest& request,
                                  std::function<void(Result<std::vector<PickedFile>>)> done) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      request.title.empty() ? nullptr : request.title.c_str(), parent_, GTK_FILE_CHOOSER_ACTION_OPEN,
      nullptr, nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), request.multiple);
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), makeFilter("Tài liệu", request.extensions));
  struct Pending {
    std::optional<std::uint64_t> max_bytes;
    std::function<void(Result<std::vector<PickedFile>>)> fn;
  };
  connectOnce(chooser, "response", Pending{request.max_bytes, std::move(done)},
              G_CALLBACK(+[](GtkNativeDialog* d, gint response, Boxed<Pending>* box) {
                std::vector<PickedFile> files;
                Result<std::vector<PickedFile>> result = files;
                if (response == GTK_RESPONSE_ACCEPT) {
                  GSList* list = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(d));
                  for (GSList* it = list; it && result.ok(); it = it->next) {
                    GFile* file = G_FILE(it->data);
                    // Ask for the size first, so a file over the limit is never read.
                    if (box->fn.max_bytes) {
                      GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_SIZE,
                                                          G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
                      auto size = info ? static_cast<std::uint64_t>(g_file_info_get_size(info)) : 0;
                      if (info) g_object_unref(info);
                      if (size > *box->fn.max_bytes) {
                        char* path = g_file_get_parse_name(file);
                        std::string name = pickedFileName(path);
                        g_free(path);
                        result->push_back({name, mediaTypeOf(name), {}, true, size});
                        continue;
                      }
                    }
                    char* contents = nullptr;
                    gsize length = 0;
                    GError* error = nullptr;
                    if (!g_file_load_contents(file, nullptr, &contents, &length, nullptr, &error)) {
                      result = makeError("io", error->message);
                      g_error_free(error);
                      break;
                    }
                    char* path = g_file_get_parse_name(file);
                    std::string name = pickedFileName(path);
                    g_free(path);
                    result->push_back({name, mediaTypeOf(name), std::string(contents, length)});
                    g_free(contents);
                  }
                  g_slist_free_full(list, g_object_unref);
                }
                box->fn.fn(std::move(result));
                g_object_unref(d);
              }));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void GtkNativeServices::saveFileAs(const SaveRequest& request, std::function<void(Result<bool>)> done) {
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(nullptr, parent_, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), request.default_name.c_str());
  for (const auto& f : request.filters)
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), makeFilter(f.name, f.extensions));
  struct Pending {
    std::string bytes;
    std::function<void(Result<bool>)> done;
  };
  connectOnce(chooser, "response", Pending{request.bytes, std::move(done)},
              G_CALLBACK(+[](GtkNativeDialog* d, gint response, Boxed<Pending>* box) {
                Result<bool> result = false;
                if (response == GTK_RESPONSE_ACCEPT) {
                  GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(d));
                  GError* error = nullptr;
                  // Written to a temporary file and renamed by GIO: a failed save leaves the old file.
                  if (g_file_replace_contents(file, box->fn.bytes.data(), box->fn.bytes.size(), nullptr,
                                              FALSE, G_FILE_CREATE_NONE, nullptr, nullptr, &error)) {
                    result = true;
                  } else {
                    result = makeError("io", error->message);
                    g_error_free(error);
                  }
                  g_object_unref(file);
                }
                box->fn.done(std::move(result));
                g_object_unref(d);
              }));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

Status GtkNativeServices::openExternal(const std::string& url) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    Error e = makeError("io", error ? error->message : "cannot open address");
    if (error) g_error_free(error);
    return e;
  }
  return {};
}

}  // namespace korvane::host::gtk
