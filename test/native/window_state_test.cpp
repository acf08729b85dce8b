/*
 * Table-driven checks of the functions that carry a window's geometry through one line of text
 * holding x, y, width, height and a maximized flag. On close, state_to_save builds a state from
 * the readings, format_window_state turns it into the line, and window_state_path names the file
 * for it. On the way back, parse_window_state reads the line and restore_placement fits the result
 * to the monitors, while fit_size works out a size from a monitor alone. Refusals come back as an
 * empty optional. The locale test alone changes process-wide state, and puts it back at its end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "window/window_state.h"

namespace {
using namespace zuvra::window;
using zuvra::shell::Monitor;

// The fifth number may be any finite decimal, but the flag is true just when its value equals 1:
// "1.0" and "1e0" set it, while 2 and 0.5 parse and leave it false.
TEST(WindowStateParse, ReadsFiveDecimalNumbersSeparatedByAnyUnicodeSpace) {
  struct Case {
    const char* text;
    WindowState want;
  } cases[] = {
      {"-8 23 460 820 0\n", {-8, 23, 460, 820, false}},
      {"10 10 500 800 1", {10, 10, 500, 800, true}},
      {"\t 1\n2\r\n3\f4\v5 ", {1, 2, 3, 4, false}},
      {"1e2 +5 .5 7. 1.0", {100, 5, 0.5, 7, true}},  // 1.0 is 1: maximized
      {"1E2 -0 1e+2 100e-0 1e0", {100, -0.0, 100, 100, true}},
      {"1\u00a02\u20033\u30004\u20285", {1, 2, 3, 4, false}},  // no-break, em, ideographic, line separator
      {"1\u00852\u16803\u202f4\u205f0", {1, 2, 3, 4, false}},
      {"0 0 500 800 2", {0, 0, 500, 800, false}},
      {"0 0 500 800 0.5", {0, 0, 500, 800, false}},
      {"1.5e3 -2.25 99 99 0", {1500, -2.25, 99, 99, false}},  // small sizes are the restorer's business
  };
  for (const auto& c : cases) {
    auto got = parse_window_state(c.text);
    // ASSERT rather than EXPECT, because the next check dereferences the optional.
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(*got, c.want) << c.text;
  }
}

// One bad field refuses the whole line; no partial state is returned. The overlong bytes c0 a0
// would decode to a no-break space in a lenient decoder and pass as trailing white space, so the
// UTF-8 check has to be strict.
TEST(WindowStateParse, RefusesAnythingElse) {
  const char* cases[] = {
      "",
      "1 2 3 4",
      "1 2 3 4 0 0",
      "1,2 3 4 5 0",            // comma between numbers
      "1 2 460,5 820 0",        // decimal comma (a Turkish locale's output)
      "inf 2 3 4 0", "1 2 nan 4 0", "1 2 3 infinity 0", "1 2 3 4 -inf",
      "1e400 2 3 4 0",          // out of range
      "0x10 2 3 4 0", "0x1p3 2 3 4 0",  // no hexadecimal forms
      "++1 2 3 4 0", "+-1 2 3 4 0", "- 1 2 3 4 0", "1- 2 3 4 0",
      "1 2 3 4 0 x",
      "1\u200b2 3 4 0 5",       // zero-width space is not white space
      "1 2 3 4 \xff",           // not UTF-8
      "1 2 3 4 0\xc0\xa0",      // overlong form of a space
      "1 2 3 4 0\xed\xa0\x80",  // encoded surrogate
  };
  // The quotes keep the empty string visible in a failure message.
  for (const char* c : cases) EXPECT_FALSE(parse_window_state(c)) << '"' << c << '"';
}

TEST(WindowStateParse, IgnoresTheProcessLocale) {
  // GTK sets the locale from the environment; a decimal-comma locale must change nothing.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because later setlocale calls may overwrite the string that the returned pointer refers
  // to.
  const std::string saved = old ? old : "C";
  // The build generates tr_TR.UTF-8 under $LOCPATH; without it only the C locales are tried.
  if (std::getenv("LOCPATH")) {
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, "tr_TR.UTF-8")) << "the test locale is missing";
    char buf[16];
    // Proves that the comma locale is really in force; otherwise the checks below could pass
    // without testing anything.
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    ASSERT_STREQ(buf, "1,5") << "a decimal-comma locale";
  }
  for (const char* loc : {"tr_TR.UTF-8", "C.UTF-8"}) {
    if (!std::setlocale(LC_NUMERIC, loc)) continue;
    EXPECT_EQ(parse_window_state("1.5 2 3 4 1")->x, 1.5) << loc;
    EXPECT_FALSE(parse_window_state("1,5 2 3 4 1")) << loc;
    EXPECT_EQ(format_window_state({1.5, -2.5, 920.8, 820, false}), "2 -2 921 820 0\n") << loc;
  }
  // The locale belongs to the whole process, so tests that run later would inherit the last one
  // set.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 123456789.5 gives 123456790. A
// negative value that rounds to zero keeps its sign, and large values are written without an
// exponent.
TEST(WindowStateFormat, RoundsHalfToEvenAndKeepsMinusZero) {
  struct Case {
    WindowState s;
    const char* want;
  } cases[] = {
      {{-8, 23, 460, 820, false}, "-8 23 460 820 0\n"},
      {{2.5, 3.5, 0.5, 1.5, true}, "2 4 0 2 1\n"},
      {{-0.4, -0.5, -2.5, -3.5, false}, "-0 -0 -2 -4 0\n"},
      {{-0.0, 0.0, 460.49, 819.51, false}, "-0 0 460 820 0\n"},
      {{-8, 24, 920.8, 820, false}, "-8 24 921 820 0\n"},
      {{1e7, 123456789.5, 3, 4, false}, "10000000 123456790 3 4 0\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_window_state(c.s), c.want);
}

// Holds for whole numbers only, since formatting rounds: a width of 920.8 would read back as 921.
TEST(WindowStateFormat, WrittenLineReadsBack) {
  const WindowState s{-8, 24, 921, 820, true};
  EXPECT_EQ(parse_window_state(format_window_state(s)), s);
}

// Takes physical pixels; the functions under test divide position and size by the scale.
Monitor mon(int x, int y, int w, int h, double scale = 1) { return Monitor{x, y, w, h, scale}; }

// A monitor holds the window if at least 120 units of its width and 24 of its title strip overlap
// it. The strip is 40 high: at y = -16 exactly 24 remain. Saved sizes under 100 are refused,
// others are brought between 360 × 560 and the monitor's size, then the position is clamped: x =
// 1800 overlaps by 120 and moves to 1920 - 460 = 1460.
TEST(WindowStateRestore, PlacesTheSavedGeometryOnTheFirstMonitorThatHoldsIt) {
  const std::vector<Monitor> hd{mon(0, 0, 1920, 1080)};
  // Two monitors: a 1920×1080 at scale 1 and, to its right, a 2880×1620 panel at scale 1.5,
  // whose logical rectangle is its physical one divided by 1.5: 1280, 0, 1920 × 1080.
  const std::vector<Monitor> two{mon(0, 0, 1920, 1080), mon(1920, 0, 2880, 1620, 1.5)};
  // A 4K monitor at 1.25: logical 3072 × 1728.
  const std::vector<Monitor> frac{mon(0, 0, 3840, 2160, 1.25)};
  struct Case {
    const char* what;
    WindowState saved;
    std::vector<Monitor> monitors;
    // Placement lists width and height before x and y, the reverse of WindowState.
    std::optional<Placement> want;
  } cases[] = {
      {"example line: x clamped to the left edge", {-8, 23, 460, 820, false}, hd, Placement{460, 820, 0, 23, false}},
      {"larger than the monitor", {0, 0, 2000, 1500, false}, {mon(0, 0, 1280, 720)}, Placement{1280, 720, 0, 0, false}},
      {"below the minimum size", {100, 100, 300, 500, false}, hd, Placement{360, 560, 100, 100, false}},
      {"maximized flag", {10, 10, 500, 800, true}, hd, Placement{500, 800, 10, 10, true}},
      {"width under 100", {10, 10, 99, 800, false}, hd, std::nullopt},
      {"height under 100", {10, 10, 500, 99.9, false}, hd, std::nullopt},
      {"on a monitor no longer there", {2500, 100, 460, 820, false}, hd, std::nullopt},
      {"no monitors", {10, 10, 460, 820, false}, {}, std::nullopt},
      {"overlap of exactly 120", {1800, 100, 460, 820, false}, hd, Placement{460, 820, 1460, 100, false}},
      {"overlap just under 120", {1800.5, 100, 460, 820, false}, hd, std::nullopt},
      {"title strip overlap of 24", {100, 1056, 460, 820, false}, hd, Placement{460, 820, 100, 260, false}},
      {"title strip overlap under 24", {100, 1057, 460, 820, false}, hd, std::nullopt},
      {"title strip above the top", {100, -16, 460, 820, false}, hd, Placement{460, 820, 100, 0, false}},
      {"title strip too far above", {100, -16.5, 460, 820, false}, hd, std::nullopt},
      {"first monitor listed wins", {1500, 100, 460, 820, false}, two, Placement{460, 820, 1460, 100, false}},
      {"second monitor, clamped to its right edge", {3000, 100, 460, 820, false}, two,
       Placement{460, 820, 2740, 100, false}},
      {"fractional scale", {2800, 1000, 460, 820, false}, frac, Placement{460, 820, 2612, 908, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(restore_placement(c.saved, c.monitors), c.want) << c.what;
}

// Height is 0.9 of the logical height, held between 560 and 860; width is 0.56 of that limited
// height, but at least 380. For 1080: 972 is capped at 860, and 860 × 0.56 = 481.6.
TEST(WindowStateFit, NinetyPercentOfTheMonitorHeightWithinLimits) {
  struct Case {
    Monitor m;
    Size want;
  } cases[] = {
      {mon(0, 0, 1920, 1080), {481.6, 860}},
      {mon(0, 0, 1920, 1080, 1.5), {380, 648}},  // 720 logical: 0.56 × 648 = 362.88 is raised to 380
      {mon(0, 0, 1024, 600), {380, 560}},         // 540 is raised to 560
      {mon(0, 0, 3840, 2160, 2), {481.6, 860}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Size s = fit_size(cases[i].m);
    EXPECT_NEAR(s.width, cases[i].want.width, 1e-9) << i;
    EXPECT_NEAR(s.height, cases[i].want.height, 1e-9) << i;
  }
  // 1440 at 1.25 is 1152 logical: 90 % is 1036.8, capped at 860.
  EXPECT_NEAR(fit_size(mon(0, 0, 2560, 1440, 1.25)).height, 860, 1e-9);
  // 1000 at 1.25 is 800 logical: 720 × 0.56 = 403.2.
  const Size s = fit_size(mon(0, 0, 1600, 1000, 1.25));
  EXPECT_NEAR(s.height, 720, 1e-9);
  EXPECT_NEAR(s.width, 403.2, 1e-9);
}

// Readings are physical and divided by the scale: -10 / 1.25 = -8 and 1151 / 1.25 = 920.8. The
// state keeps the fraction; rounding happens only in formatting.
TEST(WindowStateSave, WhatACloseRequestWrites) {
  using zuvra::shell::PhysicalPosition;
  using zuvra::shell::PhysicalSize;
  const WindowState old{10, 10, 500, 800, false};
  CloseReading normal;
  normal.position = PhysicalPosition{-10, 30};
  normal.size = PhysicalSize{1151, 1025};
  normal.scale = 1.25;
  normal.minimized = false;

  auto s = state_to_save(normal, old);
  ASSERT_TRUE(s);
  EXPECT_EQ(*s, (WindowState{-8, 24, 920.8, 820, false}));
  EXPECT_EQ(format_window_state(*s), "-8 24 921 820 0\n");

  // Position, size and scale stay unset here, so the geometry has to come from the old state, with
  // just the flag changed.
  CloseReading maxed;
  maxed.maximized = true;
  EXPECT_EQ(state_to_save(maxed, old), (WindowState{10, 10, 500, 800, true}));
  EXPECT_FALSE(state_to_save(maxed, std::nullopt)) << "maximized on a first start writes nothing";

  CloseReading full;
  full.fullscreen = true;
  EXPECT_EQ(state_to_save(full, old), (WindowState{10, 10, 500, 800, false})) << "full screen keeps the flag 0";
  EXPECT_FALSE(state_to_save(full, std::nullopt));

  CloseReading minimized = normal;
  minimized.minimized = true;
  // Nothing is written even though an old state is at hand.
  EXPECT_FALSE(state_to_save(minimized, old));
  CloseReading unknown_min = normal;
  unknown_min.minimized = std::nullopt;  // a failed read counts as not minimized
  EXPECT_TRUE(state_to_save(unknown_min, old));

  // Removes one reading at a time: a normal window needs all three, and the old state does not
  // fill the gap.
  for (int k = 0; k < 3; ++k) {
    CloseReading broken = normal;
    if (k == 0) broken.position.reset();
    if (k == 1) broken.size.reset();
    if (k == 2) broken.scale.reset();
    EXPECT_FALSE(state_to_save(broken, old)) << k;
  }
}

// An absent and an empty config folder both give no path; joining onto an empty one would make a
// path relative to the working directory.
TEST(WindowStatePath, UnderTheConfigFolderForTheIdentifier) {
  EXPECT_EQ(window_state_path(std::filesystem::path("/home/a/.config")),
            std::filesystem::path("/home/a/.config/com.zuvra.game.desktop/pencere.txt"));
  EXPECT_FALSE(window_state_path(std::nullopt));
  EXPECT_FALSE(window_state_path(std::filesystem::path()));
}

}  // namespace
