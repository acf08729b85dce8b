#include "assets/assets.h"

#include <brotli/decode.h>

#include <system_error>

namespace zuvra::assets {

const Asset* find(std::span<const Asset> table, std::string_view key) {
  for (const auto& a : table)
    if (a.data && key == a.key) return &a;
  return nullptr;
}

std::optional<std::string> unpack(const Asset& asset) {
  if (!asset.brotli) {
    if (asset.stored_size != asset.size) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(asset.data), asset.stored_size);
  }
  std::string out(asset.size, '\0');
  std::size_t size = out.size();
  // One extra byte of room would hide a stream longer than recorded; exact size is required.
  const auto r = BrotliDecoderDecompress(asset.stored_size, asset.data, &size,
                                         reinterpret_cast<uint8_t*>(out.data()));
  if (r != BROTLI_DECODER_RESULT_SUCCESS || size != asset.size) return std::nullopt;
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
