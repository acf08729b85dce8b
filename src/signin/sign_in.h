// sign_in: opens the public front-end in the system browser with a one-time address, and runs the
// loopback listener that brings the browser's tokens back into the page.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/platform.h"
#include "shell/shell.h"
#include "signin/listener.h"
#include "startup/st.h"

namespace zuvra::signin {

// The answer when this build has no front-end to sign in through; the page says so.
inline constexpr const char* kNotConfigured = "config";

// This program's front-end setting as built ("$NAME": the environment variable NAME).
std::string_view deployment_front_end();
// The address when it can take "?desk=…": https (or plain http on 127.0.0.1, for tests), ending
// with "/", without query, fragment, white space or controls.
std::optional<std::string> usable_front_end(std::string_view url);
// The deployment's front-end, resolved and checked.
std::optional<std::string> front_end(const platform::Services& services);

// 32 bytes of the system's random source as 64 lower-case hexadecimal digits, or the error text.
struct Nonce {
  std::string hex, error;
};
Nonce make_nonce();

// The command; the tokens go to `deliver` (the command handler hands them to the page). A failure to open the browser leaves the new listener running.
shell::CommandResult sign_in(St& st, platform::Opener& opener, const std::optional<std::string>& front, Deliver deliver,
                             Limits limits = {});

}  // namespace zuvra::signin
