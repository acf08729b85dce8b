#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>

#include "assets/assets.h"
#include "context/context.h"

namespace {
using namespace zuvra;

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The base64 SHA-256 of a script's text as the browser sees it (line ends normalised to LF).
std::string script_digest(std::string text) {
  std::string lf;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i] == '\r' ? '\n' : text[i];
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  EVP_Digest(lf.data(), lf.size(), md, &len, EVP_sha256(), nullptr);
  unsigned char b64[4 * EVP_MAX_MD_SIZE / 3 + 4];
  const int n = EVP_EncodeBlock(b64, md, static_cast<int>(len));
  return std::string(reinterpret_cast<char*>(b64), n);
}

// ZUVRA_PAGE_PATH is dist/index.html as this build packed it.
TEST(PackedPage, DecompressesByteExactlyToTheAssembledPage) {
  const auto* a = assets::find(assets::page_assets(), "/index.html");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->brotli);
  const std::string page = read_file(ZUVRA_PAGE_PATH);
  ASSERT_FALSE(page.empty());
  auto unpacked = assets::unpack(*a);
  ASSERT_TRUE(unpacked);
  EXPECT_TRUE(*unpacked == page) << "packed " << unpacked->size() << " bytes, dist has " << page.size();
  EXPECT_LT(a->stored_size, page.size() * 6 / 10) << "the page compresses to about half";
  EXPECT_EQ(assets::page_assets().size(), 1u) << "one asset only";
}

// Whatever the damage, nothing comes out: never a page cut short or a shifted one.
TEST(PackedPage, DamagedDataIsRefused) {
  const auto* a = assets::find(assets::page_assets(), "/index.html");
  ASSERT_NE(a, nullptr);
  const std::string stored(reinterpret_cast<const char*>(a->data), a->stored_size);
  const std::string trailing = stored + '\0';
  const std::string garbage(64, '\xff');
  const auto as = [&](const std::string& bytes, std::size_t size) {
    return assets::Asset{a->key, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), size, true,
                         a->sha256};
  };
  const assets::Asset cut_half{a->key, a->data, a->stored_size / 2, a->size, true, a->sha256};
  const assets::Asset cut_one{a->key, a->data, a->stored_size - 1, a->size, true, a->sha256};
  const assets::Asset empty{a->key, a->data, 0, a->size, true, a->sha256};
  const assets::Asset raw_short{a->key, a->data, a->stored_size, a->stored_size + 1, false, nullptr};
  const assets::Asset no_digest{a->key, a->data, a->stored_size, a->size, true, nullptr};
  const struct {
    const char* name;
    assets::Asset asset;
  } cases[] = {
      {"cut in half", cut_half},
      {"last byte missing", cut_one},
      {"no bytes", empty},
      {"a byte after the stream", as(trailing, a->size)},
      {"recorded one byte short", as(stored, a->size - 1)},
      {"recorded one byte long", as(stored, a->size + 1)},
      {"not a stream", as(garbage, a->size)},
      {"stored as it is, shorter than recorded", raw_short},
      {"no digest recorded", no_digest},
  };
  for (const auto& c : cases) EXPECT_FALSE(assets::unpack(c.asset)) << c.name;
  EXPECT_TRUE(assets::unpack(as(stored, a->size))) << "the same bytes, whole";
}

// Brotli has no checksum: most one-bit changes of the stream still unpack to exactly the recorded
// size. Flips spread over the whole stream, every bit position among them: none gives a page.
TEST(PackedPage, AOneBitChangeAnywhereIsRefused) {
  const auto* a = assets::find(assets::page_assets(), "/index.html");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->sha256, nullptr) << "the packer records the page's digest";
  const std::string stored(reinterpret_cast<const char*>(a->data), a->stored_size);
  int served = 0;
  constexpr int kFlips = 200;
  for (int i = 0; i < kFlips; ++i) {
    std::string copy = stored;
    copy[static_cast<std::size_t>(i) * copy.size() / kFlips] ^= static_cast<char>(1 << (i % 8));
    const assets::Asset flipped{a->key, reinterpret_cast<const unsigned char*>(copy.data()), copy.size(), a->size,
                                true, a->sha256};
    if (assets::unpack(flipped)) ++served;
  }
  EXPECT_EQ(served, 0) << "of " << kFlips << " one-bit changes";

  // Stored as they are (the icons), the bytes are checked against their digest too.
  const auto* icon = assets::find(assets::icon_assets(), "32x32.png");
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(assets::unpack(*icon));
  std::string png(reinterpret_cast<const char*>(icon->data), icon->stored_size);
  png[png.size() / 2] ^= 1;
  EXPECT_FALSE(assets::unpack({icon->key, reinterpret_cast<const unsigned char*>(png.data()), png.size(), png.size(),
                               false, icon->sha256}));
}

// The page as served runs under its own policy: every script the browser runs has its digest there,
// in document order, and nothing else does.
TEST(PackedPage, ServedPageKeepsItsPolicyDigests) {
  const context::AppContext ctx = context::build_app_context();
  auto served = ctx.shell.asset("/index.html");
  ASSERT_TRUE(served);
  const std::string page(served->bytes());
  const std::string head = page.substr(0, page.find("<title>"));
  std::smatch policy;
  ASSERT_TRUE(std::regex_search(head, policy, std::regex("http-equiv=\"Content-Security-Policy\"[^>]*script-src ([^;\"]*);")));
  std::vector<std::string> listed, computed;
  const std::string sources = policy[1];
  const std::regex source("'sha256-([^']+)'");
  for (auto it = std::sregex_iterator(sources.begin(), sources.end(), source); it != std::sregex_iterator(); ++it)
    listed.push_back((*it)[1]);
  for (std::size_t at = 0; (at = page.find("<script>", at)) != std::string::npos;) {
    at += 8;
    const std::size_t end = page.find("</script>", at);
    ASSERT_NE(end, std::string::npos);
    computed.push_back(script_digest(page.substr(at, end - at)));
  }
  EXPECT_EQ(listed.size(), 7u);
  EXPECT_EQ(computed, listed);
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
  // Unpacked for the response, which owns the bytes: the packed ones stay as they are.
  const auto* packed = assets::find(assets::page_assets(), "/index.html");
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(page->own.size(), packed->size);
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

// Without its page the program cannot start; with a damaged one the lookup says so rather than
// answer as if the page did not exist. A page stored as it is is served in place.
TEST(AppContext, PageLookupRefusesAMissingOrDamagedPage) {
  const auto* a = assets::find(assets::page_assets(), "/index.html");
  ASSERT_NE(a, nullptr);
  const assets::Asset other[] = {{"/other.html", a->data, a->stored_size, a->size, true, a->sha256}};
  EXPECT_THROW(context::page_lookup(other), std::runtime_error);

  const std::string page = read_file(ZUVRA_PAGE_PATH);
  const auto* bytes = reinterpret_cast<const unsigned char*>(page.data());
  const struct {
    const char* name;
    assets::Asset asset;
    bool served;
  } cases[] = {
      {"packed", *a, true},
      {"packed, cut short", {a->key, a->data, a->stored_size / 2, a->size, true, a->sha256}, false},
      {"as it is", {a->key, bytes, page.size(), page.size(), false, nullptr}, true},
      {"as it is, shorter than recorded", {a->key, bytes, page.size() - 1, page.size(), false, nullptr}, false},
  };
  for (const auto& c : cases) {
    const assets::Asset table[] = {c.asset};
    auto lookup = context::page_lookup(table);
    EXPECT_FALSE(lookup("/other.html")) << c.name;
    for (int request = 1; request <= 2; ++request) {  // the first takes the bytes unpacked ahead
      if (!c.served) {
        try {
          lookup("/index.html");
          ADD_FAILURE() << c.name << ": served";
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "the packaged page \"/index.html\" is damaged") << c.name;
        }
        continue;
      }
      auto r = lookup("/index.html");
      ASSERT_TRUE(r) << c.name;
      EXPECT_TRUE(r->bytes() == page) << c.name << ", request " << request;
    }
  }
  const assets::Asset in_place[] = {{a->key, bytes, page.size(), page.size(), false, nullptr}};
  EXPECT_EQ(static_cast<const void*>(context::page_lookup(in_place)("/")->bytes().data()),
            static_cast<const void*>(page.data()));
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
