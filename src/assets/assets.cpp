#include "assets/assets.h"

#include <brotli/decode.h>
#include <glib.h>

#include <cstring>
#include <memory>
#include <system_error>

namespace zuvra::assets {
namespace {

bool digest_matches(const std::string& bytes, const unsigned char* expected) {
  std::unique_ptr<GChecksum, decltype(&g_checksum_free)> c(g_checksum_new(G_CHECKSUM_SHA256), &g_checksum_free);
  g_checksum_update(c.get(), reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(c.get(), digest, &length);
  return length == sizeof digest && std::memcmp(digest, expected, sizeof digest) == 0;
}

}  // namespace

const Asset* find(std::span<const Asset> table, std::string_view key) {
  for (const auto& a : table)
    if (a.data && key == a.key) return &a;
  return nullptr;
}

std::optional<std::string> unpack(const Asset& asset) {
  if (!asset.brotli) {
    if (asset.stored_size != asset.size) return std::nullopt;
    std::string out(reinterpret_cast<const char*>(asset.data), asset.stored_size);
    if (asset.sha256 && !digest_matches(out, asset.sha256)) return std::nullopt;
    return out;
  }
  if (!asset.sha256) return std::nullopt;
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;
  std::string out(asset.size, '\0');
  std::size_t in_left = asset.stored_size, out_left = out.size();
  const uint8_t* in = asset.data;
  auto* to = reinterpret_cast<uint8_t*>(out.data());
  // The stream must fill exactly the recorded size and end exactly at the stored bytes' end:
  // room to spare would hide a stream longer than recorded, and the one-shot decoder takes
  // bytes after the stream's end without a word.
  const auto r = BrotliDecoderDecompressStream(decoder.get(), &in_left, &in, &out_left, &to, nullptr);
  if (r != BROTLI_DECODER_RESULT_SUCCESS || in_left != 0 || out_left != 0) return std::nullopt;
  // Most one-bit changes of a stream still fill exactly the recorded size: only the digest tells.
  if (!digest_matches(out, asset.sha256)) return std::nullopt;
  return out;
}

UnpackedAhead::UnpackedAhead(const Asset& asset) : asset_(asset) {
  try {
    ahead_ = std::async(std::launch::async, [&asset] { return unpack(asset); });
  } catch (const std::system_error&) {
    // no thread: take() unpacks
  }
}

std::optional<std::string> UnpackedAhead::take() {
  std::unique_lock lock(lock_);
  if (!ahead_.valid()) {
    lock.unlock();
    return unpack(asset_);
  }
  return ahead_.get();  // leaves the future empty: later calls unpack anew
}

}  // namespace zuvra::assets
