// The build identity: one source (identity.json through the generated header).
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "build_identity.h"

namespace zuvra::context {

// A build code text read as a whole number; anything but decimal digits (or a number too
// large to hold) reads as 0.
constexpr std::uint64_t parse_build_code(std::string_view text) {
  if (text.empty()) return 0;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    if (v > (UINT64_MAX - d) / 10) return 0;
    v = v * 10 + d;
  }
  return v;
}

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  bool operator==(const SemVer&) const = default;
};
// major.minor.patch without leading zeros, pre-release or build part.
std::optional<SemVer> parse_semver(std::string_view text);

inline std::uint64_t build_code() { return parse_build_code(build::build_code_text); }
inline std::string_view version() { return build::version; }
inline std::string_view identifier() { return build::identifier; }
inline std::string_view title() { return build::title; }

}  // namespace zuvra::context
