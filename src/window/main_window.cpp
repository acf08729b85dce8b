#include "window/main_window.h"

#include <system_error>

#include "commands/commands.h"
#include "context/identity.h"
#include "platform/files.h"
#include "startup/smoke.h"
#include "util/lang.h"
#include "window/crash_page.h"

namespace zuvra::window {
namespace fs = std::filesystem;

std::optional<WindowState> read_window_state(platform::Services& services) {
  auto path = window_state_path(services.folders->config_home());
  if (!path) return std::nullopt;
  // Any failure to read (a folder in its place, no access, too long) means no usable geometry.
  auto text = platform::read_small_file(*path, kMaxWindowStateFile);
  if (!text) return std::nullopt;
  return parse_window_state(*text);
}

void fit_to_monitor(shell::Window& w) {
  if (auto m = w.current_monitor()) {
    const Size s = fit_size(*m);
    w.set_inner_size(s.width, s.height);
  }
  w.center();
}

void restore_or_fit(shell::Window& w, platform::Services& services) {
  if (auto saved = read_window_state(services)) {
    auto placement = restore_placement(*saved, w.monitors().value_or(std::vector<shell::Monitor>{}));
    if (placement) {
      w.set_inner_size(placement->width, placement->height);
      w.set_outer_position(placement->x, placement->y);
      if (placement->maximize) w.maximize();
      return;
    }
  }
  fit_to_monitor(w);
}

void save_window_state(shell::Window& w, platform::Services& services) {
  auto path = window_state_path(services.folders->config_home());
  if (!path) return;
  CloseReading now;
  now.maximized = w.is_maximized().value_or(false);
  now.fullscreen = w.is_fullscreen().value_or(false);
  if (!now.maximized && !now.fullscreen) {
    now.position = w.outer_position();
    now.size = w.inner_size();
    now.scale = w.scale_factor();
    now.minimized = w.is_minimized();
  }
  auto s = state_to_save(now, read_window_state(services));
  if (!s) return;
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  // Beside it and renamed over it: a full disk keeps the old line, and a FIFO or a link in the
  // file's place is left alone instead of holding the close or leading the write elsewhere.
  platform::replace_file(path->parent_path(), path->filename().string(), format_window_state(*s));
}

void setup_main_window(shell::App& app, bool smoke, platform::Services& services) {
  shell::WindowConfig config;
  config.label = "main";
  config.url = std::string(shell::kPageUrl);
  config.title = std::string(context::title());
  config.width = kInnerWidth;
  config.height = kInnerHeight;
  config.min_width = kMinWidth;
  config.min_height = kMinHeight;
  config.resizable = true;
  std::shared_ptr<platform::Opener> opener = services.opener;
  config.navigation = [opener](const std::string& uri) { return commands::allow_navigation(uri, *opener); };
  config.crash_page = [&services](const std::string& page_lang) {
    return crash_page(lang::page_or_system(page_lang, services.env));
  };
  auto w = app.create_window(config);  // throws: the hook's only failure

  if (smoke) fit_to_monitor(*w);
  else restore_or_fit(*w, services);

  if (!smoke)
    w->on_event([&services](shell::WindowEvent e, shell::Window& win) {
      if (e == shell::WindowEvent::CloseRequested) save_window_state(win, services);
    });

  // Shown after 4 s whatever the page does; the thread holds only the application handle.
  services.after(std::chrono::seconds(4), [&app] {
    app.post([&app] {
      if (auto main = commands::main_window(app)) main->show();
    });
  });
  if (smoke) smoke::start_watchdog(app, services);
}

}  // namespace zuvra::window
