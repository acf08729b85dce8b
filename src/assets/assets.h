// Files packed into the program at build time (see tools/native/pack.cpp).
#pragma once
#include <cstddef>
#include <future>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zuvra::assets {

struct Asset {
  const char* key;
  const unsigned char* data;
  std::size_t stored_size;
  std::size_t size;  // once unpacked
  bool brotli;
  const unsigned char* sha256;  // 32 bytes, of the bytes once unpacked; nothing: not recorded
};

// The page, served from the local origin ("/index.html").
std::span<const Asset> page_assets();
// The window icons, PNG files as they are.
std::span<const Asset> icon_assets();

const Asset* find(std::span<const Asset> table, std::string_view key);
// The asset's bytes as they were before packing; nothing when the stored data is damaged: it
// does not unpack to exactly the recorded size and digest (a Brotli stream without a recorded
// digest cannot show that it is whole, so it is damaged too).
std::optional<std::string> unpack(const Asset& asset);

// An asset unpacked on a thread of its own from construction on, so that whoever asks for it
// first finds it done: the page is unpacked while the shell opens the display and starts the web
// process, not while the web process waits for its first byte. take() hands those bytes over
// once (waiting for them if need be); every later call unpacks anew, as unpack() does, so the
// bytes are not kept once served. Without a thread to spare, take() unpacks when asked.
class UnpackedAhead {
 public:
  explicit UnpackedAhead(const Asset& asset);
  std::optional<std::string> take();

 private:
  const Asset& asset_;
  std::mutex lock_;
  std::future<std::optional<std::string>> ahead_;
};

}  // namespace zuvra::assets
