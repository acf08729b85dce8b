// Files packed into the program at build time (see tools/native/pack.cpp).
#pragma once
#include <cstddef>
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
};

// The page, served from the local origin ("/index.html").
std::span<const Asset> page_assets();
// The window icons, PNG files as they are.
std::span<const Asset> icon_assets();

const Asset* find(std::span<const Asset> table, std::string_view key);
// The asset's bytes as they were before packing; nothing when the stored data is damaged.
std::optional<std::string> unpack(const Asset& asset);

}  // namespace zuvra::assets
