// The build identity: one source (identity.json through the generated header).
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "build_identity.h"
#include "util/digits.h"

namespace zuvra::context {

// A build code text read as a whole number; anything but decimal digits (or a number too
// large to hold) reads as 0.
constexpr std::uint64_t parse_build_code(std::string_view text) { return digits::decimal(text); }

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
