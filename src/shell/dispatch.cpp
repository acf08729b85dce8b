// Routing of page calls and the shell's own core commands. Platform-neutral.
#include <algorithm>
#include <map>

#include "shell/shell.h"

namespace zuvra::shell {

// Turns the raw text of a page call into a Call and gets it an answer. parse_call checks size,
// NULs and nesting before it builds any JSON, and reports a refusal as a string. dispatch then
// splits on the "core:" prefix: those commands pass the access list and run from a fixed table of
// functions, while other names go to the program's own handler. Outcomes leave through the
// invocation's respond function.
std::string missing_argument_error(std::string_view arg, std::string_view command) {
  return "invalid argument \"" + std::string(arg) + "\" for command " + std::string(command) + ": missing";
}
// The wanted kind comes with its article, so "width" and "a number" give: invalid argument "width"
// for command core:window|set_size: expected a number.
std::string wrong_argument_error(std::string_view arg, std::string_view command, std::string_view want) {
  return "invalid argument \"" + std::string(arg) + "\" for command " + std::string(command) +
         ": expected " + std::string(want);
}
std::string missing_state_error(std::string_view arg, std::string_view command) {
  return "state \"" + std::string(arg) + "\" for command " + std::string(command) + " is not managed";
}
std::string not_found_error(std::string_view command) {
  return "command not found: " + std::string(command);
}
std::string not_allowed_error(std::string_view command, std::string_view window) {
  return "command not allowed: " + std::string(command) + " from window " + std::string(window);
}

namespace {

// Counts nesting without building anything and stops at the first level too deep, so a
// hostile text costs one flat pass however deep it goes.
struct DepthCheck {
  // Levels open at this moment, not levels seen: [[],[]] peaks at 2, while [{"a":[]}] peaks at 3.
  int depth = 0;
  // Tells a refusal for depth apart from a syntax error, since the parse returns false for both.
  bool too_deep = false;
  // A depth equal to kMaxCallDepth still passes; one more sets the flag, and the false returned
  // makes the parser stop there.
  bool enter() {
    if (++depth <= kMaxCallDepth) return true;
    too_deep = true;
    return false;
  }
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Json::number_integer_t) { return true; }
  bool number_unsigned(Json::number_unsigned_t) { return true; }
  bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
  bool string(Json::string_t&) { return true; }
  bool binary(Json::binary_t&) { return true; }
  bool start_object(std::size_t) { return enter(); }
  bool key(Json::string_t&) { return true; }
  bool end_object() { return --depth, true; }
  bool start_array(std::size_t) { return enter(); }
  bool end_array() { return --depth, true; }
  // Ends the parse with too_deep untouched, which parse_call reads as malformed text.
  bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }
};

using Core = std::function<CommandResult(const Invocation&, App&, const ShellConfig&)>;

Json monitor_json(const Monitor& m) {
  return {{"position", {{"x", m.x}, {"y", m.y}}},
          {"size", {{"width", m.width}, {"height", m.height}}},
          {"scaleFactor", m.scale}};
}

// Shared path of the reading commands: finds the calling window, lets f query it and wraps the
// value as JSON. An empty optional from f becomes a failure.
template <class T, class F>
CommandResult read(const Invocation& inv, App& app, F f) {
  auto w = app.window(inv.window);
  if (!w) return CommandResult::failure("window not found: " + inv.window);
  std::optional<T> v = f(*w);
  if (!v) return CommandResult::failure("window state could not be read");
  return CommandResult::success(Json(*v));
}

// Checks a, then b, before it looks for the window, so a call lacking both names a in its error.
// The member pointer lets size and position share these checks; the call through it is still
// virtual and reaches the backend's override.
CommandResult number_pair(const Invocation& inv, App& app, const char* a, const char* b,
                          bool (Window::*set)(double, double)) {
  for (const char* k : {a, b}) {
    if (!inv.args.is_object() || !inv.args.contains(k)) return CommandResult::failure(missing_argument_error(k, inv.command));
    // Relies on the check above: args is const here, and the library's const operator[] requires
    // an existing key.
    if (!inv.args[k].is_number()) return CommandResult::failure(wrong_argument_error(k, inv.command, "a number"));
  }
  auto w = app.window(inv.window);
  if (!w) return CommandResult::failure("window not found: " + inv.window);
  ((*w).*set)(inv.args[a].get<double>(), inv.args[b].get<double>());
  return CommandResult::success();
}

// Built on the first call and kept from then on. An entry only makes a command exist; dispatch
// still asks allowed() before it runs one.
const std::map<std::string, Core, std::less<>>& core_commands() {
  static const std::map<std::string, Core, std::less<>> table = {
      {"core:app|name", [](const Invocation&, App&, const ShellConfig& c) { return CommandResult::success(c.product); }},
      {"core:app|version", [](const Invocation&, App&, const ShellConfig& c) { return CommandResult::success(c.version); }},
      {"core:app|identifier",
       [](const Invocation&, App&, const ShellConfig& c) { return CommandResult::success(c.identifier); }},
      {"core:window|is_maximized",
       [](const Invocation& i, App& a, const ShellConfig&) { return read<bool>(i, a, [](Window& w) { return w.is_maximized(); }); }},
      {"core:window|is_minimized",
       [](const Invocation& i, App& a, const ShellConfig&) { return read<bool>(i, a, [](Window& w) { return w.is_minimized(); }); }},
      {"core:window|is_fullscreen",
       [](const Invocation& i, App& a, const ShellConfig&) { return read<bool>(i, a, [](Window& w) { return w.is_fullscreen(); }); }},
      {"core:window|scale_factor",
       [](const Invocation& i, App& a, const ShellConfig&) { return read<double>(i, a, [](Window& w) { return w.scale_factor(); }); }},
      {"core:window|inner_size",
       [](const Invocation& i, App& a, const ShellConfig&) {
         return read<Json>(i, a, [](Window& w) -> std::optional<Json> {
           auto s = w.inner_size();
           if (!s) return std::nullopt;
           return Json{{"width", s->width}, {"height", s->height}};
         });
       }},
      {"core:window|outer_position",
       [](const Invocation& i, App& a, const ShellConfig&) {
         return read<Json>(i, a, [](Window& w) -> std::optional<Json> {
           auto p = w.outer_position();
           if (!p) return std::nullopt;
           return Json{{"x", p->x}, {"y", p->y}};
         });
       }},
      {"core:window|current_monitor",
       [](const Invocation& i, App& a, const ShellConfig&) {
         return read<Json>(i, a, [](Window& w) -> std::optional<Json> {
           auto m = w.current_monitor();
           // Having no monitor is a valid answer and reaches the page as null, not as a failed
           // read.
           return m ? monitor_json(*m) : Json(nullptr);
         });
       }},
      {"core:window|available_monitors",
       [](const Invocation& i, App& a, const ShellConfig&) {
         return read<Json>(i, a, [](Window& w) -> std::optional<Json> {
           auto ms = w.monitors();
           if (!ms) return std::nullopt;
           // An explicit array, so that an empty list goes out as [] and not as null.
           Json list = Json::array();
           for (const auto& m : *ms) list.push_back(monitor_json(m));
           return list;
         });
       }},
      // Changing commands exist but no capability grants them to the page.
      {"core:window|set_size",
       [](const Invocation& i, App& a, const ShellConfig&) { return number_pair(i, a, "width", "height", &Window::set_inner_size); }},
      {"core:window|set_position",
       [](const Invocation& i, App& a, const ShellConfig&) { return number_pair(i, a, "x", "y", &Window::set_outer_position); }},
      {"core:window|set_fullscreen",
       [](const Invocation& i, App& a, const ShellConfig&) {
         if (!i.args.is_object() || !i.args.contains("enabled")) return CommandResult::failure(missing_argument_error("enabled", i.command));
         if (!i.args["enabled"].is_boolean()) return CommandResult::failure(wrong_argument_error("enabled", i.command, "a boolean"));
         if (auto w = a.window(i.window)) w->set_fullscreen(i.args["enabled"].get<bool>());
         return CommandResult::success();
       }},
      {"core:window|maximize",
       [](const Invocation& i, App& a, const ShellConfig&) {
         if (auto w = a.window(i.window)) w->maximize();
         return CommandResult::success();
       }},
      {"core:window|show",
       [](const Invocation& i, App& a, const ShellConfig&) {
         if (auto w = a.window(i.window)) w->show();
         return CommandResult::success();
       }},
  };
  return table;
}

// Both names must match an entry exactly, with no wildcards or prefixes. An empty access list
// therefore grants nothing.
bool allowed(const ShellConfig& config, std::string_view command, std::string_view window) {
  return std::any_of(config.access.begin(), config.access.end(), [&](const AccessEntry& e) {
    return e.command == command && std::find(e.windows.begin(), e.windows.end(), window) != e.windows.end();
  });
}

}  // namespace

// The checks run from cheap to costly: length, NUL, a pass that only counts nesting, and last the
// parse that builds the tree.
std::variant<Call, std::string> parse_call(std::string_view text) {
  if (text.size() > kMaxCallText)
    return "command call refused: longer than " + std::to_string(kMaxCallText) + " bytes";
  // The parser takes a NUL for the end of the text; JSON never has one raw.
  if (text.find('\0') != std::string_view::npos) return std::string("malformed command call");
  DepthCheck check;
  const bool well_formed = Json::sax_parse(text, &check);
  // Tested before well_formed, because stopping at the limit makes the parse return false as well.
  if (check.too_deep)
    return "command call refused: nested deeper than " + std::to_string(kMaxCallDepth) + " levels";
  if (!well_formed) return std::string("malformed command call");
  // With exceptions off a failure yields a discarded value, which is no object and so gets the
  // malformed answer below.
  Json msg = Json::parse(text, nullptr, false);
  if (!msg.is_object() || !msg.contains("cmd") || !msg["cmd"].is_string()) return std::string("malformed command call");
  Call call;
  call.command = msg["cmd"].get<std::string>();
  auto args = msg.find("args");
  // Only a missing args becomes an empty object. {"cmd":"x","args":null} passes null on, so
  // commands must test is_object() themselves.
  call.args = args == msg.end() ? Json::object() : std::move(*args);
  return call;
}

void dispatch(Invocation inv, App& app, const ShellConfig& config, const CommandHandler& handler) {
  if (inv.command.starts_with("core:")) {
    const auto& table = core_commands();
    auto it = table.find(inv.command);
    // Permission is judged before existence: a core name neither granted nor in the table gets the
    // not-allowed text, and not-found is left for a granted name without an entry.
    if (!allowed(config, inv.command, inv.window)) {
      inv.respond(CommandResult::failure(not_allowed_error(inv.command, inv.window)));
    } else if (it == table.end()) {
      inv.respond(CommandResult::failure(not_found_error(inv.command)));
    } else {
      inv.respond(it->second(inv, app, config));
    }
    // Core names end here in each case, so the program's handler cannot see or replace one.
    return;
  }
  // True from the handler means it has taken over the call and its answer. False, or no handler,
  // leads to the not-found answer. The access list is not consulted on this path.
  if (handler && handler(inv, app)) return;
  inv.respond(CommandResult::failure(not_found_error(inv.command)));
}

}  // namespace zuvra::shell
