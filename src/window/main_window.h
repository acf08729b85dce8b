// The setup hook: window "main", its geometry on start and on close, the show fallback.
#pragma once
#include "platform/platform.h"
#include "shell/shell.h"
#include "window/window_state.h"

namespace zuvra::window {

inline constexpr double kInnerWidth = 460, kInnerHeight = 820;
inline constexpr double kMinWidth = 360, kMinHeight = 560;

// Throws shell::Error when window "main" cannot be created; every later failure is ignored.
void setup_main_window(shell::App& app, bool smoke, platform::Services& services);

// Start geometry: the saved one where it fits a monitor, else sized to the monitor and centred.
void restore_or_fit(shell::Window& w, platform::Services& services);
void fit_to_monitor(shell::Window& w);

// The close-request handler's work.
void save_window_state(shell::Window& w, platform::Services& services);

std::optional<WindowState> read_window_state(platform::Services& services);

}  // namespace zuvra::window
