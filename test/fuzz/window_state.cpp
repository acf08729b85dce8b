// The "pencere.txt" reader and the line written back.
#include <cmath>
#include <string>

#include "fuzz.h"
#include "window/window_state.h"

using namespace zuvra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto s = window::parse_window_state(fuzz::text(data, size));
  // Text that gives no state ends the run here.
  if (!s) return 0;
  for (double v : {s->x, s->y, s->width, s->height}) fuzz::check(std::isfinite(v), "only finite numbers are read");
  const std::string line = window::format_window_state(*s);
  const auto again = window::parse_window_state(line);
  // A failed check aborts, so the dereferences of again below need no test of their own.
  fuzz::check(again.has_value(), "a written line reads back");
  fuzz::check(again->maximized == s->maximized, "the flag survives");
  // Lines are compared instead of numbers, since formatting may round a value.
  fuzz::check(window::format_window_state(*again) == line, "writing what was read back changes nothing");
  return 0;
}
