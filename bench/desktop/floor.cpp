// The benchmark's floor: the least a WebKitGTK program with the game's needs does to show a page.
// A hidden window on a persistent data store (as the program keeps the player's progress) loads a
// blank page from a custom scheme; the page posts one script message once its document is parsed
// (as the game reports desk_ready); the floor then writes "ok\n" to the file named by
// ZUVRA_FLOOR_OUT and exits.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void serve(WebKitURISchemeRequest* request, gpointer) {
  static const char page[] =
      "<!doctype html><meta charset=utf-8><title>floor</title>"
      "<script>addEventListener('DOMContentLoaded',function(){"
      "window.webkit.messageHandlers.floor.postMessage('ready')})</script>";
  GInputStream* stream = g_memory_input_stream_new_from_data(page, sizeof page - 1, nullptr);
  webkit_uri_scheme_request_finish(request, stream, sizeof page - 1, "text/html");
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

int main() {
  // The same renderer choice as the program: shared memory where there is no GPU render node.
  bool render_node = false;
  if (GDir* dir = g_dir_open("/dev/dri", 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir))
      if (g_str_has_prefix(name, "renderD")) render_node = true;
    g_dir_close(dir);
  }
  if (!render_node) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("floor: cannot open display\n", stderr);
    return 101;
  }
  const std::string data = std::string(g_get_user_data_dir()) + "/zuvra-bench-floor";
  const std::string cache = std::string(g_get_user_cache_dir()) + "/zuvra-bench-floor";
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_register_uri_scheme(context, "floor", serve, nullptr, nullptr);
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(ucm, "floor");
  g_signal_connect(ucm, "script-message-received::floor", G_CALLBACK(ready), nullptr);
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", ucm, nullptr));
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(win), 460, 820);
  gtk_container_add(GTK_CONTAINER(win), view);
  gtk_widget_show(view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "floor://app/index.html");
  gtk_main();
  return 0;
}
