// The unattended start-up test ("--smoke").
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "shell/shell.h"

namespace zuvra::smoke {

// The first argument equal to "--smoke" (whole, case-sensitive) switches the test on.
bool requested(const std::vector<std::string>& args);

std::string ready_line(std::string_view page_version);  // "ok 4.1.0 50\n"
inline constexpr std::string_view kTimeoutLine = "timeout\n";

// Writes the line to $ZUVRA_SMOKE_OUT when it is set and valid Unicode text; errors ignored.
void write_result(const platform::Services& services, std::string_view line);

// desk_ready in smoke mode: the result line, then exit 0.
void ready_report(shell::App& app, const platform::Services& services, std::string_view page_version);

// The time-out: the time-out line, then exit 3.
void smoke_watchdog(shell::App& app, const platform::Services& services);
// Started by the setup hook: smoke_watchdog after 90 s on a thread of its own.
void start_watchdog(shell::App& app, const platform::Services& services);

}  // namespace zuvra::smoke
