// The program's page commands, the navigation policy and the way back into the page.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/platform.h"
#include "shell/shell.h"
#include "signin/listener.h"

namespace zuvra::commands {

using shell::CommandResult;
using shell::Json;

inline constexpr std::size_t kMaxImageText = 8'000'000;

// Nothing when the address may go to the browser, else "url".
std::optional<std::string> check_url(std::string_view url);

// Strict standard base64 of a PNG: the bytes, or the failure code ("big", "bad").
struct Decoded {
  std::string bytes;
  std::string error;  // empty on success
};
Decoded decode_png_base64(std::string_view text);

// The command bodies, with their arguments already taken.
CommandResult open_url(const std::string& url, platform::Services& services);
CommandResult desk_ready(shell::App& app, const std::string& version, platform::Services& services);
CommandResult save_image(std::string_view b64, platform::Services& services);
CommandResult toggle_fullscreen(shell::App& app);

// handle_command: the program's page commands by exact name; everything else is not handled.
shell::CommandHandler make_command_handler(std::shared_ptr<platform::Services> services);

// Window "main", or nothing.
std::shared_ptr<shell::Window> main_window(shell::App& app);

// "window.F&&window.F(<compact JSON>)": calls F only when the page defines it.
std::string callback_script(std::string_view function, const Json& value);
// Any thread: evaluates the script in window "main" on the main thread; dropped without it.
void eval_in_page(shell::App& app, std::string script);
void send_update_event(shell::App& app, const Json& event);
// Where the sign-in listener hands its tokens: into the page ("window.zuvraDeskAuth"), then
// window "main" to the front.
signin::Deliver tokens_to_page(shell::App& app);

// Only the page itself (the local origin's "/index.html", any query or fragment) stays in the
// web view; https goes to the browser.
bool allow_navigation(const std::string& uri, platform::Opener& opener);

// The scheme and host of an absolute address, both lower case; nothing when it has no scheme.
struct SchemeHost {
  std::string scheme, host;
};
std::optional<SchemeHost> scheme_and_host(std::string_view uri);

}  // namespace zuvra::commands
