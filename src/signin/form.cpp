/*
 * Turns URL-encoded form text into key/value pairs and checks the values taken from them.
 * parse_form calls next_form_pair until it answers false; that cuts out one item at a time and
 * decodes both halves, and form_value searches the resulting list. Nothing is kept between calls
 * except the position, which the caller holds.
 */
#include "signin/form.h"

#include "util/utf8.h"

namespace zuvra::signin {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      bytes += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      // For "%4A" this is 4 * 16 + 10 = 74, the letter J.
      bytes += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      bytes += c;
    }
  }
  // Checked only once all bytes are joined, since one character may come as several escapes, such
  // as "%C3%A9".
  return utf8::lossy(bytes);
}

bool next_form_pair(std::string_view text, std::size_t& pos, FormPair& out) {
  while (pos < text.size()) {
    std::size_t end = text.find('&', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view item = text.substr(pos, end - pos);
    // Steps over the "&"; after the last item pos stays at the size, which ends the next call.
    pos = end + (end < text.size() ? 1 : 0);
    if (item.empty()) continue;
    const std::size_t eq = item.find('=');
    out.key = percent_decode(item.substr(0, eq));
    // Only the first "=" splits, so "a=b=c" gives the value "b=c"; an item without one is all key.
    out.value = eq == std::string_view::npos ? std::string() : percent_decode(item.substr(eq + 1));
    return true;
  }
  return false;
}

std::vector<FormPair> parse_form(std::string_view text) {
  std::vector<FormPair> pairs;
  std::size_t pos = 0;
  FormPair p;
  while (next_form_pair(text, pos, p)) pairs.push_back(p);
  return pairs;
}

std::string form_value(const std::vector<FormPair>& pairs, std::string_view key) {
  for (const auto& p : pairs)
    if (p.key == key) return p.value;
  // A missing key looks the same as an empty value.
  return {};
}

bool is_token_text(std::string_view text) {
  if (text.empty() || text.size() > kMaxTokenText) return false;
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.' || c == '~';
    if (!ok) return false;
  }
  return true;
}

bool same_secret(std::string_view a, std::string_view b) {
  // The length is no secret (the nonce always has 64 digits); the contents are.
  if (a.size() != b.size()) return false;
  // Every byte is looked at, wherever the first difference is; volatile keeps the compiler from
  // stopping at it.
  volatile unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff = diff | static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace zuvra::signin
