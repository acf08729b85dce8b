#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "assets/assets.h"
#include "context/context.h"

namespace {
using namespace zuvra;

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ZUVRA_PAGE_PATH is dist/index.html as this build packed it.
// Stored as it is: the program serves it in place, with nothing to unpack at start.
TEST(PackedPage, IsStoredByteExactlyAsTheAssembledPage) {
  const auto* a = assets::find(assets::page_assets(), "/index.html");
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->brotli);
  const std::string page = read_file(ZUVRA_PAGE_PATH);
  ASSERT_FALSE(page.empty());
  auto unpacked = assets::unpack(*a);
  ASSERT_TRUE(unpacked);
  EXPECT_TRUE(*unpacked == page) << "packed " << unpacked->size() << " bytes, dist has " << page.size();
  EXPECT_EQ(a->stored_size, page.size());
  EXPECT_EQ(assets::page_assets().size(), 1u) << "one asset only";
}

TEST(PackedPage, DamagedDataIsRefused) {
  const auto* a = assets::find(assets::page_assets(), "/index.html");
  ASSERT_NE(a, nullptr);
  assets::Asset cut = *a;
  cut.stored_size /= 2;
  EXPECT_FALSE(assets::unpack(cut));
  assets::Asset wrong_size = *a;
  wrong_size.size -= 1;
  EXPECT_FALSE(assets::unpack(wrong_size));
}

// Unpacked ahead or anew, every take gives the asset's bytes, and a damaged one nothing, never
// a stale or empty page.
TEST(PackedPage, UnpackedAheadGivesThePageEveryTimeItIsTaken) {
  const auto* a = assets::find(assets::page_assets(), "/index.html");
  ASSERT_NE(a, nullptr);
  const std::string page = read_file(ZUVRA_PAGE_PATH);
  assets::Asset cut = *a;
  cut.stored_size /= 2;
  const struct {
    const char* name;
    const assets::Asset* asset;
    bool intact;
  } cases[] = {{"intact", a, true}, {"damaged", &cut, false}};
  for (const auto& c : cases) {
    assets::UnpackedAhead ahead(*c.asset);
    for (int take = 1; take <= 3; ++take) {
      auto bytes = ahead.take();
      ASSERT_EQ(static_cast<bool>(bytes), c.intact) << c.name << ", take " << take;
      if (bytes) {
        EXPECT_TRUE(*bytes == page) << c.name << ", take " << take << ": " << bytes->size() << " bytes";
      }
    }
  }
}

TEST(AppContext, ServesThePageAndGrantsNoWindowChangingCommand) {
  const context::AppContext ctx = context::build_app_context();
  EXPECT_EQ(ctx.product, "ZUVRA");
  EXPECT_EQ(ctx.version, (context::SemVer{4, 1, 0}));
  EXPECT_EQ(ctx.identifier, "com.zuvra.game.desktop");
  EXPECT_EQ(ctx.capability.identifier, "zuvra-desktop");
  EXPECT_EQ(ctx.capability.windows, std::vector<std::string>{"main"});

  auto page = ctx.shell.asset("/index.html");
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->bytes() == read_file(ZUVRA_PAGE_PATH)) << "served page differs from the packed one";
  EXPECT_EQ(page->type, "text/html; charset=utf-8");
  // Served in place: a copy would cost the page's size in memory and its time at every start.
  const auto* packed = assets::find(assets::page_assets(), "/index.html");
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(static_cast<const void*>(page->bytes().data()), static_cast<const void*>(packed->data));
  // A reload after a crash asks again: the same page, though the first one was handed over.
  for (const char* path : {"/index.html", "/"}) {
    auto again = ctx.shell.asset(path);
    ASSERT_TRUE(again) << path;
    EXPECT_TRUE(again->bytes() == page->bytes()) << path;
  }
  EXPECT_FALSE(ctx.shell.asset("/other.html"));
  EXPECT_FALSE(ctx.shell.asset("/INDEX.HTML"));

  ASSERT_FALSE(ctx.shell.access.empty());
  for (const auto& e : ctx.shell.access) {
    EXPECT_EQ(e.windows, std::vector<std::string>{"main"}) << e.command;
    for (const char* verb : {"set_", "maximize", "show", "hide", "close", "move", "resize", "open"})
      EXPECT_EQ(e.command.find(std::string("|") + verb), std::string::npos) << e.command;
    EXPECT_TRUE(e.command.starts_with("core:")) << "the program's own commands are not listed";
  }
}

TEST(AppContext, DefaultIconsArePngsInBundleOrder) {
  const context::AppContext ctx = context::build_app_context();
  ASSERT_EQ(ctx.shell.icons.size(), 3u);
  const int sizes[] = {32, 128, 256};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string& png = ctx.shell.icons[i];
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const auto be32 = [&](std::size_t at) {
      return (unsigned char)png[at] << 24 | (unsigned char)png[at + 1] << 16 | (unsigned char)png[at + 2] << 8 |
             (unsigned char)png[at + 3];
    };
    EXPECT_EQ(be32(16), sizes[i]);
    EXPECT_EQ(be32(20), sizes[i]);
  }
  const auto* ico = assets::find(assets::icon_assets(), "icon.ico");
  ASSERT_NE(ico, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ico->data), 4), std::string("\0\0\1\0", 4));
}

}  // namespace
