// update_download and update_install: one download thread at a time, streamed into a private
// folder of the temporary directory with its SHA-256 computed on the way; only a verified file
// is ever started.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "startup/st.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "update/config.h"
#include "update/http.h"

namespace zuvra::update {

using shell::CommandResult;

inline constexpr std::uint64_t kSizeCap = 314'572'800;  // 300 MiB
inline constexpr std::size_t kReadBuffer = 65'536;
inline constexpr const char* kFolderName = "ZUVRA-guncelleme";

// Hands an UpdateEvent to the page.
using EventSink = std::function<void(const nlohmann::json&)>;

// Nothing when the address may be downloaded, else "url".
std::optional<std::string> check_release_url(std::string_view url, const Config& config);
// The digest in lower case, or nothing when it is not 64 hexadecimal digits.
std::optional<std::string> expected_digest(std::string_view sha256);
// "Content-Length" as a size: "+"? digits, within 64 bits; anything else is 0 (unknown).
std::uint64_t content_length(const std::optional<std::string>& value);
// "ZUVRA-Setup-" + the digest's first 12 characters + ".exe".
std::string installer_name(std::string_view digest);

// Where and how much: the shared temporary directory and the absolute cap.
struct Place {
  std::filesystem::path temp_dir;  // empty: the system's temporary directory
  std::uint64_t cap = kSizeCap;
};

// The checks, then at most one download thread. Success carries nothing; the thread reports.
CommandResult start_download(St& st, const Config& config, const platform::Services& services, EventSink events,
                             const std::string& url, const std::string& sha256, std::uint64_t size,
                             Place place = {});

// The thread's body: reports only through events; clears the download flag as its last act.
// "verify" when no digest can be computed here, before anything is fetched. Every failure
// removes the file this download wrote and `superseded`, the verified installer whose slot the
// download emptied.
void download_update(St& st, const AgentSettings& agent, const EventSink& events, const std::string& url,
                     const std::string& digest, std::uint64_t size, const Place& place,
                     const std::optional<std::filesystem::path>& superseded = std::nullopt);

// Starts the verified installer with "/P" "/R", reports "installing" and ends the program 0.7 s
// later; "install" when there is nothing verified to start.
CommandResult update_install(shell::App& app, St& st, const platform::Services& services, const EventSink& events);

// The exit thread: 0.7 s, then the shell's exit request with status 0.
void exit_after_install(shell::App& app, const platform::Services& services);

}  // namespace zuvra::update
