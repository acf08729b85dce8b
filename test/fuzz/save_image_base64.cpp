// save_image's strict base64 of a PNG.
#include <string>

#include "commands/commands.h"
#include "fuzz.h"

using namespace zuvra;

namespace {

// Takes three bytes at a time as a 24-bit number and writes it as four 6-bit characters, padding a
// shorter tail with '='.
std::string encode(const std::string& bytes) {
  static const char* A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Adding to i rather than subtracting from the size keeps the unsigned arithmetic from wrapping
  // when there are fewer than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int k = 18; k >= 0; k -= 6) out += A[(v >> k) & 63];
  }
  const std::size_t left = bytes.size() - i;
  if (left > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (left == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    // v never exceeds 24 bits, so the top group needs no mask. The single byte 'A' (0x41) gives
    // 0x410000, indexes 16 and 16, hence "QQ==".
    out += A[v >> 18];
    out += A[(v >> 12) & 63];
    out += left == 2 ? A[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in = fuzz::text(data, size);
  const commands::Decoded d = commands::decode_png_base64(in);
  if (!d.error.empty()) {
    fuzz::check(d.error == "bad" || d.error == "big", "the failures are \"bad\" and \"big\"");
    fuzz::check(d.bytes.empty(), "a refusal keeps no bytes");
    return 0;
  }
  fuzz::check(d.bytes.size() >= 8 && d.bytes.compare(0, 4, "\x89PNG") == 0, "only a PNG is accepted");
  fuzz::check(d.bytes.size() <= size / 4 * 3 + 2, "never more bytes than the text holds");
  // Compares bytes, not text, since encode writes one fixed form.
  const commands::Decoded again = commands::decode_png_base64(encode(d.bytes));
  fuzz::check(again.error.empty() && again.bytes == d.bytes, "the bytes encoded again decode the same");
  return 0;
}
