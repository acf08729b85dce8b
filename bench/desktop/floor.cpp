// The benchmark's floor: the least a WebKitGTK program with the game's needs does to show a page.
// A hidden window on a persistent data store (as the program keeps the player's progress) loads a
// blank page from a custom scheme; the page posts one script message once its document is parsed
// (as the game reports desk_ready); the floor then writes "ok\n" to the file named by
// ZUVRA_FLOOR_OUT and exits.
#include "minimal_shell.h"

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

}  // namespace

int main() {
  if (!minimal_shell::start("floor")) return 101;
  WebKitWebContext* context = minimal_shell::persistent_context("zuvra-bench-floor");
  webkit_web_context_register_uri_scheme(context, "floor", serve, nullptr, nullptr);
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(ucm, "floor");
  g_signal_connect(ucm, "script-message-received::floor", G_CALLBACK(minimal_shell::ready), nullptr);
  GtkWidget* win = minimal_shell::window_with(context, ucm);
  webkit_web_view_load_uri(minimal_shell::view_of(win), "floor://app/index.html");
  gtk_main();
  return 0;
}
