#include "host/gtk/web_bridge.h"

#include <atomic>
#include <string>

#include "host/assets.h"

namespace korvane::host::gtk {
namespace {

// Runs `fn` on the GTK main thread.
template <class F>
void onMainThread(F fn) {
  auto* box = new F(std::move(fn));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<F*>(data))();
        return G_SOURCE_REMOVE;
      },
      box, [](gpointer data) { delete static_cast<F*>(data); });
}

// A pending reply to one script message; answered once, on the main thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;

  void answer(const std::string& text) {
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

bool startsWith(const char* text, const char* prefix) {
  return text && g_str_has_prefix(text, prefix);
}

// window.print() from the interface (a letter, the wallet card): the print style sheet lays the
// area out for A4 portrait, so the dialog opens with that paper rather than the printer's default
// (often US Letter, which would cut the cut-out card). Returning FALSE lets WebKit show the GTK
// print dialog, where the user may still change it.
gboolean onPrint(WebKitWebView*, WebKitPrintOperation* operation, gpointer) {
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  GtkPageSetup* setup = gtk_page_setup_new();
  gtk_page_setup_set_paper_size(setup, a4);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  webkit_print_operation_set_page_setup(operation, setup);
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_paper_size(settings, a4);
  gtk_print_settings_set_orientation(settings, GTK_PAGE_ORIENTATION_PORTRAIT);
  webkit_print_operation_set_print_settings(operation, settings);
  g_object_unref(settings);
  g_object_unref(setup);
  gtk_paper_size_free(a4);
  return FALSE;
}

}  // namespace

struct WebBridge::Impl {
  api::Dispatcher& dispatcher;
  api::CoreThread& core;
  api::EventHub& events;
  NativeServices& native;
  WebKitWebView* view = nullptr;
  int subscription = 0;
  // Cleared on destruction so events queued for the main thread find no view.
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

  Impl(api::Dispatcher& d, api::CoreThread& c, api::EventHub& e, NativeServices& n)
      : dispatcher(d), core(c), events(e), native(n) {}

  static void serveScheme(WebKitURISchemeRequest* request, gpointer);
  static gboolean onRpc(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                        gpointer self);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  void handleCall(std::string text, PendingReply pending);
  void pushEvent(const Json& event);
};

void WebBridge::Impl::serveScheme(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  AssetResponse asset = startsWith(uri, "korvane://app/")
                            ? serveAsset(webkit_uri_scheme_request_get_path(request))
                            : AssetResponse{403, "text/plain; charset=utf-8", "forbidden"};
  GBytes* bytes = g_bytes_new(asset.body.data(), asset.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(asset.body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(asset.status), nullptr);
  // WebKit takes this as a bare MIME type: a "; charset=" suffix would make it unknown.
  std::string mime = asset.mime.substr(0, asset.mime.find(';'));
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", contentSecurityPolicy(kOrigin).c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  // With explicit headers WebKit reads the type from them, not from set_content_type().
  soup_message_headers_append(headers, "Content-Type", asset.mime.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean WebBridge::Impl::onRpc(WebKitUserContentManager*, JSCValue* message,
                                WebKitScriptMessageReply* reply, gpointer self) {
  auto* impl = static_cast<Impl*>(self);
  PendingReply pending{webkit_script_message_reply_ref(reply),
                       JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))};
  if (!jsc_value_is_string(message)) {
    pending.answer(dumpJson(api::errorAnswer(nullptr, "request must be a JSON text")));
    return TRUE;
  }
  char* text = jsc_value_to_string(message);
  impl->handleCall(text ? text : "", pending);
  g_free(text);
  return TRUE;
}

void WebBridge::Impl::handleCall(std::string text, PendingReply pending) {
  // Parsing happens on the core thread too: a large request must not stall the window.
  core.post([this, text = std::move(text), pending]() mutable {
    if (text.size() > api::kMaxRequestBytes) {
      std::string answer = dumpJson(api::errorAnswer(nullptr, "request too large"));
      return onMainThread([pending, answer]() mutable { pending.answer(answer); });
    }
    Result<Json> request = parseJson(text);
    std::string method;
    if (request && request->is_object() && request->contains("method") && (*request)["method"].is_string())
      method = (*request)["method"].get<std::string>();
    if (!method.empty() && !dispatcher.has(method) && NativeServices::handles(method)) {
      Json id = request->value("id", Json(nullptr));
      Json params = request->value("params", Json::object());
      return onMainThread([this, pending, id, params, method]() mutable {
        native.call(method, params, [pending, id](Result<Json> result) mutable {
          Json answer = result ? api::resultAnswer(id, std::move(result).value())
                               : api::errorAnswer(id, result.error().message);
          pending.answer(dumpJson(answer));
        });
      });
    }
    if (!request) {
      std::string answer = dumpJson(api::errorAnswer(nullptr, request.error().message));
      return onMainThread([pending, answer]() mutable { pending.answer(answer); });
    }
    // An asynchronous method answers later, possibly from a worker thread.
    dispatcher.handleJsonAsync(*request, [pending](Json answer) {
      onMainThread([pending, text = api::answerText(answer)]() mutable { pending.answer(text); });
    });
  });
}

void WebBridge::Impl::pushEvent(const Json& event) {
  std::string script = "window.__korvaneEvent && window.__korvaneEvent(" + dumpJson(event) + ");";
  onMainThread([this, script, alive = alive] {
    if (!*alive || !view) return;
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

gboolean WebBridge::Impl::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type, gpointer self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* impl = static_cast<Impl*>(self);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  bool own = startsWith(uri, "korvane://app/") || g_strcmp0(uri, "about:blank") == 0;
  if (own && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  if (uri && isExternalWebAddress(uri)) {
    impl->native.call("openExternal", Json{{"url", uri}}, [](Result<Json>) {});
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

WebBridge::WebBridge(api::Dispatcher& dispatcher, api::CoreThread& core, api::EventHub& events,
                     NativeServices& native)
    : impl_(std::make_unique<Impl>(dispatcher, core, events, native)) {
  impl_->subscription = events.subscribe([impl = impl_.get()](const Json& e) { impl->pushEvent(e); });
}

WebBridge::~WebBridge() {
  *impl_->alive = false;
  impl_->events.unsubscribe(impl_->subscription);
}

WebKitWebView* WebBridge::createView(const std::filesystem::path& web_data_dir) {
  std::string data = (web_data_dir / "data").string(), cache = (web_data_dir / "cache").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_register_uri_scheme(context, kScheme, &Impl::serveScheme, impl_.get(), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::rpc", G_CALLBACK(&Impl::onRpc), impl_.get());
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "rpc", nullptr);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_object_unref(context);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  g_signal_connect(view, "decide-policy", G_CALLBACK(&Impl::onDecidePolicy), impl_.get());
  g_signal_connect(view, "print", G_CALLBACK(onPrint), nullptr);
  impl_->view = view;
  return view;
}

}  // namespace korvane::host::gtk
