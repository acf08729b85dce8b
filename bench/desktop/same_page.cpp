// The benchmark's same-page shell: the least a WebKitGTK program does to show the game's own page,
// so that what the desktop program costs beyond it is the program's own. A hidden window on the
// program's persistent data store (the page starts as the same returning player) loads the page
// file named on the command line from the program's custom scheme, answered with its bytes and
// length, with the program's renderer choice. A desk bridge that answers every command with null
// stands in for the program's; when the page sends desk_ready, the shell writes "ok\n" to the
// file named by ZUVRA_FLOOR_OUT and exits.
//
//   zuvra-bench-samepage PAGE IDENTIFIER
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string page;

const char kDesk[] =
    "(function(){var h=window.webkit.messageHandlers.sameDesk;"
    "window.__ZUVRA_DESK__=Object.freeze({invoke:function(cmd){"
    "if(cmd==='desk_ready')h.postMessage('ready');return Promise.resolve(null)}})})()";

void serve(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new_from_data(page.data(), static_cast<gssize>(page.size()), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(page.size()), "text/html");
  g_object_unref(stream);
}

void ready(WebKitUserContentManager*, JSCValue*, gpointer) {
  if (const char* out = std::getenv("ZUVRA_FLOOR_OUT")) {
    if (FILE* f = std::fopen(out, "w")) {
      std::fputs("ok\n", f);
      std::fclose(f);
    }
  }
  gtk_main_quit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: zuvra-bench-samepage PAGE IDENTIFIER\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  page.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (page.empty()) {
    std::fprintf(stderr, "same-page shell: cannot read %s\n", argv[1]);
    return 2;
  }
  // The same renderer choice as the program: shared memory where there is no GPU render node.
  bool render_node = false;
  if (GDir* dir = g_dir_open("/dev/dri", 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir))
      if (g_str_has_prefix(name, "renderD")) render_node = true;
    g_dir_close(dir);
  }
  if (!render_node) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("same-page shell: cannot open display\n", stderr);
    return 101;
  }
  const std::string data = std::string(g_get_user_data_dir()) + "/" + argv[2];
  const std::string cache = std::string(g_get_user_cache_dir()) + "/" + argv[2];
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_register_uri_scheme(context, "zuvra", serve, nullptr, nullptr);
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  WebKitUserScript* script = webkit_user_script_new(kDesk, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler(ucm, "sameDesk");
  g_signal_connect(ucm, "script-message-received::sameDesk", G_CALLBACK(ready), nullptr);
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", ucm, nullptr));
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(win), 460, 820);
  gtk_container_add(GTK_CONTAINER(win), view);
  gtk_widget_show(view);
  // Shown after 4 s whatever the page does, as the program's window is: on a loaded machine the
  // page is then painted while it still starts, on both sides alike.
  g_timeout_add_seconds(4, [](gpointer w) -> gboolean {
    gtk_widget_show(GTK_WIDGET(w));
    return G_SOURCE_REMOVE;
  }, win);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "zuvra://app/index.html");
  gtk_main();
  return 0;
}
