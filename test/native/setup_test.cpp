/*
 * Checks how the main window is created, sized, shown and saved, and how smoke mode changes that.
 * The fakes record window calls in order, collect delayed functions without waiting and queue work
 * posted to the main thread, so a test runs each stage by hand. Geometry makes a round trip
 * through one text line: setup reads it, and the handler registered as "on_event" writes it when a
 * close is requested. Several tests put something other than a regular file in its place and check
 * that starting and closing still finish.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

#include "fake_shell.h"
#include "startup/smoke.h"
#include "window/main_window.h"

namespace {
using namespace zuvra;
using std::chrono::milliseconds;

// Members are built in the order declared, so tmp has to stay above state_file, whose initial
// value uses it. SetUp points the config folder at tmp, which keeps the tests away from the user's
// real settings.
struct Setup : ::testing::Test {
  fake::Env env;
  fake::App app;
  fake::TempDir tmp;
  std::filesystem::path state_file = tmp.path / "config" / "com.zuvra.game.desktop" / "pencere.txt";
  void SetUp() override { env.folders->config = tmp.path / "config"; }
  // This is the window the next creation hands out, so a test can change its monitor before setup
  // and inspect the same object afterwards.
  fake::Window& win() { return *app.next; }
};

TEST_F(Setup, CreatesMainHiddenWithThePageAndItsSizes) {
  window::setup_main_window(app, false, *env.services);
  ASSERT_EQ(app.created.size(), 1u);
  const auto& c = app.created[0];
  EXPECT_EQ(c.label, "main");
  EXPECT_EQ(c.url, "zuvra://app/index.html");
  EXPECT_EQ(c.title, "ZÜVRA");
  EXPECT_EQ(std::make_pair(c.width, c.height), std::make_pair(460.0, 820.0));
  EXPECT_EQ(std::make_pair(c.min_width, c.min_height), std::make_pair(360.0, 560.0));
  EXPECT_TRUE(c.resizable);
  ASSERT_TRUE(c.navigation);
  EXPECT_TRUE(c.navigation("zuvra://app/index.html"));
  EXPECT_FALSE(c.navigation("https://example.test/"));
  EXPECT_EQ(env.opener->opened, std::vector<std::string>{"https://example.test/"});
  EXPECT_FALSE(win().visible) << "shown by desk_ready or the fallback, not by the hook";
}

TEST_F(Setup, FirstStartIsFittedAndCentredAndTheFallbackShowsAfterFourSeconds) {
  window::setup_main_window(app, false, *env.services);
  EXPECT_EQ(win().calls, (std::vector<std::string>{"size 481.6 860", "center", "on_event"}));
  ASSERT_EQ(env.delayed.size(), 1u) << "no watchdog outside smoke mode";
  EXPECT_EQ(env.delayed[0].delay, milliseconds(4000));
  // Running the delayed function only posts a task, so the window stays hidden until run_posted.
  // The second run, with the window list cleared, covers a window closed before the four seconds
  // are over: the posted task has to look the window up again.
  env.delayed[0].fn();
  EXPECT_FALSE(win().visible) << "the thread only asks; the main thread shows";
  app.run_posted();
  EXPECT_TRUE(win().visible);
  EXPECT_FALSE(win().focused);
  app.windows.clear();
  env.delayed[0].fn();
  app.run_posted();  // the window is gone: nothing happens
}

TEST_F(Setup, NoMonitorKeepsTheCreatedSizeButStillCentres) {
  win().current.reset();
  window::setup_main_window(app, false, *env.services);
  EXPECT_EQ(win().calls, (std::vector<std::string>{"center", "on_event"}));
}

TEST_F(Setup, RestoresTheSavedGeometryWithoutCentring) {
  // The line holds x, y, width, height and the maximized flag. Size and position are applied
  // before maximizing, and the event handler comes last, after the restoring calls.
  fake::write(state_file, "10 10 500 800 1\n");
  window::setup_main_window(app, false, *env.services);
  EXPECT_EQ(win().calls, (std::vector<std::string>{"size 500 800", "move 10 10", "maximize", "on_event"}));
}

TEST_F(Setup, UnusableFilesAreFittedInstead) {
  // In turn: a width of 99, only four fields, an x of 3000, a comma between numbers, and a byte
  // that is not UTF-8. One bad field rejects the whole line; the good ones are not used on their
  // own.
  for (const char* text : {"10 10 99 800 0", "1 2 3 4", "3000 10 500 800 0", "1,2 3 4 5", "\xff"}) {
    fake::App fresh;
    fake::write(state_file, text);
    window::setup_main_window(fresh, false, *env.services);
    EXPECT_EQ(fresh.next->calls.at(0), "size 481.6 860") << text;
    EXPECT_EQ(fresh.next->calls.at(1), "center") << text;
  }
  fake::App failing;
  failing.next->monitors_fail = true;  // counts as no monitor
  fake::write(state_file, "10 10 500 800 0");
  window::setup_main_window(failing, false, *env.services);
  EXPECT_EQ(failing.next->calls.at(1), "center");
}

TEST_F(Setup, AGeometryFileThatCannotBeReadIsFittedAndCloseStaysSilent) {
  const std::string line = "10 10 500 800 0";
  const auto restored = [&] {
    fake::App fresh;
    window::setup_main_window(fresh, false, *env.services);
    return fresh.next->calls.at(0) == "size 500 800";
  };
  // The line is 15 characters, so padding with the cap minus 15 spaces gives a file of exactly the
  // cap. The spaces also show that trailing blanks do not spoil the parsing.
  fake::write(state_file, line + std::string(window::kMaxWindowStateFile - line.size(), ' '));
  EXPECT_TRUE(restored()) << "a file of exactly the cap is read";
  fake::write(state_file, line + std::string(window::kMaxWindowStateFile - line.size() + 1, ' '));
  EXPECT_FALSE(restored()) << "one byte over is not";
  fake::write(state_file, line + std::string(50'000'000, ' '));
  EXPECT_FALSE(restored()) << "50 MB is not read at all";

  std::filesystem::remove(state_file);
  ASSERT_EQ(mkfifo(state_file.c_str(), 0600), 0);
  EXPECT_FALSE(restored()) << "a FIFO neither hangs the start nor counts";
  std::filesystem::remove(state_file);

  // The folder is not empty, so the check after the close can show that the failed save left its
  // contents in place.
  std::filesystem::create_directories(state_file / "inside");  // a folder where the file belongs
  window::setup_main_window(app, false, *env.services);
  EXPECT_EQ(win().calls.at(0), "size 481.6 860");
  EXPECT_EQ(win().calls.at(1), "center");
  win().handler(shell::WindowEvent::CloseRequested, win());  // the write fails without a word
  EXPECT_TRUE(std::filesystem::is_directory(state_file / "inside"));
}

TEST_F(Setup, SmokeModeIgnoresTheFileSavesNothingAndStartsTheWatchdog) {
  fake::write(state_file, "10 10 500 800 1\n");
  window::setup_main_window(app, true, *env.services);
  EXPECT_EQ(win().calls, (std::vector<std::string>{"size 481.6 860", "center"})) << "no close-time saver";
  // The first entry is the fallback that shows the window and the second is the watchdog; outside
  // smoke mode only the first is queued.
  ASSERT_EQ(env.delayed.size(), 2u);
  EXPECT_EQ(env.delayed[0].delay, milliseconds(4000));
  EXPECT_EQ(env.delayed[1].delay, milliseconds(90000));
  EXPECT_EQ(fake::read(state_file), "10 10 500 800 1\n");
}

TEST_F(Setup, WatchdogWritesTimeoutAndExitsThree) {
  // The result path comes from this variable. The fake app records the exit code instead of ending
  // the process, so the written file can be compared afterwards.
  env.vars["ZUVRA_SMOKE_OUT"] = (tmp.path / "smoke.txt").string();
  smoke::smoke_watchdog(app, *env.services);
  EXPECT_EQ(fake::read(tmp.path / "smoke.txt"), "timeout\n");
  EXPECT_EQ(app.exits, std::vector<int>{3});
}

TEST_F(Setup, CreationFailureIsTheHooksFailure) {
  app.create_fails = true;
  EXPECT_THROW(window::setup_main_window(app, false, *env.services), shell::Error);
}

TEST_F(Setup, CloseRequestSavesTheGeometryInLogicalPixels) {
  window::setup_main_window(app, false, *env.services);
  // Saved numbers are physical pixels divided by the scale and rounded: -10 / 1.25 = -8, 30 / 1.25
  // = 24, 1151 / 1.25 = 920.8, which becomes 921, and 1025 / 1.25 = 820.
  win().position = shell::PhysicalPosition{-10, 30};
  win().size = shell::PhysicalSize{1151, 1025};
  win().scale = 1.25;
  ASSERT_TRUE(win().handler);
  win().handler(shell::WindowEvent::CloseRequested, win());
  EXPECT_EQ(fake::read(state_file), "-8 24 921 820 0\n");

  // Maximized: the four numbers stay, the flag becomes 1; minimized: the file is kept.
  win().maximized = true;
  win().handler(shell::WindowEvent::CloseRequested, win());
  EXPECT_EQ(fake::read(state_file), "-8 24 921 820 1\n");
  win().maximized = false;
  win().minimized = true;
  win().handler(shell::WindowEvent::CloseRequested, win());
  EXPECT_EQ(fake::read(state_file), "-8 24 921 820 1\n");
}

// What stands in the file's place is never opened for writing: a FIFO would hold the close until
// someone reads it, a link would lead the write out of the folder, a full disk would leave half
// a line. The old file stays whole and the close always ends.
TEST_F(Setup, CloseNeverWritesIntoWhatStandsInTheFilesPlace) {
  window::setup_main_window(app, false, *env.services);
  win().position = shell::PhysicalPosition{10, 20};
  win().size = shell::PhysicalSize{500, 800};
  // The handler runs on a second thread so that a blocked close turns into a false result after
  // ten seconds instead of hanging the run. The non-blocking open for reading returns at once and
  // releases a writer stuck on the FIFO; without it, wait() would not come back.
  const auto close = [&] {
    auto closed = std::async(std::launch::async, [&] { win().handler(shell::WindowEvent::CloseRequested, win()); });
    if (closed.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return true;
    // Held by a FIFO: a reader lets it go, so that the test can end.
    const int reader = open(state_file.c_str(), O_RDONLY | O_NONBLOCK);
    closed.wait();
    if (reader >= 0) ::close(reader);
    return false;
  };

  std::filesystem::create_directories(state_file.parent_path());
  ASSERT_EQ(mkfifo(state_file.c_str(), 0600), 0);
  EXPECT_TRUE(close()) << "a FIFO held the close";
  EXPECT_TRUE(std::filesystem::is_fifo(state_file));
  std::filesystem::remove(state_file);

  fake::TempDir outside;
  fake::write(outside.path / "theirs", "theirs");
  std::filesystem::create_symlink(outside.path / "theirs", state_file);
  EXPECT_TRUE(close());
  EXPECT_EQ(fake::read(outside.path / "theirs"), "theirs");
  EXPECT_TRUE(std::filesystem::is_symlink(state_file));
  std::filesystem::remove(state_file);

  fake::write(state_file, "1 2 600 900 0\n");
  {
    // The new line, "10 20 500 800 0" with its newline, is 16 bytes, so a limit of four stops it
    // partway. Once the scope ends, the same close succeeds and replaces the old line.
    fake::FileSizeLimit full(4);
    EXPECT_TRUE(close());
  }
  EXPECT_EQ(fake::read(state_file), "1 2 600 900 0\n") << "a full disk keeps the old line";
  EXPECT_TRUE(close());
  EXPECT_EQ(fake::read(state_file), "10 20 500 800 0\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(state_file.parent_path()), {}), 1)
      << "no temporary file left";
}

TEST_F(Setup, NoConfigFolderMeansNoFile) {
  // With no config folder there is nowhere to read or save, so setup fits the window as on a first
  // start and closing creates nothing.
  env.folders->config.reset();
  window::setup_main_window(app, false, *env.services);
  EXPECT_EQ(win().calls.at(0), "size 481.6 860");
  win().handler(shell::WindowEvent::CloseRequested, win());
  EXPECT_FALSE(std::filesystem::exists(tmp.path / "config"));
}

TEST(SmokeSwitch, OnlyTheExactArgument) {
  using V = std::vector<std::string>;
  // The switch counts at a later position and when repeated, but the argument has to match in
  // full: case, a value after "=", and stray spaces or newlines all make it something else.
  EXPECT_TRUE(smoke::requested(V{"zuvra", "--smoke"}));
  EXPECT_TRUE(smoke::requested(V{"zuvra", "--smoke", "--smoke"}));
  EXPECT_TRUE(smoke::requested(V{"zuvra", "x", "--smoke", "--other"}));
  for (const char* a : {"--SMOKE", "-smoke", "--smoke=1", "--smoker", " --smoke", "smoke", "--smoke\n"})
    EXPECT_FALSE(smoke::requested(V{"zuvra", a})) << a;
  EXPECT_FALSE(smoke::requested(V{"zuvra"}));
}

}  // namespace
