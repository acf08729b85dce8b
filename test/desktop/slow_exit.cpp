// Preloaded by a desktop test: holds the process at exit for ZUVRA_TEST_SLOW_EXIT_MS, so that
// timers still running while the program winds down are sure to fire.
#include <chrono>
#include <cstdlib>
#include <thread>

__attribute__((destructor)) static void zuvra_test_slow_exit() {
  const char* ms = std::getenv("ZUVRA_TEST_SLOW_EXIT_MS");
  if (ms) std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(ms)));
}
