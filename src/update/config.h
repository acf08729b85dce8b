// Where the updater looks: deployment settings fixed at build time, one set per program.
#pragma once
#include <array>
#include <string>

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

}  // namespace zuvra::update
