// update_check's body: the published manifest, read and adjusted so that "latest" describes
// this program's release.
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "platform/platform.h"
#include "shell/shell.h"
#include "update/config.h"
#include "update/http.h"

namespace zuvra::update {

using Json = nlohmann::json;

// The manifest entry of this program's platform, folded into "latest".
inline constexpr const char* kPlatformEntry = "windows";
inline constexpr int kMaxNesting = 128;
// A real manifest is a few KiB; a larger body is refused while it arrives.
inline constexpr std::size_t kMaxManifestBytes = 256 * 1024;
inline constexpr const char* kNotConfigured = "net: no update host is configured in this build";

// Rewrites "latest" from the platform entry in place; anything that is not as expected stays.
void adjust_manifest(Json& manifest);

// "<url>?t=<seconds>": the query only defeats caches on the way.
std::string manifest_address(const std::string& url, std::int64_t unix_seconds);

// One JSON value of at most kMaxManifestBytes, at most kMaxNesting levels deep, with nothing but
// white space after it (a NUL is no white space). Either the value or the refusal's text.
std::variant<Json, std::string> parse_limited(std::string_view text);

// {"code": build code, "manifest": adjusted manifest}, or "net: ..." (the error text).
std::variant<Json, std::string> fetch_manifest(const Config& config, const platform::Services& services);

// The command: the fetch runs on a thread of its own and answers the page from there, so the
// main thread never waits for the network.
void update_check(shell::Invocation inv, const Config& config, std::shared_ptr<const platform::Services> services);

}  // namespace zuvra::update
