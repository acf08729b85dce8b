/*
 * Checks how the build's version and build code are parsed, and that the compiled-in identity
 * holds the expected values. The parsers take the whole text or nothing, so signs, spaces and
 * suffixes are refused.
 */
#include <gtest/gtest.h>

#include "context/identity.h"

namespace {
using zuvra::context::parse_build_code;
using zuvra::context::parse_semver;
using zuvra::context::SemVer;

TEST(BuildIdentity, BuildCodeReadsAsWholeNumber) {
  // Zero is the answer for unreadable text as well as for "0", so a caller cannot tell them apart.
  // The last two rows sit on either side of the 64-bit limit: the largest value is kept, and one
  // more gives 0 instead of wrapping.
  struct Case {
    const char* text;
    std::uint64_t want;
  } cases[] = {
      {"50", 50}, {"0", 0}, {"007", 7}, {"", 0}, {" 50", 0}, {"50 ", 0}, {"+50", 0}, {"-1", 0}, {"5.0", 0},
      {"5e1", 0}, {"0x32", 0}, {"٥٠", 0}, {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_build_code(c.text), c.want) << '"' << c.text << '"';
}

TEST(BuildIdentity, ComesFromIdentityFile) {
  EXPECT_EQ(zuvra::build::product, "ZUVRA");
  EXPECT_EQ(zuvra::build::title, "ZÜVRA");
  EXPECT_EQ(zuvra::build::version, "4.1.0");
  EXPECT_EQ(zuvra::context::build_code(), 50u);
  EXPECT_EQ(zuvra::build::identifier, "com.zuvra.game.desktop");
  // The user agent carries the same version.
  EXPECT_TRUE(zuvra::build::user_agent.ends_with("/" + std::string(zuvra::build::version)));
  // Compiles only while the parser can be evaluated at compile time.
  static_assert(parse_build_code("50") == 50);
}

TEST(BuildIdentity, VersionIsSemantic) {
  EXPECT_EQ(parse_semver("4.1.0"), (SemVer{4, 1, 0}));
  EXPECT_EQ(parse_semver("10.20.30"), (SemVer{10, 20, 30}));
  for (const char* bad : {"4.1", "4.1.0.0", "04.1.0", "4.1.0-beta", "4.1.0+5", "", "4..0", "v4.1.0", "4.1.x"})
    EXPECT_FALSE(parse_semver(bad)) << bad;
}
}  // namespace
