// What the sign-in listener reads from the browser: the form of its token post and the checks on
// each value. Pure text work, no sockets.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zuvra::signin {

struct FormPair {
  std::string key, value;
};

// "+" is a space, "%" and two hexadecimal digits the byte they give, any other "%" stays as it
// is; the result is UTF-8 with malformed bytes replaced by U+FFFD.
std::string percent_decode(std::string_view text);

// The next pair of "k=v&k=v" from pos (empty items skipped), or false at the end.
bool next_form_pair(std::string_view text, std::size_t& pos, FormPair& out);
std::vector<FormPair> parse_form(std::string_view text);
// The value of the first pair with exactly this key, or the empty text.
std::string form_value(const std::vector<FormPair>& pairs, std::string_view key);

inline constexpr std::size_t kMaxTokenText = 8192;
// 1 to 8,192 bytes of A-Z a-z 0-9 - _ . ~
bool is_token_text(std::string_view text);

// Equal texts, compared in a time that does not depend on where they differ.
bool same_secret(std::string_view a, std::string_view b);

}  // namespace zuvra::signin
