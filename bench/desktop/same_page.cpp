// The benchmark's same-page shell: the least a WebKitGTK program does to show the game's own page,
// so that what the desktop program costs beyond it is the program's own. A hidden window on the
// program's persistent data store (the page starts as the same returning player) loads the page
// file named on the command line from the program's custom scheme, answered with its bytes and
// length, with the program's renderer choice. A desk bridge that answers every command with null
// stands in for the program's; when the page sends desk_ready, the shell writes "ok\n" to the
// file named by ZUVRA_FLOOR_OUT and exits.
//
//   zuvra-bench-samepage PAGE IDENTIFIER [FEATURE...]
//
// Each FEATURE adds one thing the program does, so that the bench can tell what each costs:
//   headers  the program's response: status, charset, no-store, its frame and object policy
//   reply    the program's bridge script and a message handler that answers with a reply
//   window   the program's title, minimum size, and the size and place it fits the monitor to
//   lang     the document's language read back once the load finishes
//   policy   a decide-policy handler that rules on every navigation
//   show     the window shown and focused at desk_ready, before the ready file is written
// and two that make it a measure of the document alone (PAGE with its scripts made inert):
//   parsed   ready at DOMContentLoaded instead of desk_ready
//   laid-out ready at DOMContentLoaded once the whole document has been styled and laid out
// and one that hands the page over in another way:
//   whole    the page given to the view in one piece (load_html at the local origin), not
//            through the scheme, which WebKit reads in small blocks
// and settings the program might choose, to weigh what each would save:
//   noaccel  hardware acceleration never: no compositor, so no GL in the web process
//   viewer   the document-viewer cache model (the smallest caches)
//   cpu      Skia paints on the CPU, not through GL (software GL where there is no render node)
//   env:NAME=VALUE  an environment variable set before the web view starts (JSC_ options, say)
#include "minimal_shell.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "bridge_js.h"

namespace {

std::string page;
bool with_headers = false, with_show = false;

const char kDesk[] =
    "(function(){var h=window.webkit.messageHandlers.sameDesk;"
    "window.__ZUVRA_DESK__=Object.freeze({invoke:function(cmd){"
    "if(cmd==='desk_ready')h.postMessage('ready');return Promise.resolve(null)}})})()";

const char kParsed[] =
    "addEventListener('DOMContentLoaded',function(){window.webkit.messageHandlers.sameDesk.postMessage('ready')})";
const char kLaidOut[] =
    "addEventListener('DOMContentLoaded',function(){document.documentElement.getBoundingClientRect();"
    "window.webkit.messageHandlers.sameDesk.postMessage(String(document.body.offsetHeight))})";

void serve(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new_from_data(page.data(), static_cast<gssize>(page.size()), nullptr);
  if (!with_headers) {
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(page.size()), "text/html");
    g_object_unref(stream);
    return;
  }
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(page.size()));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, "text/html; charset=utf-8");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "Content-Security-Policy", "frame-src 'none'; object-src 'none'");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void ready(GtkWidget* win) {
  if (with_show) {
    gtk_widget_show(win);
    gtk_window_present(GTK_WINDOW(win));
  }
  minimal_shell::ready(nullptr, nullptr, nullptr);
}

gboolean on_reply(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer win) {
  char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  const bool is_ready = text && std::strstr(text, "\"cmd\":\"desk_ready\"");
  g_free(text);
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), "null");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  if (is_ready) ready(GTK_WIDGET(win));
  return TRUE;
}

void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  webkit_web_view_evaluate_javascript(view, "document.documentElement.lang", -1, nullptr, nullptr, nullptr,
                                      [](GObject* v, GAsyncResult* r, gpointer) {
                                        if (JSCValue* j = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(v), r, nullptr))
                                          g_object_unref(j);
                                      }, nullptr);
}

gboolean on_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri && g_str_has_prefix(uri, "zuvra://app/"))
    webkit_policy_decision_use(decision);
  else
    webkit_policy_decision_ignore(decision);
  return TRUE;
}

// As the program fits a window to its monitor at start: 0.9 of its height up to 860, 0.56 wide.
void fit(GtkWindow* win) {
  gtk_window_set_title(win, "ZÜVRA");
  gtk_window_set_resizable(win, TRUE);
  GdkGeometry g{};
  g.min_width = 360;
  g.min_height = 560;
  gtk_window_set_geometry_hints(win, nullptr, &g, GDK_HINT_MIN_SIZE);
  GdkDisplay* d = gtk_widget_get_display(GTK_WIDGET(win));
  GdkMonitor* m = gdk_display_get_primary_monitor(d);
  if (!m && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
  if (!m) return;
  GdkRectangle r;
  gdk_monitor_get_geometry(m, &r);
  const double h = std::max(std::min(r.height * 0.9, 860.0), 560.0);
  const int w = static_cast<int>(std::lround(std::max(0.56 * h, 380.0)));
  gtk_window_resize(win, w, static_cast<int>(std::lround(h)));
  GdkRectangle area;
  gdk_monitor_get_workarea(m, &area);
  gtk_window_move(win, area.x + (area.width - w) / 2, area.y + (area.height - static_cast<int>(h)) / 2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: zuvra-bench-samepage PAGE IDENTIFIER [headers|reply|window|lang|policy|show|parsed|laid-out|whole|noaccel|viewer|cpu|env:NAME=VALUE...]\n", stderr);
    return 2;
  }
  bool with_reply = false, with_window = false, with_lang = false, with_policy = false;
  const char* at_dcl = nullptr;
  bool whole = false, no_accel = false, viewer = false;
  for (int i = 3; i < argc; ++i) {
    const std::string f = argv[i];
    if (f == "headers") with_headers = true;
    else if (f == "reply") with_reply = true;
    else if (f == "window") with_window = true;
    else if (f == "lang") with_lang = true;
    else if (f == "policy") with_policy = true;
    else if (f == "show") with_show = true;
    else if (f == "parsed") at_dcl = kParsed;
    else if (f == "laid-out") at_dcl = kLaidOut;
    else if (f == "whole") whole = true;
    else if (f == "noaccel") no_accel = true;
    else if (f == "viewer") viewer = true;
    else if (f == "cpu") g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", TRUE);
    else if (f.starts_with("env:") && f.find('=') != std::string::npos) {
      const auto eq = f.find('=');
      g_setenv(f.substr(4, eq - 4).c_str(), f.substr(eq + 1).c_str(), TRUE);
    }
    else {
      std::fprintf(stderr, "same-page shell: no feature %s\n", argv[i]);
      return 2;
    }
  }
  std::ifstream in(argv[1], std::ios::binary);
  page.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (page.empty()) {
    std::fprintf(stderr, "same-page shell: cannot read %s\n", argv[1]);
    return 2;
  }
  if (!minimal_shell::start("same-page shell")) return 101;
  WebKitWebContext* context = minimal_shell::persistent_context(argv[2]);
  webkit_web_context_register_uri_scheme(context, "zuvra", serve, nullptr, nullptr);
  if (viewer) webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  WebKitUserScript* script = webkit_user_script_new(with_reply ? kBridgeJs : kDesk,
                                                    WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  webkit_user_script_unref(script);
  if (at_dcl) {
    script = webkit_user_script_new(at_dcl, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                    nullptr, nullptr);
    webkit_user_content_manager_add_script(ucm, script);
    webkit_user_script_unref(script);
  }
  GtkWidget* win = minimal_shell::window_with(context, ucm);
  if (with_reply) {
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "zuvraDesk", nullptr);
    g_signal_connect(ucm, "script-message-with-reply-received::zuvraDesk", G_CALLBACK(on_reply), win);
  } else {
    webkit_user_content_manager_register_script_message_handler(ucm, "sameDesk");
    g_signal_connect_swapped(ucm, "script-message-received::sameDesk", G_CALLBACK(ready), win);
  }
  WebKitWebView* view = minimal_shell::view_of(win);
  if (no_accel)
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  if (with_window) fit(GTK_WINDOW(win));
  if (with_lang) g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
  if (with_policy) g_signal_connect(view, "decide-policy", G_CALLBACK(on_policy), nullptr);
  // Shown after 4 s whatever the page does, as the program's window is: on a loaded machine the
  // page is then painted while it still starts, on both sides alike.
  g_timeout_add_seconds(4, [](gpointer w) -> gboolean {
    gtk_widget_show(GTK_WIDGET(w));
    return G_SOURCE_REMOVE;
  }, win);
  if (whole) webkit_web_view_load_html(view, page.c_str(), "zuvra://app/index.html");
  else webkit_web_view_load_uri(view, "zuvra://app/index.html");
  gtk_main();
  return 0;
}
