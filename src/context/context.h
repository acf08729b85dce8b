// The application context: everything the shell needs before it can start.
#pragma once
#include <string>
#include <vector>

#include "assets/assets.h"
#include "context/identity.h"
#include "shell/shell.h"

namespace zuvra::context {

struct Capability {
  std::string identifier;
  std::string description;
  std::vector<std::string> windows;
  std::vector<std::string> permissions;  // command families granted by their default sets
};

struct AppContext {
  std::string product;
  SemVer version;
  std::string identifier;
  Capability capability;
  shell::ShellConfig shell;  // access list, packaged page, icons
};

// The shell's own core commands that the capability grants, each for window "main" only:
// reading application, window and monitor state. Nothing that moves, resizes, shows, hides,
// closes or sets full screen on a window; the page uses the program's own commands for that.
std::vector<shell::AccessEntry> resolved_access_list();

// The shell's asset lookup over a packed page table: "/index.html" (also as "/") and nothing else.
// The page starts unpacking now, on a thread of its own, and its first request takes those bytes,
// waiting for them if need be. Throws std::runtime_error at once when the table has no page, and
// from a lookup whose page cannot be unpacked: the program cannot run without it.
std::function<std::optional<shell::Resource>(std::string_view path)> page_lookup(std::span<const assets::Asset> table);

// Throws std::runtime_error when the identity or a packaged file is unusable.
AppContext build_app_context();

}  // namespace zuvra::context
