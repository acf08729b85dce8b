// Decimal texts read the strict way, the same for every header and setting that carries one;
// hexadecimal written for digests and nonces.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zuvra::digits {

// Decimal digits only, within 64 bits; anything else (the empty text too) is 0.
constexpr std::uint64_t decimal(std::string_view v) {
  if (v.empty()) return 0;
  std::uint64_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return 0;
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    if (n > (UINT64_MAX - d) / 10) return 0;
    n = n * 10 + d;
  }
  return n;
}

// A length as HTTP sends it: "+"? then decimal digits, within 64 bits; anything else is 0.
constexpr std::uint64_t content_length(std::string_view v) {
  if (v.starts_with('+')) v.remove_prefix(1);
  return decimal(v);
}

// Bytes as lower-case hexadecimal, two digits each.
inline std::string hex_lower(const unsigned char* bytes, std::size_t n) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

// Only decimal digits; the empty text passes.
constexpr bool all_digits(std::string_view v) {
  for (char c : v)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace zuvra::digits
