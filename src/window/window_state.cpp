/*
 * Turns the saved line into a window placement on start, and readings of the window into a new
 * line on close. Parsing yields logical pixels, which are tried against the monitors in the order
 * given; without a match the caller falls back to fit_size. On close the previous state is an
 * input too, because a maximized or fullscreen window keeps its old geometry. Nothing here opens a
 * file or holds state between calls, and refusals come back as an empty optional.
 */
#include "window/window_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "context/identity.h"
#include "util/utf8.h"

namespace zuvra::window {
namespace {

// The Unicode White_Space property.
bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::optional<double> parse_number(std::string_view piece) {
  std::string_view digits = piece;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);  // from_chars takes only '-'
  // With one plus already removed, this refuses "++5" and "+-5"; the latter would otherwise read
  // as -5.
  if (digits.empty() || digits.front() == '+' || (digits.front() == '-' && piece.front() == '+')) return std::nullopt;
  double v = 0;
  const char* end = digits.data() + digits.size();
  auto [p, ec] = std::from_chars(digits.data(), end, v, std::chars_format::general);
  if (ec != std::errc() || p != end) return std::nullopt;
  return v;
}

void append_whole(std::string& out, double v) {
  char buf[400];
  // Fixed notation with no decimals rounds half to even and keeps "-0", independent of the locale.
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 0);
  if (ec == std::errc()) out.append(buf, p);
  else out += "0";
}

}  // namespace

std::optional<WindowState> parse_window_state(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t i = 0, start = std::string_view::npos;
  while (i < text.size()) {
    const std::size_t at = i;
    char32_t cp;
    // next() moves i past the character, so its first byte is kept in "at" to end or start a piece
    // there.
    if (!utf8::next(text, i, cp)) return std::nullopt;
    if (is_space(cp)) {
      if (start != std::string_view::npos) pieces.push_back(text.substr(start, at - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = at;
    }
  }
  if (start != std::string_view::npos) pieces.push_back(text.substr(start));
  if (pieces.size() != 5) return std::nullopt;
  double v[5];
  for (int k = 0; k < 5; ++k) {
    auto n = parse_number(pieces[k]);
    // from_chars also accepts "inf" and "nan", so they are refused here.
    if (!n || !std::isfinite(*n)) return std::nullopt;
    v[k] = *n;
  }
  return WindowState{v[0], v[1], v[2], v[3], v[4] == 1.0};
}

std::string format_window_state(const WindowState& s) {
  std::string out;
  for (double v : {s.x, s.y, s.width, s.height}) {
    append_whole(out, v);
    out += ' ';
  }
  out += s.maximized ? "1\n" : "0\n";
  return out;
}

LogicalRect logical(const shell::Monitor& m) {
  const double f = m.scale > 0 ? m.scale : 1;
  return {m.x / f, m.y / f, m.width / f, m.height / f};
}

std::optional<Placement> restore_placement(const WindowState& s, const std::vector<shell::Monitor>& monitors) {
  if (s.width < 100 || s.height < 100) return std::nullopt;
  for (const auto& mon : monitors) {
    const LogicalRect m = logical(mon);
    const double right = m.x + m.width, bottom = m.y + m.height;
    const double across = std::min(s.x + s.width, right) - std::max(s.x, m.x);
    const double title = std::min(s.y + 40, bottom) - std::max(s.y, m.y);
    // At least 120 across and 24 of the top 40 must be on the monitor: with its top at 0, a saved
    // y of -16 passes and -20 does not.
    if (across < 120 || title < 24) continue;
    Placement p;
    p.width = std::min(m.width, std::max(s.width, 360.0));
    p.height = std::min(m.height, std::max(s.height, 560.0));
    // The left and top edges win. On a monitor 1920 wide at 0, a 460 wide window saved at x 1700
    // moves to 1460.
    p.x = std::max(m.x, std::min(s.x, right - p.width));
    p.y = std::max(m.y, std::min(s.y, bottom - p.height));
    p.maximize = s.maximized;
    return p;
  }
  return std::nullopt;
}

Size fit_size(const shell::Monitor& monitor) {
  // A logical height of 1080 gives 972, capped to 860, and a width of 481.6; the 560 floor holds
  // even on a shorter monitor.
  const double h = std::max(std::min(logical(monitor).height * 0.9, 860.0), 560.0);
  return {std::max(0.56 * h, 380.0), h};
}

std::optional<WindowState> state_to_save(const CloseReading& now, const std::optional<WindowState>& old) {
  if (now.maximized || now.fullscreen) {
    // The current size would be the enlarged one, so only the flag changes; without an old state
    // there is no normal geometry to keep.
    if (!old) return std::nullopt;
    WindowState s = *old;
    s.maximized = now.maximized;
    return s;
  }
  if (!now.position || !now.size || !now.scale) return std::nullopt;
  if (now.minimized.value_or(false)) return std::nullopt;
  const double f = *now.scale > 0 ? *now.scale : 1;
  return WindowState{now.position->x / f, now.position->y / f, now.size->width / f, now.size->height / f, false};
}

std::optional<std::filesystem::path> window_state_path(const std::optional<std::filesystem::path>& config_home) {
  if (!config_home || config_home->empty()) return std::nullopt;
  return *config_home / std::string(context::identifier()) / "pencere.txt";
}

}  // namespace zuvra::window
