#include "assets/assets.h"

#include <brotli/decode.h>

#include <memory>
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
