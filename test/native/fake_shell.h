// A shell without windows: records what the program asks of it.
#pragma once
#include <sys/resource.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/shell.h"

namespace fake {
namespace fs = std::filesystem;
using namespace zuvra;

// Methods that change the window add a line to calls and report success. Methods that read it
// return the fields below, which a test may overwrite at will; nullopt there plays a failed read.
// Not every change is reflected: maximize() leaves a note but does not alter maximized.
struct Window : shell::Window {
  std::string name = "main";
  std::vector<std::string> calls;
  std::vector<shell::Monitor> monitor_list{{0, 0, 1920, 1080, 1}};
  std::optional<shell::Monitor> current = shell::Monitor{0, 0, 1920, 1080, 1};
  bool monitors_fail = false;
  std::optional<bool> maximized = false, minimized = false, fullscreen = false;
  std::optional<shell::PhysicalPosition> position = shell::PhysicalPosition{100, 50};
  std::optional<shell::PhysicalSize> size = shell::PhysicalSize{460, 820};
  std::optional<double> scale = 1.0;
  std::vector<std::string> scripts;
  // Kept by on_event so that a test can fire window events itself.
  std::function<void(shell::WindowEvent, shell::Window&)> handler;
  bool visible = false, focused = false;

  // Builds one line from the name and its numbers in argument order, so set_inner_size(460, 820)
  // is recorded as "size 460 820".
  template <class... A>
  bool note(const std::string& what, A... a) {
    std::string s = what;
    ((s += " " + num(a)), ...);
    calls.push_back(s);
    return true;
  }
  // %g drops trailing zeros, so 1.0 reads "1" and 0.5 stays "0.5". It keeps six significant
  // digits, which larger expected values have to allow for.
  static std::string num(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
  }

  std::string label() const override { return name; }
  // Only the call is noted, not the title text.
  bool set_title(const std::string&) override { return note("title"); }
  bool set_inner_size(double w, double h) override { return note("size", w, h); }
  bool set_min_inner_size(double w, double h) override { return note("min", w, h); }
  bool set_outer_position(double x, double y) override { return note("move", x, y); }
  bool maximize() override { return note("maximize"); }
  bool center() override { return note("center"); }
  bool unminimize() override {
    minimized = false;
    return note("unminimize");
  }
  bool show() override {
    visible = true;
    return note("show");
  }
  bool set_focus() override {
    focused = true;
    return note("focus");
  }
  // Stored as well as noted, so that a later is_fullscreen sees the change.
  bool set_fullscreen(bool on) override {
    fullscreen = on;
    return note("fullscreen", on ? 1 : 0);
  }
  std::optional<std::vector<shell::Monitor>> monitors() override {
    if (monitors_fail) return std::nullopt;
    return monitor_list;
  }
  std::optional<shell::Monitor> current_monitor() override { return current; }
  std::optional<bool> is_maximized() override { return maximized; }
  std::optional<bool> is_minimized() override { return minimized; }
  std::optional<bool> is_fullscreen() override { return fullscreen; }
  std::optional<shell::PhysicalPosition> outer_position() override { return position; }
  std::optional<shell::PhysicalSize> inner_size() override { return size; }
  std::optional<double> scale_factor() override { return scale; }
  // The script is kept, not run, and does not appear in calls.
  void eval(const std::string& s) override { scripts.push_back(s); }
  void on_event(std::function<void(shell::WindowEvent, shell::Window&)> h) override {
    note("on_event");
    handler = std::move(h);
  }
};

// Nothing happens by itself here: posted functions wait until run_posted, and exit only records
// its code, so the test process lives on.
struct App : shell::App {
  // Lookup goes by this map alone, so erasing an entry makes the window gone for the program even
  // while a test still holds it.
  std::map<std::string, std::shared_ptr<Window>> windows;
  std::shared_ptr<Window> next = std::make_shared<Window>();  // what create_window hands out
  std::vector<shell::WindowConfig> created;
  bool create_fails = false;
  std::deque<std::function<void()>> posted;  // behind posted_lock: threads post too
  std::mutex posted_lock;
  std::vector<int> exits;

  std::shared_ptr<shell::Window> window(std::string_view label) override {
    auto it = windows.find(std::string(label));
    return it == windows.end() ? nullptr : it->second;
  }
  // Throws before anything is recorded when create_fails is set. Each call hands out the object in
  // next under the new label, so a test that wants two separate windows has to replace next in
  // between.
  std::shared_ptr<shell::Window> create_window(const shell::WindowConfig& c) override {
    if (create_fails) throw shell::Error("no window today");
    created.push_back(c);
    next->name = c.label;
    windows[c.label] = next;
    return next;
  }
  void post(std::function<void()> fn) override {
    std::lock_guard lock(posted_lock);
    posted.push_back(std::move(fn));
  }
  void exit(int code) override { exits.push_back(code); }
  // Runs posted functions in order until the queue is empty, including those posted meanwhile.
  void run_posted() {
    for (;;) {
      std::function<void()> f;
      {
        // The lock covers only the removal from the queue. Calling f while holding it would block
        // as soon as f posts something, because std::mutex cannot be locked twice by one thread.
        std::lock_guard lock(posted_lock);
        if (posted.empty()) return;
        f = std::move(posted.front());
        posted.pop_front();
      }
      f();
    }
  }
  // Registers the window directly, without create_window, so created stays empty. An earlier
  // "main" is replaced.
  std::shared_ptr<Window> add_main() {
    auto w = std::make_shared<Window>();
    windows["main"] = w;
    return w;
  }
};

// An address is recorded even when fail is set. With fail at nullopt, opening counts as a success.
struct Opener : platform::Opener {
  std::vector<std::string> opened;
  std::vector<fs::path> revealed;
  std::optional<std::string> fail;
  std::optional<std::string> open_url(const std::string& url) override {
    opened.push_back(url);
    return fail;
  }
  void reveal(const fs::path& file) override { revealed.push_back(file); }
};

// All three start unset, which stands for a system that names no such folder.
struct Folders : platform::Folders {
  std::optional<fs::path> pics, downs, config;
  std::optional<fs::path> pictures() override { return pics; }
  std::optional<fs::path> downloads() override { return downs; }
  std::optional<fs::path> config_home() override { return config; }
};

// A fresh temporary folder, removed at the end of the test.
struct TempDir {
  fs::path path;
  TempDir() {
    std::random_device rd;
    // Two random numbers in the name keep tests that run at the same time out of each other's
    // folder.
    path = fs::temp_directory_path() / ("zuvra-native-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~TempDir() {
    // With an error_code a failed removal is ignored. An exception leaving a destructor would end
    // the whole test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// A file size limit stands in for a full disk: writes past it fail (EFBIG, not a signal).
struct FileSizeLimit {
  rlimit before{};
  void (*handler)(int) = nullptr;
  // Lowers only the soft limit and keeps the hard one, so that the old value can be set again
  // without privileges. SIGXFSZ is ignored because its default action kills the process before
  // write can return an error. The limit applies to the whole process while this object lives.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before);
    const rlimit l{bytes, before.rlim_max};
    setrlimit(RLIMIT_FSIZE, &l);
    handler = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    // The limit goes first, so no write can still exceed it once the signal has its old handler
    // back.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
  }
  // A copy would restore the limit a second time, and possibly too early.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};

// A timer the program asked for. It never fires by itself: the test checks the delay and calls fn
// when it wants to.
struct Delayed {
  std::chrono::milliseconds delay;
  std::function<void()> fn;
};

// Bundles the fakes with the Services object that hands them to the program. The lambdas hold
// this, so an Env must stay where it was built and outlive each use of services.
struct Env {
  std::shared_ptr<Opener> opener = std::make_shared<Opener>();
  std::shared_ptr<Folders> folders = std::make_shared<Folders>();
  std::map<std::string, std::string> vars;
  std::int64_t now = 1700000000;
  std::vector<Delayed> delayed;
  std::shared_ptr<platform::Services> services = std::make_shared<platform::Services>();

  Env() {
    services->opener = opener;
    services->folders = folders;
    // Reads now on each call, so a test can move the clock at any time.
    services->unix_seconds = [this] { return now; };
    services->env = [this](const char* n) -> std::optional<std::string> {
      auto it = vars.find(n);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
    services->after = [this](std::chrono::milliseconds d, std::function<void()> f) { delayed.push_back({d, std::move(f)}); };
  }
};

// A file that is missing or cannot be opened reads as an empty string. Binary mode leaves line
// ends as they are.
inline std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// Creates the parent folders and replaces old contents. The unnamed stream is closed at the end of
// the statement, so the bytes are written out when the function returns.
inline void write(const fs::path& p, const std::string& s) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << s;
}

}  // namespace fake
