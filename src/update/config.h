// Where the updater looks: deployment settings fixed at build time, one set per program.
#pragma once
#include <array>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace zuvra::update {

struct Config {
  // Address of the published manifest; empty when this build has no update host.
  std::string manifest_url;
  // The two prefixes an installer address must start with.
  std::array<std::string, 2> release_prefixes;
  // A PEM file holding the only authorities trusted for the update host; empty: the system's.
  std::string trust_file;
  // "host:port" the update host's name is connected to instead of its own address; empty: DNS.
  std::string connect_to;
};

// This program's settings (each program links the one it was built with).
const Config& deployment();

// A value "$NAME" stands for the environment variable NAME, read when used (test builds name
// their test host this way); anything else is taken as written. Nothing when the variable is unset.
std::optional<std::string> setting(const std::string& value, const platform::Services& services);

}  // namespace zuvra::update
