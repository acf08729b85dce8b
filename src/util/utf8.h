// Strict UTF-8 reading: overlong forms, surrogates and values past U+10FFFF are malformed.
#pragma once
#include <string>
#include <string_view>

namespace zuvra::utf8 {

// Decodes the sequence at s[i] and moves i past it; false when it is malformed.
inline bool next(std::string_view s, std::size_t& i, char32_t& cp) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  std::size_t n;
  char32_t min;
  if (c < 0x80) {
    cp = c;
    ++i;
    return true;
  } else if ((c & 0xE0) == 0xC0) {
    n = 1, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    n = 2, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    n = 3, cp = c & 0x07, min = 0x10000;
  } else {
    return false;
  }
  if (s.size() - i <= n) return false;
  for (std::size_t k = 1; k <= n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += n + 1;
  return true;
}

inline bool valid(std::string_view s) {
  std::size_t i = 0;
  char32_t cp;
  while (i < s.size())
    if (!next(s, i, cp)) return false;
  return true;
}

// Every malformed byte becomes U+FFFD.
inline std::string lossy(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  char32_t cp;
  while (i < s.size()) {
    const std::size_t at = i;
    if (next(s, i, cp)) {
      out.append(s.substr(at, i - at));
    } else {
      out += "\xEF\xBF\xBD";
      i = at + 1;
    }
  }
  return out;
}

}  // namespace zuvra::utf8
