/*
 * Checks how parse_call turns the page's text into either a Call or a refusal text. Small helpers
 * build nested arrays and reduce the result to its refusal, and the tests then probe both sides of
 * the depth and length limits. The last test holds the refusal texts apart from the page's own
 * code prefixes.
 */
#include <gtest/gtest.h>

#include <regex>

#include "shell/shell.h"

namespace {
using namespace zuvra::shell;

// Gives an empty string for an accepted call, so comparing with an expected text also fails when
// the call was not refused.
std::string refusal(std::string_view text) {
  auto r = parse_call(text);
  return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : std::string();
}

// nested(2) gives "[[1]]"; the depth is the number of brackets on each side.
std::string nested(int depth, const std::string& inner = "1") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(BridgeCall, TakesTheCommandAndItsArguments) {
  auto r = parse_call(R"({"cmd":"open_url","args":{"url":"https://example.test/"}})");
  ASSERT_TRUE(std::holds_alternative<Call>(r));
  EXPECT_EQ(std::get<Call>(r).command, "open_url");
  EXPECT_EQ(std::get<Call>(r).args, Json({{"url", "https://example.test/"}}));
  EXPECT_EQ(std::get<Call>(parse_call(R"({"cmd":"toggle_fullscreen"})")).args, Json::object()) << "no args: an empty object";
  for (const char* bad : {"", "null", "[]", "{}", R"({"cmd":5})", R"({"cmd":"x"} trailing)", R"({"cmd":"x")",
                          "{\"cmd\":\"x\u0000\"}"})
    EXPECT_EQ(refusal(bad), "malformed command call") << bad;
  // The explicit length 13 (11 for the call, the NUL and the brace) keeps the bytes that a plain C
  // string would drop.
  EXPECT_EQ(refusal(std::string("{\"cmd\":\"x\"}\0{", 13)), "malformed command call") << "a NUL does not end the text";
}

TEST(BridgeCall, NestingIsBoundedBeforeAnythingIsBuilt) {
  // The depth counts every object and array, the call's own object included.
  const std::string at_limit = R"({"cmd":"x","args":)" + nested(kMaxCallDepth - 1) + "}";
  EXPECT_TRUE(std::holds_alternative<Call>(parse_call(at_limit)));
  const std::string over = R"({"cmd":"x","args":)" + nested(kMaxCallDepth) + "}";
  EXPECT_NE(refusal(over).find("nested deeper than 64"), std::string::npos) << refusal(over);
  // The depth that killed the program, and a text of nothing but brackets, unclosed.
  EXPECT_NE(refusal(R"({"cmd":"x","args":)" + nested(30'000) + "}").find("nested"), std::string::npos);
  EXPECT_NE(refusal(std::string(1'000'000, '[')).find("nested"), std::string::npos);
  EXPECT_NE(refusal(std::string(1'000'000, '{')).find("malformed"), std::string::npos) << "a key must come first";
  // Brackets inside strings are text.
  EXPECT_TRUE(std::holds_alternative<Call>(parse_call(R"({"cmd":"x","args":{"v":")" + std::string(5000, '[') + "\"}}")));
}

TEST(BridgeCall, TheLargestLegalCallFitsAndTheTextIsBounded) {
  // save_image's largest text, broken every 76 characters as mail programs do: JSON writes each
  // line break as four bytes.
  std::string b64;
  while (b64.size() < 8'000'000) b64 += std::string(76, 'A') + "\r\n";
  b64.resize(8'000'000);
  const std::string call = Json{{"cmd", "save_image"}, {"args", {{"b64", b64}}}}.dump();
  ASSERT_GT(call.size(), 8'000'000u);
  // The 102,564 line breaks add two bytes each, so the call is about 8.2 million bytes and its
  // double stays under 33,554,432.
  EXPECT_LT(call.size() * 2, kMaxCallText);
  ASSERT_TRUE(std::holds_alternative<Call>(parse_call(call)));
  EXPECT_EQ(std::get<Call>(parse_call(call)).args["b64"], b64);

  std::string huge = R"({"cmd":"x","args":")";
  // The 3 leaves room for the closing quote and brace, plus one byte below the limit.
  huge += std::string(kMaxCallText - huge.size() - 3, 'A') + "\"}";
  ASSERT_EQ(huge.size(), kMaxCallText - 1);
  EXPECT_TRUE(std::holds_alternative<Call>(parse_call(huge)));
  // Position 20 lies inside the run of A's, so the JSON stays well formed and the text is one byte
  // over.
  huge.insert(20, "AA");
  EXPECT_NE(refusal(huge).find("longer than 33554432 bytes"), std::string::npos) << refusal(huge).substr(0, 80);
}

TEST(BridgeCall, RefusalsNeverLookLikeAPageCode) {
  const std::regex page_code("^(url|hash|net|big|bad|dir|write|install|sig|pkg|old|cancel|size|space|perm):");
  // One text for each refusal: malformed, too deep and too long.
  for (const auto& text : {std::string("x"), nested(100), std::string(kMaxCallText + 1, ' ')}) {
    const std::string e = refusal(text);
    EXPECT_FALSE(e.empty());
    EXPECT_FALSE(std::regex_search(e, page_code)) << e;
  }
}

}  // namespace
