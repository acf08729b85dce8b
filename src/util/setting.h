// Deployment settings as built: a value "$NAME" stands for the environment variable NAME, read
// when used (test builds name their test servers this way); anything else is taken as written.
// Shared by the updater and sign-in.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zuvra::setting {

// The environment as the platform gives it: a variable's raw bytes, nothing when it is unset.
using Env = std::function<std::optional<std::string>(const char* name)>;

// The value, or nothing when it names a variable that is unset (or there is no environment).
inline std::optional<std::string> resolve(std::string_view value, const Env& env) {
  if (!value.starts_with('$')) return std::string(value);
  if (!env) return std::nullopt;
  return env(std::string(value.substr(1)).c_str());
}

}  // namespace zuvra::setting
