// The remembered geometry of window "main" and its one-line file "pencere.txt".
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace zuvra::window {

// Logical pixels (physical divided by the monitor's scale).
struct WindowState {
  double x = 0, y = 0, width = 0, height = 0;
  bool maximized = false;
  bool operator==(const WindowState&) const = default;
};

// "pencere.txt" is one short line; a longer file is damaged (or not ours) and is not read at all.
// The longest line this program writes is about 1,250 bytes (four numbers of up to 309 digits).
inline constexpr std::size_t kMaxWindowStateFile = 4096;

// Five numbers separated by any Unicode white space; decimal only (signs, fractions and
// exponents allowed, hexadecimal and infinities not), whatever the process locale says.
std::optional<WindowState> parse_window_state(std::string_view text);
// "x y width height flag\n", whole numbers rounded half to even, "-0" kept.
std::string format_window_state(const WindowState& s);

struct LogicalRect {
  double x = 0, y = 0, width = 0, height = 0;
};
LogicalRect logical(const shell::Monitor& m);

struct Placement {
  double width = 0, height = 0, x = 0, y = 0;
  bool maximize = false;
  bool operator==(const Placement&) const = default;
};
// Where a saved geometry goes on these monitors; nothing means "fit instead".
std::optional<Placement> restore_placement(const WindowState& saved, const std::vector<shell::Monitor>& monitors);

struct Size {
  double width = 0, height = 0;
  bool operator==(const Size&) const = default;
};
// The first-start inner size on the monitor that holds the window.
Size fit_size(const shell::Monitor& monitor);

// What a close request writes, from what could be read of the window; nothing = write nothing.
struct CloseReading {
  bool maximized = false, fullscreen = false;
  std::optional<bool> minimized;
  std::optional<shell::PhysicalPosition> position;
  std::optional<shell::PhysicalSize> size;
  std::optional<double> scale;
};
std::optional<WindowState> state_to_save(const CloseReading& now, const std::optional<WindowState>& old);

std::optional<std::filesystem::path> window_state_path(const std::optional<std::filesystem::path>& config_home);

}  // namespace zuvra::window
