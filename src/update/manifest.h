// update_check's body: the published manifest, read and adjusted so that "latest" describes
// this program's release.
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include <memory>

#include "platform/platform.h"
#include "shell/shell.h"
#include "update/config.h"
#include "update/http.h"

namespace zuvra::update {

using Json = nlohmann::json;

// The manifest entry of this program's platform, folded into "latest".
inline constexpr const char* kPlatformEntry = "windows";
inline constexpr int kMaxNesting = 128;
inline constexpr const char* kNotConfigured = "net: no update host is configured in this build";

// Rewrites "latest" from the platform entry in place; anything that is not as expected stays.
void adjust_manifest(Json& manifest);

// "<url>?t=<seconds>": the query only defeats caches on the way.
std::string manifest_address(const std::string& url, std::int64_t unix_seconds);

// One JSON value, at most kMaxNesting levels deep, with nothing but white space after it.
// Either the value or the reader's error text.
std::variant<Json, std::string> parse_limited(const std::string& text);

// {"code": build code, "manifest": adjusted manifest}, or "net: ..." (the error text).
std::variant<Json, std::string> fetch_manifest(const Config& config, const platform::Services& services);

// The command: the fetch runs on a thread of its own and answers the page from there, so the
// main thread never waits for the network.
void update_check(shell::Invocation inv, const Config& config, std::shared_ptr<const platform::Services> services);

}  // namespace zuvra::update
