// What the benchmark's small WebKitGTK shells (the floor and the same-page shell) share: the
// program's renderer choice, a persistent data store under a name of their own, the window of the
// program's default size, and the ready file the bench waits for.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace minimal_shell {

// Shared memory where there is no GPU render node, as the program chooses; then the display.
inline bool start(const char* who) {
  bool render_node = false;
  if (GDir* dir = g_dir_open("/dev/dri", 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir))
      if (g_str_has_prefix(name, "renderD")) render_node = true;
    g_dir_close(dir);
  }
  if (!render_node) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  if (gtk_init_check(nullptr, nullptr)) return true;
  std::fprintf(stderr, "%s: cannot open display\n", who);
  return false;
}

inline WebKitWebContext* persistent_context(const std::string& name) {
  const std::string data = std::string(g_get_user_data_dir()) + "/" + name;
  const std::string cache = std::string(g_get_user_cache_dir()) + "/" + name;
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  return context;
}

// A hidden window holding the view; the caller decides whether and when it shows.
inline GtkWidget* window_with(WebKitWebContext* context, WebKitUserContentManager* ucm) {
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", ucm, nullptr));
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(win), 460, 820);
  gtk_container_add(GTK_CONTAINER(win), view);
  gtk_widget_show(view);
  return win;
}

inline WebKitWebView* view_of(GtkWidget* win) {
  return WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(win)));
}

// The page is ready: "ok\n" to the file named by ZUVRA_FLOOR_OUT, and the shell ends.
inline void ready(WebKitUserContentManager*, JSCValue*, gpointer) {
  if (const char* out = std::getenv("ZUVRA_FLOOR_OUT")) {
    if (FILE* f = std::fopen(out, "w")) {
      std::fputs("ok\n", f);
      std::fclose(f);
    }
  }
  gtk_main_quit();
}

}  // namespace minimal_shell
