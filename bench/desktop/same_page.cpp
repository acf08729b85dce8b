// The benchmark's same-page shell: the least a WebKitGTK program does to show the game's own page,
// so that what the desktop program costs beyond it is the program's own. A hidden window on the
// program's persistent data store (the page starts as the same returning player) loads the page
// file named on the command line from the program's custom scheme, answered with its bytes and
// length, with the program's renderer choice. A desk bridge that answers every command with null
// stands in for the program's; when the page sends desk_ready, the shell writes "ok\n" to the
// file named by ZUVRA_FLOOR_OUT and exits.
//
//   zuvra-bench-samepage PAGE IDENTIFIER
#include "minimal_shell.h"

#include <fstream>
#include <iterator>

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
  if (!minimal_shell::start("same-page shell")) return 101;
  WebKitWebContext* context = minimal_shell::persistent_context(argv[2]);
  webkit_web_context_register_uri_scheme(context, "zuvra", serve, nullptr, nullptr);
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  WebKitUserScript* script = webkit_user_script_new(kDesk, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler(ucm, "sameDesk");
  g_signal_connect(ucm, "script-message-received::sameDesk", G_CALLBACK(minimal_shell::ready), nullptr);
  GtkWidget* win = minimal_shell::window_with(context, ucm);
  // Shown after 4 s whatever the page does, as the program's window is: on a loaded machine the
  // page is then painted while it still starts, on both sides alike.
  g_timeout_add_seconds(4, [](gpointer w) -> gboolean {
    gtk_widget_show(GTK_WIDGET(w));
    return G_SOURCE_REMOVE;
  }, win);
  webkit_web_view_load_uri(minimal_shell::view_of(win), "zuvra://app/index.html");
  gtk_main();
  return 0;
}
