/*
 * Ends an unattended start-up run with a result line in a file and an exit status: 0 once the page
 * is ready, 3 when 90 seconds pass. Either path writes its line before it asks the shell to exit.
 */
#include "startup/smoke.h"

#include <cstdlib>
#include <fstream>
#include <thread>

#include "context/identity.h"
#include "util/utf8.h"

namespace zuvra::smoke {

bool requested(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "--smoke") return true;
  return false;
}

std::string ready_line(std::string_view page_version) {
  return "ok " + std::string(page_version) + " " + std::to_string(context::build_code()) + "\n";
}

void write_result(const platform::Services& services, std::string_view line) {
  if (!services.env) return;
  auto path = services.env("ZUVRA_SMOKE_OUT");
  if (!path || !utf8::valid(*path)) return;
  // Truncation replaces the line of an earlier run.
  std::ofstream out(*path, std::ios::binary | std::ios::trunc);
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

void ready_report(shell::App& app, const platform::Services& services, std::string_view page_version) {
  write_result(services, ready_line(page_version));
  app.exit(0);
}

void smoke_watchdog(shell::App& app, const platform::Services& services) {
  write_result(services, kTimeoutLine);
  app.exit(3);
}

void start_watchdog(shell::App& app, const platform::Services& services) {
  // Both objects are captured by reference and must outlive the wait.
  services.after(std::chrono::seconds(90), [&app, &services] {
    smoke_watchdog(app, services);
    // A loop that no longer serves requests must not keep the test waiting.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    // Skips destructors and exit handlers, so a stuck thread cannot block the end.
    std::_Exit(3);
  });
}

}  // namespace zuvra::smoke
