/*
 * Turns the page's named commands into calls on the app, the platform services, the sign-in and
 * the updater, and carries results back to the page. The handler pulls typed arguments out of the
 * JSON invocation, runs one function per command and responds with its result; update_check takes
 * the invocation over and answers by itself. Events that are not replies travel the other way, as
 * scripts posted to the app and evaluated in the main window. Navigation is decided here too, by
 * splitting the address into scheme and host.
 */
#include "commands/commands.h"

#include <array>
#include <system_error>

#include "platform/files.h"
#include "signin/sign_in.h"
#include "startup/smoke.h"
#include "startup/st.h"
#include "update/download.h"
#include "update/manifest.h"
#include "util/utf8.h"

namespace zuvra::commands {
namespace fs = std::filesystem;

std::optional<std::string> check_url(std::string_view url) {
  if (url.size() < 8 || url.size() > 2048 || !url.starts_with("https://")) return "url";
  if (url.find('\0') != std::string_view::npos) return "url";  // the opener would stop short at it
  return std::nullopt;
}

// Strips whitespace and padding, then decodes six bits per character and checks the PNG signature
// on the result. Exactly one side of the result is filled: a non-empty error comes with no bytes.
// "big" means too long, "bad" covers every other refusal.
Decoded decode_png_base64(std::string_view text) {
  // The limit applies to the raw text, whitespace included, and comes first so that oversized
  // input is never copied.
  if (text.size() > kMaxImageText) return {{}, "big"};
  std::string data;
  data.reserve(text.size());
  for (char c : text)
    if (c != '\t' && c != '\n' && c != '\f' && c != '\r' && c != ' ') data += c;

  // Padding is optional, and only its place and length are checked: one or two '=' at the very
  // end. "QQ==" and "QQ" both leave "QQ", while "Q=Q" is refused.
  const auto pad = data.find('=');
  if (pad != std::string::npos) {
    if (data.size() - pad > 2 || data.find_first_not_of('=', pad) != std::string::npos) return {{}, "bad"};
    data.resize(pad);
  }
  // A single leftover character carries six bits, too few for a byte, so no encoder ends this way.
  if (data.size() % 4 == 1) return {{}, "bad"};

  // Built once, on first use. Characters outside the alphabet map to -1, and the unsigned cast
  // keeps bytes above 127 from becoming negative indexes.
  static const auto table = [] {
    std::array<int, 256> t{};
    t.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = i;
    return t;
  }();
  std::string out;
  out.reserve(data.size() / 4 * 3 + 2);
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : data) {
    const int v = table[static_cast<unsigned char>(c)];
    if (v < 0) return {{}, "bad"};
    // The accumulator is never cleared: old bits shift out of the top of the unsigned value, and
    // the 0xFF mask drops whatever lies above the wanted byte. For "iVBO" the values are 34, 21, 1
    // and 14; after 'V' there are 12 bits, 4 are left over and 0x89 comes out, then 'B' gives 0x50
    // and 'O' gives 0x4E.
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  // The unused low bits of a short last group are not checked.
  static const unsigned char signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (out.size() < 8 || out.compare(0, 8, reinterpret_cast<const char*>(signature), 8) != 0) return {{}, "bad"};
  return {std::move(out), {}};
}

CommandResult open_url(const std::string& url, platform::Services& services) {
  if (auto e = check_url(url)) return CommandResult::failure(*e);
  if (auto err = services.opener->open_url(url)) return CommandResult::failure(*err);
  return CommandResult::success();
}

// A missing window is not an error: the command still succeeds, and a smoke run still gets its
// report.
CommandResult desk_ready(shell::App& app, const std::string& version, platform::Services& services) {
  if (auto w = main_window(app)) {
    w->show();
    w->set_focus();
  }
  auto* st = app.state().get<St>();
  if (st && st->smoke) smoke::ready_report(app, services, version);
  return CommandResult::success();
}

// The picture is decoded before any folder is looked up, so bad input leaves nothing on disk. On
// success the result is the path of the file written.
CommandResult save_image(std::string_view b64, platform::Services& services) {
  Decoded d = decode_png_base64(b64);
  if (!d.error.empty()) return CommandResult::failure(d.error);

  std::optional<fs::path> base = services.folders->pictures();
  if (!base) base = services.folders->downloads();
  if (!base) return CommandResult::failure("dir");
  const fs::path folder = *base / "ZUVRA";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) return CommandResult::failure("dir");

  // Without a clock, or with one before 1970, the name uses 0, which avoids a minus sign in it.
  const std::int64_t now = services.unix_seconds ? services.unix_seconds() : 0;
  // Never over an earlier picture, never half-written under the real name.
  const auto file = platform::write_new_file(folder, "zuvra-skor-" + std::to_string(now < 0 ? 0 : now), ".png", d.bytes);
  if (!file) return CommandResult::failure("write");
  services.opener->reveal(*file);
  return CommandResult::success(utf8::lossy(file->string()));
}

CommandResult toggle_fullscreen(shell::App& app) {
  auto w = main_window(app);
  if (!w) return CommandResult::success();
  // An unknown state counts as not fullscreen, so the toggle then switches it on.
  const bool on = w->is_fullscreen().value_or(false);
  w->set_fullscreen(!on);
  return CommandResult::success();
}

namespace {

// Argument extraction in the shell's terms: a missing argument and a wrong JSON type are
// the shell's own errors, naming the argument and the command.
struct Args {
  const shell::Invocation& inv;
  // The first error sticks: later extractions return empty values and leave it alone. Callers must
  // look here before using any value.
  std::optional<std::string> error;

  std::string text(const char* name) {
    if (error) return {};
    if (!inv.args.is_object() || !inv.args.contains(name)) {
      error = shell::missing_argument_error(name, inv.command);
      return {};
    }
    const Json& v = inv.args[name];
    if (!v.is_string()) {
      error = shell::wrong_argument_error(name, inv.command, "a string");
      return {};
    }
    return v.get<std::string>();
  }

  std::uint64_t u64(const char* name) {
    if (error) return 0;
    if (!inv.args.is_object() || !inv.args.contains(name)) {
      error = shell::missing_argument_error(name, inv.command);
      return 0;
    }
    const Json& v = inv.args[name];
    // A signed JSON integer is accepted if it is not negative; a floating-point number such as 5.0
    // is refused even though it is whole.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
    error = shell::wrong_argument_error(name, inv.command, "an unsigned 64-bit integer");
    return 0;
  }

  St* state(shell::App& app) {
    if (error) return nullptr;
    St* st = app.state().get<St>();
    if (!st) error = shell::missing_state_error("st", inv.command);
    return st;
  }
};

// The sink keeps a reference to the app, so the app must outlive it.
update::EventSink page_events(shell::App& app) {
  return [&app](const Json& event) { send_update_event(app, event); };
}

}  // namespace

// Returns true when the command was taken, false for an unknown name, which gets no response from
// here. The services are shared with the handler and stay alive as long as it does.
shell::CommandHandler make_command_handler(std::shared_ptr<platform::Services> services) {
  return [services](shell::Invocation& inv, shell::App& app) -> bool {
    // Failure texts often quote an outside component (the JSON reader, the HTTP client, the
    // system); the web view turns a text that is not UTF-8 into a success, so bad bytes go.
    inv.respond = [respond = std::move(inv.respond)](CommandResult r) {
      if (!r.ok) r.error = utf8::lossy(r.error);
      respond(std::move(r));
    };
    Args args{inv, std::nullopt};
    CommandResult r;
    const std::string& name = inv.command;
    if (name == "open_url") {
      std::string url = args.text("url");
      r = args.error ? CommandResult::failure(*args.error) : open_url(url, *services);
    } else if (name == "desk_ready") {
      // Called for its error alone: missing state is reported before a missing "v".
      args.state(app);
      std::string v = args.text("v");
      r = args.error ? CommandResult::failure(*args.error) : desk_ready(app, v, *services);
    } else if (name == "save_image") {
      std::string b64 = args.text("b64");
      r = args.error ? CommandResult::failure(*args.error) : save_image(b64, *services);
    } else if (name == "toggle_fullscreen") {
      r = toggle_fullscreen(app);
    } else if (name == "sign_in") {
      St* st = args.state(app);
      r = args.error ? CommandResult::failure(*args.error)
                     : signin::sign_in(*st, *services->opener, signin::front_end(*services), tokens_to_page(app));
    } else if (name == "update_check") {
      // The invocation is moved away along with its wrapped respond, so this branch must return
      // before the common respond below.
      update::update_check(std::move(inv), update::deployment(), services);  // answers from its thread
      return true;
    } else if (name == "update_download") {
      // Separate statements fix the order in which errors are found; C++ leaves the evaluation
      // order of call arguments open.
      St* st = args.state(app);
      std::string url = args.text("url");
      std::string sha256 = args.text("sha256");
      std::uint64_t size = args.u64("size");
      r = args.error ? CommandResult::failure(*args.error)
                     : update::start_download(*st, update::deployment(), *services, page_events(app), url, sha256, size);
    } else if (name == "update_install") {
      St* st = args.state(app);
      r = args.error ? CommandResult::failure(*args.error) : update::update_install(app, *st, *services, page_events(app));
    } else {
      return false;
    }
    inv.respond(std::move(r));
    return true;
  };
}

std::shared_ptr<shell::Window> main_window(shell::App& app) { return app.window("main"); }

// The function name goes into the script as it stands, so it must be a plain identifier. "f" with
// {"a":1} gives window.f&&window.f({"a":1}), which does nothing while the page has not defined f.
std::string callback_script(std::string_view function, const Json& value) {
  const std::string f(function);
  // Compact, members in key order (the map keeps them sorted); bad UTF-8 is replaced.
  return "window." + f + "&&window." + f + "(" + value.dump(-1, ' ', false, Json::error_handler_t::replace) + ")";
}

// The window is looked up when the posted task runs, not when it is queued; if it is gone by then,
// the script is dropped.
void eval_in_page(shell::App& app, std::string script) {
  app.post([&app, script = std::move(script)] {
    if (auto w = main_window(app)) w->eval(script);
  });
}

void send_update_event(shell::App& app, const Json& event) {
  eval_in_page(app, callback_script("zuvraUpdate", event));
}

signin::Deliver tokens_to_page(shell::App& app) {
  return [&app](const Json& tokens) {
    eval_in_page(app, callback_script("zuvraDeskAuth", tokens));
    app.post([&app] {
      if (auto w = main_window(app)) {
        w->unminimize();
        w->show();
        w->set_focus();
      }
    });
  };
}

namespace {

// The local origin serves the page alone: any other path would replace the game with an error.
bool is_page_path(std::string_view uri) {
  const std::size_t start = uri.find("//");
  if (start == std::string_view::npos) return false;
  std::string_view rest = uri.substr(start + 2);
  const std::size_t slash = rest.find_first_of("/?#");
  if (slash == std::string_view::npos || rest[slash] != '/') return false;
  rest.remove_prefix(slash);
  return rest.substr(0, rest.find_first_of("?#")) == "/index.html";
}

}  // namespace

std::optional<SchemeHost> scheme_and_host(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  SchemeHost r;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = uri[i];
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool ok = alpha || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return std::nullopt;
    r.scheme += static_cast<char>(alpha ? (c | 0x20) : c);
  }
  std::string_view rest = uri.substr(colon + 1);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    // A backslash ends the host as well, since browsers read it as a slash in https addresses.
    std::string_view auth = rest.substr(0, rest.find_first_of("/?#\\"));
    if (auto at = auth.rfind('@'); at != std::string_view::npos) auth.remove_prefix(at + 1);
    // A bracketed IPv6 address has colons of its own, so it is not cut at the first one.
    if (!auth.starts_with('[')) auth = auth.substr(0, auth.find(':'));
    for (char c : auth) r.host += (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c;
  }
  return r;
}

// True lets the web view navigate, which happens for the local page alone. An https address goes
// to the opener instead, and the view stays where it is.
bool allow_navigation(const std::string& uri, platform::Opener& opener) {
  auto sh = scheme_and_host(uri);
  if (!sh) return false;
  if (sh->scheme == shell::kScheme && sh->host == shell::kHost) return is_page_path(uri);
  if (sh->scheme == "https") opener.open_url(uri);  // failure ignored; the page stays
  return false;
}

}  // namespace zuvra::commands
