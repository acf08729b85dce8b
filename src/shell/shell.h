// Our thin desktop web-view shell: the platform-neutral side. Game code talks to windows, the
// event loop and the page only through these types; the GTK/WebKitGTK backend lives in
// shell/gtk/ and nothing outside it sees a GTK or WebKit type.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

namespace zuvra::shell {

using Json = nlohmann::json;

// Scheme and host under which the packaged page is served: the page's origin is "zuvra://app".
inline constexpr std::string_view kScheme = "zuvra";
inline constexpr std::string_view kHost = "app";
inline constexpr std::string_view kPageUrl = "zuvra://app/index.html";

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A monitor in physical pixels, as the system reports it.
struct Monitor {
  int x = 0, y = 0, width = 0, height = 0;
  double scale = 1;
};
struct PhysicalPosition {
  int x = 0, y = 0;
};
struct PhysicalSize {
  int width = 0, height = 0;
};

enum class WindowEvent { CloseRequested };

// A command's answer: a JSON value (null for "nothing") or an error text.
struct CommandResult {
  bool ok = true;
  Json value;
  std::string error;
  static CommandResult success(Json v = nullptr) { return {true, std::move(v), {}}; }
  static CommandResult failure(std::string e) { return {false, nullptr, std::move(e)}; }
};

// One call from the page. respond() must be called exactly once, on any thread.
struct Invocation {
  std::string command;
  Json args;
  std::string window;  // label of the calling window
  std::function<void(CommandResult)> respond;
};

using NavigationHook = std::function<bool(const std::string& uri)>;  // true = allow

// A call as the page's bridge sends it: the JSON text {"cmd": name, "args": value}. The text is
// bounded before it is parsed: the largest legal call (save_image, 8,000,000 characters that JSON
// may escape to two bytes each) fits twice over, and no legal call nests deeper than 2.
inline constexpr std::size_t kMaxCallText = 32 * 1024 * 1024;
inline constexpr int kMaxCallDepth = 64;
struct Call {
  std::string command;
  Json args;
};
// The call, or the shell's refusal text (never a page error code).
std::variant<Call, std::string> parse_call(std::string_view text);

struct WindowConfig {
  std::string label;
  std::string url;
  std::string title;
  double width = 800, height = 600;          // inner size, logical pixels
  double min_width = 0, min_height = 0;
  bool resizable = true;
  NavigationHook navigation;  // asked before every navigation and window.open
  // What the window shows, in the page's language ("" when unknown), once its page has crashed
  // several times in a row; nothing set = keep reloading.
  std::function<std::string(const std::string& page_lang)> crash_page;
};

// Window operations run on the main thread only; other threads go through App::post. Setters
// answer false on failure, readers nothing.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual bool set_title(const std::string& title) = 0;
  virtual bool set_inner_size(double width, double height) = 0;  // logical
  virtual bool set_min_inner_size(double width, double height) = 0;
  virtual bool set_outer_position(double x, double y) = 0;  // logical
  virtual bool maximize() = 0;
  virtual bool center() = 0;
  virtual bool unminimize() = 0;
  virtual bool show() = 0;
  virtual bool set_focus() = 0;
  virtual bool set_fullscreen(bool on) = 0;
  virtual std::optional<std::vector<Monitor>> monitors() = 0;
  virtual std::optional<Monitor> current_monitor() = 0;
  virtual std::optional<bool> is_maximized() = 0;
  virtual std::optional<bool> is_minimized() = 0;
  virtual std::optional<bool> is_fullscreen() = 0;
  virtual std::optional<PhysicalPosition> outer_position() = 0;
  virtual std::optional<PhysicalSize> inner_size() = 0;
  virtual std::optional<double> scale_factor() = 0;
  // Hands a script to the web view; does not wait for it, ignores its result.
  virtual void eval(const std::string& script) = 0;
  // The handler sees every window event; it cannot stop a close.
  virtual void on_event(std::function<void(WindowEvent, Window&)> handler) = 0;
};

// Values registered once before the loop runs and read-only afterwards, looked up by type.
class StateStore {
 public:
  template <class T>
  void manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    values_[typeid(T)] = std::move(value);
  }
  template <class T>
  T* get() const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(typeid(T));
    return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

// The application handle. It lives until the process ends, so threads may keep a reference.
class App {
 public:
  virtual ~App() = default;
  // Any thread; the window itself may only be used on the main thread.
  virtual std::shared_ptr<Window> window(std::string_view label) = 0;
  // Main thread. Throws shell::Error when the window cannot be made. Created hidden.
  virtual std::shared_ptr<Window> create_window(const WindowConfig& config) = 0;
  // Any thread: runs fn on the main thread.
  virtual void post(std::function<void()> fn) = 0;
  // Any thread: ends the loop and the process with this status. No close request is sent.
  virtual void exit(int code) = 0;
  StateStore& state() { return state_; }

 private:
  StateStore state_;
};

// Commands of the shell itself ("core:family|name"), governed by the access list.
struct AccessEntry {
  std::string command;
  std::vector<std::string> windows;
};

// A packaged file as served: bytes packed into the program, which live as long as it and are
// served in place, or bytes of the response's own (unpacked for it), and the content type.
struct Resource {
  std::string_view packed;
  std::string own;
  std::string type;
  std::string_view bytes() const { return own.empty() ? packed : std::string_view(own); }
};

struct ShellConfig {
  std::string product, version, identifier;
  std::vector<AccessEntry> access;
  // Packaged content by path ("/index.html"), or nothing.
  std::function<std::optional<Resource>(std::string_view path)> asset;
  std::vector<std::string> icons;  // PNG files, the window's default icon list
};

using CommandHandler = std::function<bool(Invocation&, App&)>;  // false = not handled
using SetupHook = std::function<void(App&)>;                    // throws on failure

// Routes one call: "core:" names through the access list to the shell's own commands, every
// other name to the program's handler; anything left is refused with the shell's own text.
void dispatch(Invocation inv, App& app, const ShellConfig& config, const CommandHandler& handler);

// The shell's own error texts. None starts with a page error code such as "url:".
std::string missing_argument_error(std::string_view arg, std::string_view command);
std::string wrong_argument_error(std::string_view arg, std::string_view command, std::string_view want);
std::string missing_state_error(std::string_view arg, std::string_view command);
std::string not_found_error(std::string_view command);
std::string not_allowed_error(std::string_view command, std::string_view window);

// The built shell: run() serves the loop until the process ends and returns the exit status.
class Runtime {
 public:
  virtual ~Runtime() = default;
  virtual App& app() = 0;
  virtual int run() = 0;
};

class Builder {
 public:
  template <class T>
  Builder& manage(std::shared_ptr<T> value) {
    managers_.push_back([value](App& app) { app.state().manage<T>(value); });
    return *this;
  }
  Builder& invoke_handler(CommandHandler h) {
    handler_ = std::move(h);
    return *this;
  }
  Builder& setup(SetupHook h) {
    setup_ = std::move(h);
    return *this;
  }
  // Opens the display and prepares the web context; throws shell::Error.
  std::unique_ptr<Runtime> build(ShellConfig config);

 private:
  std::vector<std::function<void(App&)>> managers_;
  CommandHandler handler_;
  SetupHook setup_;
};

}  // namespace zuvra::shell
