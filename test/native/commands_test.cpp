/*
 * Runs the program's commands against recording fakes and checks the answers, the files on disk
 * and the calls the fakes received. The OpenUrl and SaveImage tests call the functions directly
 * with the services of a fake::Env. The Router tests send an Invocation through shell::dispatch to
 * a handler built on the same kind of Env, so names, arguments, state and the access list are
 * covered too. The callback and navigation tests need only a fake App or Opener. Fixtures are
 * built anew for each test, but within one test the records accumulate, so a later check also sees
 * earlier calls.
 */
#include <gtest/gtest.h>

#include <regex>

#include "commands/commands.h"
#include "fake_shell.h"
#include "startup/st.h"

namespace {
using namespace zuvra;
using commands::decode_png_base64;
using shell::CommandResult;
using shell::Json;

// The decoder looks for these eight bytes at the start. What follows them is not parsed: further
// down, the signature plus a run of 'x' decodes without error, while seven bytes of it are
// refused.
const std::string kSig("\x89PNG\r\n\x1a\n", 8);

// Encodes to the standard alphabet with '=' padding and no line breaks. The loop condition adds 2
// to i instead of subtracting it from size(), which would wrap around for inputs shorter than two
// bytes.
std::string b64(const std::string& bytes) {
  static const char* A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts to unsigned char matter: where char is signed, 0x89 would turn negative and its
    // sign bits would spoil v. For example 0x89 'P' 'N' gives 0x89504E, which splits into 34, 21,
    // 1, 14 and comes out as "iVBO".
    const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
    for (int k = 18; k >= 0; k -= 6) out += A[(v >> k) & 63];
  }
  // Zero, one or two bytes are left here, and zero adds nothing. A single 'x' (0x78) gives 30 and
  // 0, so "eA==". The first index needs no mask because v has at most 24 bits.
  if (bytes.size() - i == 1) {
    const unsigned v = (unsigned char)bytes[i] << 16;
    out += {A[v >> 18], A[(v >> 12) & 63], '=', '='};
  } else if (bytes.size() - i == 2) {
    const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
    out += {A[v >> 18], A[(v >> 12) & 63], A[(v >> 6) & 63], '='};
  }
  return out;
}

// 34 bytes, 8 of signature and 26 more. The length is spelled out because a plain literal would
// end at its first zero byte. 34 is 11 groups of three plus one byte, so the base64 text has 48
// characters and ends in "==", which the padding cases below depend on.
const std::string kPng = kSig + std::string("\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0", 26);

// The prefix is compared with case and from the first byte, so a capital or a leading space is
// refused. The bare prefix is accepted at exactly 8 bytes. The two strings with a zero byte carry
// explicit lengths, as the literal alone would lose everything from that byte on.
TEST(OpenUrl, OnlyHttpsAddressesOfEightTo2048Bytes) {
  struct Case {
    std::string url;
    bool ok;
  } cases[] = {
      {"https://", true},
      {"https://example.test/a?b=c#d", true},
      {"https://" + std::string(2040, 'a'), true},   // 2,048 bytes
      {"https://" + std::string(2041, 'a'), false},  // 2,049
      {"https:/", false},
      {"HTTPS://example.test/", false},
      {"Https://example.test/", false},
      {"http://example.test/", false},
      {" https://example.test/", false},
      {"javascript:alert(1)", false},
      {"", false},
      {std::string("https://example.test/\0.evil.test", 32), false},  // the opener would open the part before it
      {std::string("https://\0", 9), false},
  };
  for (const auto& c : cases) {
    // A new Env for each case keeps the opener's list down to this one address.
    fake::Env env;
    const CommandResult r = commands::open_url(c.url, *env.services);
    if (c.ok) {
      EXPECT_TRUE(r.ok) << c.url;
      // Comparing the whole list shows that the address was passed on once and unchanged.
      EXPECT_EQ(env.opener->opened, std::vector<std::string>{c.url});
      EXPECT_TRUE(r.value.is_null());
    } else {
      EXPECT_EQ(r.error, "url") << c.url;
      EXPECT_TRUE(env.opener->opened.empty()) << "an invalid address never reaches the opener";
    }
  }
}

// The fake opener returns its fail text after recording the address, and open_url must use that
// text as the error word for word.
TEST(OpenUrl, PassesTheOpenersErrorOn) {
  fake::Env env;
  env.opener->fail = "Failed to find default application for content type";
  const auto r = commands::open_url("https://example.test/", *env.services);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "Failed to find default application for content type");
}

// Each accepted variant has to give the same bytes as the plain text. A refusal is compared by its
// code alone. The case with 21 characters fails because the last group then has one character, and
// its 6 bits cannot fill a byte.
TEST(SaveImageDecode, StrictStandardBase64OfAPng) {
  const std::string good = b64(kPng);
  // The cases without padding are meaningful only if the encoded picture has padding to remove, so
  // the test stops here if kPng ever changes to a multiple of three bytes.
  ASSERT_EQ(good.back(), '=');
  std::string wrapped;
  for (std::size_t i = 0; i < good.size(); i += 76) wrapped += good.substr(i, 76) + "\r\n";
  // Cuts at the first '=', leaving 46 characters, so the cases can add one, two or three '=' of
  // their own.
  const std::string unpadded = good.substr(0, good.find('='));
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // empty: decodes to kPng
  } cases[] = {
      {"plain", good, ""},
      {"line breaks every 76", wrapped, ""},
      {"tabs, spaces and form feeds anywhere", " \t" + good.substr(0, 5) + "\f \n" + good.substr(5) + "\t", ""},
      {"padding left off", unpadded, ""},
      {"one '=' where two would fit", unpadded + "=", ""},
      {"white space inside the padding", unpadded + "= =", ""},
      {"vertical tab is not white space", good.substr(0, 4) + "\v" + good.substr(4), "bad"},
      {"three '='", unpadded + "===", "bad"},
      {"'=' in the middle", good.substr(0, 8) + "=" + good.substr(8), "bad"},
      {"data after padding", good + "AAAA", "bad"},
      {"data URL prefix", "data:image/png;base64," + good, "bad"},
      {"empty", "", "bad"},
      {"only white space", " \r\n\t ", "bad"},
      {"one leftover character", good.substr(0, 4 * 5 + 1), "bad"},
      {"not a PNG (JPEG)", b64("\xff\xd8\xff\xe0\0\x10JFIF\0\x01"), "bad"},
      {"seven bytes of signature", b64(kSig.substr(0, 7)), "bad"},
      {"non-ASCII", good.substr(0, 4) + "\xc3\xa7" + good.substr(4), "bad"},
  };
  for (const auto& c : cases) {
    auto d = decode_png_base64(c.text);
    if (c.error.empty()) {
      EXPECT_EQ(d.error, "") << c.what;
      EXPECT_EQ(d.bytes, kPng) << c.what;
    } else {
      EXPECT_EQ(d.error, c.error) << c.what;
    }
  }
  // The URL-safe alphabet ('-' and '_' for '+' and '/') is refused.
  std::string urlsafe = b64(kPng + "\xfb\xff");
  // The added bytes complete a group with kPng's last zero byte: 00 FB FF encodes as "APv/", and
  // its '/' becomes '_' here.
  for (auto& ch : urlsafe) ch = ch == '+' ? '-' : ch == '/' ? '_' : ch;
  // Without a replaced character the next check would be testing ordinary base64, so its presence
  // is confirmed first.
  EXPECT_NE(urlsafe.find_first_of("-_"), std::string::npos);
  EXPECT_EQ(decode_png_base64(urlsafe).error, "bad");
  // A short last group decodes to its bytes whatever its unused low bits hold.
  EXPECT_EQ(decode_png_base64(b64(kSig + "x") + "AB").bytes, kSig + "x" + std::string(1, '\0'));
  // The nine bytes before it fill 12 characters, so the two added ones stand as a short group of
  // 12 bits. "AB" ends in 0001 and "AP" in 1111. Both start with eight zero bits, hence the same
  // single zero byte.
  EXPECT_EQ(decode_png_base64(b64(kSig + "x") + "AP").bytes, kSig + "x" + std::string(1, '\0'));
}

TEST(SaveImageDecode, SizeLimitIsChecked_first) {
  // 6,000,000 bytes of PNG give exactly 8,000,000 characters: within the limit.
  const std::string big = kSig + std::string(6'000'000 - kSig.size(), 'x');
  const std::string text = b64(big);
  ASSERT_EQ(text.size(), 8'000'000u);
  EXPECT_EQ(decode_png_base64(text).error, "");
  // One more character would also leave an incomplete group, which is "bad" in a shorter text.
  // Getting "big" shows that the length is judged before the contents.
  EXPECT_EQ(decode_png_base64(text + "A").error, "big");
  EXPECT_EQ(decode_png_base64(std::string(8'000'001, '!')).error, "big") << "nothing else is examined";
}

// Points both picture folders into a temporary directory. tmp has to be declared before pics and
// downs, whose initializers read tmp.path. Neither folder is created here, so save_image has to
// make the whole path itself.
struct SaveImage : ::testing::Test {
  fake::Env env;
  fake::TempDir tmp;
  std::filesystem::path pics = tmp.path / "Pictures", downs = tmp.path / "Downloads";
  void SetUp() override {
    env.folders->pics = pics;
    env.folders->downs = downs;
  }
};

TEST_F(SaveImage, WritesTheBytesUnderPicturesAndRevealsTheFile) {
  const auto r = commands::save_image(b64(kPng), *env.services);
  ASSERT_TRUE(r.ok) << r.error;
  // The number in the name is env.now, the fake clock's default value.
  const auto file = pics / "ZUVRA" / "zuvra-skor-1700000000.png";
  EXPECT_EQ(r.value, file.string());
  EXPECT_EQ(fake::read(file), kPng);
  EXPECT_EQ(env.opener->revealed, std::vector<std::filesystem::path>{file});
}

// The clock stands still, so each save wants the same name and has to take the next free suffix,
// starting at 2. The text added after kPng tells the saved files apart.
TEST_F(SaveImage, SameSecondGetsADistinctNameAndNothingIsReplaced) {
  const auto dir = pics / "ZUVRA";
  ASSERT_TRUE(commands::save_image(b64(kPng + "first"), *env.services).ok);
  EXPECT_EQ(commands::save_image(b64(kPng + "second"), *env.services).value, (dir / "zuvra-skor-1700000000-2.png").string());
  EXPECT_EQ(fake::read(dir / "zuvra-skor-1700000000.png"), kPng + "first");
  EXPECT_EQ(fake::read(dir / "zuvra-skor-1700000000-2.png"), kPng + "second");
  // Whatever holds the next name (a file of someone else's, a folder) stays as it was.
  fake::write(dir / "zuvra-skor-1700000000-3.png", "mine");
  // A folder blocks a name just as a file does: with -3 and -4 both taken, the third picture ends
  // up at -5.
  std::filesystem::create_directories(dir / "zuvra-skor-1700000000-4.png");
  EXPECT_EQ(commands::save_image(b64(kPng + "third"), *env.services).value, (dir / "zuvra-skor-1700000000-5.png").string());
  EXPECT_EQ(fake::read(dir / "zuvra-skor-1700000000-3.png"), "mine");
  // The five entries are the plain name, -2, the foreign file -3, the folder -4 and the new -5.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 5) << "no temporary file left";
  // The services read env.now at the time of the call, so this takes effect at once. A time before
  // 1970 is named as 0, which keeps a minus sign out of the file name.
  env.now = -5;
  EXPECT_EQ(commands::save_image(b64(kPng), *env.services).value, (dir / "zuvra-skor-0.png").string());
}

// A full disk: the file size limit makes the write stop part way, as a full disk does.
TEST_F(SaveImage, AFailedWriteLeavesNoPartAndKeepsTheEarlierPicture) {
  ASSERT_TRUE(commands::save_image(b64(kPng + "kept"), *env.services).ok);
  const auto dir = pics / "ZUVRA";
  const std::string big = kPng + std::string(200'000, 'x');
  // The lambda limits the life of the size limit: it is lifted as soon as save_image has returned,
  // before the checks below run.
  const auto r = [&] {
    // The picture has 200,034 bytes and the limit is 65,536, so the write begins normally and
    // fails part way.
    fake::FileSizeLimit full(64 * 1024);
    return commands::save_image(b64(big), *env.services);
  }();
  EXPECT_EQ(r.error, "write");
  EXPECT_EQ(fake::read(dir / "zuvra-skor-1700000000.png"), kPng + "kept") << "the earlier picture of that second";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no part and no temporary file";
  EXPECT_EQ(env.opener->revealed.size(), 1u) << "a failed save reveals nothing";
}

// Pictures comes first and Downloads is used when the system names no Pictures folder. With
// neither, the answer is "dir".
TEST_F(SaveImage, FolderFallbacksAndFailures) {
  env.folders->pics.reset();
  EXPECT_EQ(commands::save_image(b64(kPng), *env.services).value,
            (downs / "ZUVRA" / "zuvra-skor-1700000000.png").string());
  env.folders->downs.reset();
  EXPECT_EQ(commands::save_image(b64(kPng), *env.services).error, "dir");

  // Here the Pictures path exists but is a plain file, so no ZUVRA folder can be made in it.
  // Downloads is still unset at this point.
  env.folders->pics = tmp.path / "file";
  fake::write(tmp.path / "file", "not a folder");
  EXPECT_EQ(commands::save_image(b64(kPng), *env.services).error, "dir");

  EXPECT_TRUE(env.opener->revealed.size() == 1) << "only the Downloads save was revealed";
}

// The picture is decoded before any folder is made, so a refusal must not even leave an empty
// Pictures directory behind.
TEST_F(SaveImage, ARefusedPictureLeavesNoFile) {
  EXPECT_EQ(commands::save_image("data:image/png;base64," + b64(kPng), *env.services).error, "bad");
  EXPECT_FALSE(std::filesystem::exists(pics));
}

// The router: the handler with a fake shell and no window.
struct Router : ::testing::Test {
  fake::Env env;
  fake::App app;
  // Holds the same Services object as env, so whatever a test changes in env.vars or env.opener
  // reaches the handler. env has to be declared first for this initializer to work.
  shell::CommandHandler handler = commands::make_command_handler(env.services);
  shell::ShellConfig config;

  // Sends one command the way a page would and returns its answer. The callback writes to locals
  // by reference, so the command has to answer before dispatch returns. The counter catches both a
  // missing answer and a second one, and an unanswered call returns nullopt.
  std::optional<CommandResult> call(const std::string& cmd, Json args, const std::string& window = "main") {
    std::optional<CommandResult> got;
    int answers = 0;
    shell::Invocation inv{cmd, std::move(args), window, [&](CommandResult r) {
                            ++answers;
                            got = std::move(r);
                          }};
    shell::dispatch(std::move(inv), app, config, handler);
    EXPECT_EQ(answers, 1) << cmd << " answers exactly once";
    return got;
  }
};

TEST_F(Router, OnlyTheProgramsCommandsByExactName) {
  // State and window are both in place, so the name is the only thing left that can make a call
  // fail.
  app.state().manage(std::make_shared<St>(false));
  app.add_main();
  for (const char* name : {"Save_image", "SAVE_IMAGE", "save_image ", "saveimage", "", "core", "url"}) {
    auto r = call(name, Json::object());
    EXPECT_FALSE(r->ok) << name;
    EXPECT_EQ(r->error, shell::not_found_error(name));
  }
  // Calls the handler without dispatch to see its own return value: false leaves the invocation to
  // the shell, which then answers with not_found_error.
  shell::Invocation inv{"Desk_ready", Json::object(), "main", [](CommandResult) {}};
  EXPECT_FALSE(handler(inv, app)) << "not handled: the shell answers";
}

// Covers an argument that is absent, null, of the wrong type or under another key, and argument
// sets that are null or an array instead of an object. St is managed so that desk_ready cannot
// fail for want of it.
TEST_F(Router, ArgumentErrorsNameTheArgumentAndTheCommand) {
  app.state().manage(std::make_shared<St>(false));
  struct Case {
    const char* cmd;
    Json args;
    const char* arg;
  } cases[] = {
      {"open_url", Json::object(), "url"},
      {"open_url", {{"url", 5}}, "url"},
      {"open_url", {{"url", nullptr}}, "url"},
      {"open_url", nullptr, "url"},
      {"open_url", Json::array({"https://x"}), "url"},
      {"save_image", {{"b64", Json::array()}}, "b64"},
      {"save_image", {{"png", "x"}}, "b64"},
      {"desk_ready", {{"v", 410}}, "v"},
      {"desk_ready", Json::object(), "v"},
  };
  for (const auto& c : cases) {
    auto r = call(c.cmd, c.args);
    ASSERT_FALSE(r->ok) << c.cmd << " " << c.args.dump();
    // The quotes are part of the search: a bare url would also be found inside the command name
    // open_url.
    EXPECT_NE(r->error.find(std::string("\"") + c.arg + "\""), std::string::npos) << r->error;
    EXPECT_NE(r->error.find(c.cmd), std::string::npos) << r->error;
  }
  EXPECT_TRUE(env.opener->opened.empty());
}

// 0xFD is never valid in UTF-8, and 0xC3 at the end lacks its second byte. Each is replaced by
// U+FFFD, which is EF BF BD, and the text around them stays.
TEST_F(Router, FailureTextsFromOutsideReachThePageAsUtf8) {
  // A system's message in a legacy encoding, as an opener may pass it on.
  env.opener->fail = "Uygulama bulunamad\xfd: \xc3";
  auto r = call("open_url", {{"url", "https://example.test/"}});
  ASSERT_FALSE(r->ok);
  EXPECT_EQ(r->error, "Uygulama bulunamad\xEF\xBF\xBD: \xEF\xBF\xBD");
}

// No St is managed here, and the valid argument leaves the missing state as the only possible
// failure.
TEST_F(Router, MissingStateIsTheShellsStateError) {
  auto r = call("desk_ready", {{"v", "4.1.0"}});
  EXPECT_EQ(r->error, shell::missing_state_error("st", "desk_ready"));
  EXPECT_NE(r->error.find("\"st\""), std::string::npos);
}

TEST_F(Router, ShellErrorTextsNeverLookLikeAPageCode) {
  // The page reads an error up to its first ':' as a code.
  const std::regex page_code("^(url|hash|net|big|bad|dir|write|install|sig|pkg|old|cancel|size|space|perm):");
  // Some of these names are page codes themselves. A message that began with the bare name and a
  // colon would therefore match the pattern, which is anchored to the start of the text.
  const std::string names[] = {"url", "hash", "net", "b64", "st", "v"};
  for (const auto& n : names) {
    for (const std::string& e : {shell::missing_argument_error(n, n), shell::wrong_argument_error(n, n, "a string"),
                                 shell::missing_state_error(n, n), shell::not_found_error(n),
                                 shell::not_allowed_error(n, n)})
      EXPECT_FALSE(std::regex_search(e, page_code)) << e;
  }
}

TEST_F(Router, DeskReadyShowsAndFocusesMain) {
  app.state().manage(std::make_shared<St>(false));
  auto w = app.add_main();
  // The variable is set although St was made with false, to show that a normal run ignores it.
  env.vars["ZUVRA_SMOKE_OUT"] = (std::filesystem::temp_directory_path() / "never-written").string();
  auto r = call("desk_ready", {{"v", "4.1.0"}});
  ASSERT_TRUE(r->ok);
  EXPECT_TRUE(r->value.is_null());
  // The order counts: the window is shown first and focused second, with no other noted call.
  EXPECT_EQ(w->calls, (std::vector<std::string>{"show", "focus"}));
  EXPECT_TRUE(app.exits.empty()) << "a normal run never exits on its own";
  EXPECT_FALSE(std::filesystem::exists(env.vars["ZUVRA_SMOKE_OUT"]));
}

TEST_F(Router, DeskReadyInSmokeModeWritesTheLineAndExitsZero) {
  fake::TempDir tmp;
  app.state().manage(std::make_shared<St>(true));
  const auto out = tmp.path / "smoke.txt";
  // A shorter line written over this without truncating would leave the old tail behind and fail
  // the comparison.
  fake::write(out, "old contents that are longer than the line\n");
  env.vars["ZUVRA_SMOKE_OUT"] = out.string();
  // No window: the report still happens.
  auto r = call("desk_ready", {{"v", "4.1.0"}});
  ASSERT_TRUE(r->ok);
  EXPECT_EQ(fake::read(out), "ok 4.1.0 50\n");
  EXPECT_EQ(app.exits, std::vector<int>{0});

  // The version is written exactly as received.
  call("desk_ready", {{"v", " x\ty ü "}});
  // The two spaces on either side are one from the line's format and one from the version, which
  // is not trimmed.
  EXPECT_EQ(fake::read(out), "ok  x\ty ü  50\n");

  // Unset, not valid Unicode, or in a missing folder: no file, the exit stays 0.
  env.vars.erase("ZUVRA_SMOKE_OUT");
  call("desk_ready", {{"v", "4.1.0"}});
  env.vars["ZUVRA_SMOKE_OUT"] = (tmp.path / "bad\xff.txt").string();
  call("desk_ready", {{"v", "4.1.0"}});
  EXPECT_FALSE(std::filesystem::exists(tmp.path / "bad\xff.txt"));
  env.vars["ZUVRA_SMOKE_OUT"] = (tmp.path / "no" / "dir.txt").string();
  call("desk_ready", {{"v", "4.1.0"}});
  // One exit code for each of the five calls. The fake exit only records its code, which is why
  // the test can go on after the first.
  EXPECT_EQ(app.exits, (std::vector<int>{0, 0, 0, 0, 0}));
}

// The fake window stores what set_fullscreen receives and returns it from is_fullscreen, so each
// toggle works on the result of the one before.
TEST_F(Router, ToggleFullscreenTwiceRestores) {
  auto w = app.add_main();
  ASSERT_TRUE(call("toggle_fullscreen", Json::object())->ok);
  EXPECT_EQ(w->fullscreen, true);
  call("toggle_fullscreen", nullptr);  // takes no arguments at all
  EXPECT_EQ(w->fullscreen, false);
  w->fullscreen = std::nullopt;  // a failed read counts as not full screen
  call("toggle_fullscreen", Json::object());
  EXPECT_EQ(w->fullscreen, true);
  app.windows.clear();
  auto r = call("toggle_fullscreen", Json::object());
  EXPECT_TRUE(r->ok && r->value.is_null()) << "no window: nothing, still success";
}

TEST_F(Router, CoreCommandsGoThroughTheAccessList) {
  config.product = "ZUVRA";
  config.version = "4.1.0";
  // A key joins the group and the command with '|', and its value lists the window labels that may
  // call it. Both entries name only "main", so the same command from "other" is refused below.
  config.access = {{"core:app|version", {"main"}}, {"core:window|is_fullscreen", {"main"}}};
  auto w = app.add_main();
  EXPECT_EQ(call("core:app|version", Json::object())->value, "4.1.0");
  EXPECT_EQ(call("core:window|is_fullscreen", Json::object())->value, false);
  EXPECT_EQ(call("core:app|version", Json::object(), "other")->error, shell::not_allowed_error("core:app|version", "other"));
  // Implemented by the shell but granted to no one: refused, and the window is untouched.
  for (const char* c : {"core:window|set_size", "core:window|set_fullscreen", "core:window|maximize", "core:window|show",
                        "core:opener|open_url", "core:nothing"}) {
    // One argument object serves all six commands and carries what they might read, so the refusal
    // comes from the access list and not from a missing argument.
    EXPECT_EQ(call(c, {{"width", 10}, {"height", 10}, {"enabled", true}, {"url", "https://x/"}})->error,
              shell::not_allowed_error(c, "main"));
  }
  // Reading the full screen state leaves no note in the fake, so an empty list means that none of
  // the refused commands touched the window.
  EXPECT_TRUE(w->calls.empty());
  EXPECT_TRUE(env.opener->opened.empty());
  // The program's own commands need no entry.
  EXPECT_EQ(call("save_image", {{"b64", "AAAA"}})->error, "bad");
}

// Keys come out sorted whatever order they were given in, so "pct" precedes "type". The && makes
// the script do nothing on a page that has not defined the function. Non-ASCII text and
// "</script>" are expected unescaped.
TEST(PageCallback, CompactJsonInKeyOrderCalledOnlyWhenDefined) {
  EXPECT_EQ(commands::callback_script("zuvraUpdate", {{"type", "progress"}, {"pct", 5}}),
            "window.zuvraUpdate&&window.zuvraUpdate({\"pct\":5,\"type\":\"progress\"})");
  EXPECT_EQ(commands::callback_script("zuvraDeskAuth", {{"z", "ü</script>"}, {"a", Json::array({1, 2})}}),
            "window.zuvraDeskAuth&&window.zuvraDeskAuth({\"a\":[1,2],\"z\":\"ü</script>\"})");
}

TEST(PageCallback, EvaluatedOnTheMainThreadInMainOnly) {
  fake::App app;
  commands::send_update_event(app, {{"type", "verifying"}});
  EXPECT_EQ(app.posted.size(), 1u) << "handed to the main thread";
  // The window is looked up when the posted function runs, not when the event is sent. The
  // "verifying" event finds none and is gone for good, so the window added afterwards receives
  // "ready" alone.
  app.run_posted();  // window gone: dropped
  auto w = app.add_main();
  commands::send_update_event(app, {{"type", "ready"}});
  app.run_posted();
  EXPECT_EQ(w->scripts, std::vector<std::string>{"window.zuvraUpdate&&window.zuvraUpdate({\"type\":\"ready\"})"});
}

// Scheme and host are compared without case and a port is ignored, but the path must be exactly
// /index.html: its case counts and %2E is not decoded. A query or fragment may follow the path,
// not replace it.
TEST(Navigation, OnlyTheLocalOriginStaysAndHttpsGoesToTheBrowser) {
  struct Case {
    const char* uri;
    bool allow;
    // True when the address must be handed to the opener. With both flags false the navigation is
    // dropped without any other effect.
    bool opens;
  } cases[] = {
      {"zuvra://app/index.html", true, false},
      {"zuvra://app/index.html#menu", true, false},
      {"zuvra://app/index.html?puz=abc", true, false},
      {"ZUVRA://APP/index.html", true, false},
      {"zuvra://app:1/index.html", true, false},
      // Any other path of the local origin would replace the game with an error page.
      {"zuvra://app/", false, false},
      {"zuvra://app", false, false},
      {"zuvra://app/other.html", false, false},
      {"zuvra://app/index.html/x", false, false},
      {"zuvra://app/index.htm", false, false},
      {"zuvra://app/INDEX.html", false, false},
      {"zuvra://app/x/index.html", false, false},
      {"zuvra://app/index%2Ehtml", false, false},
      {"zuvra://app?/index.html", false, false},
      {"zuvra://app#/index.html", false, false},
      {"zuvra://other/index.html", false, false},  // the scheme alone is not enough
      {"zuvra://", false, false},
      {"https://app/index.html", false, true},     // nor is the host alone
      {"https://example.test/a?b", false, true},
      {"https://zuvra.app.example/", false, true},
      {"http://app/", false, false},
      {"http://example.test/", false, false},
      {"mailto:a@example.test", false, false},
      {"file:///etc/passwd", false, false},
      {"data:text/html,hi", false, false},
      {"about:blank", false, false},
      {"javascript:1", false, false},
      {"app/index.html", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    fake::Opener opener;
    EXPECT_EQ(commands::allow_navigation(c.uri, opener), c.allow) << c.uri;
    EXPECT_EQ(opener.opened.size(), c.opens ? 1u : 0u) << c.uri;
    if (c.opens) {
      EXPECT_EQ(opener.opened[0], c.uri);
    }
  }
  // The return value only says whether the page may navigate, so it stays false for an https
  // address even when the opener reports an error.
  fake::Opener failing;
  failing.fail = "no browser";
  EXPECT_FALSE(commands::allow_navigation("https://example.test/", failing)) << "a failed hand-off is ignored";
}

}  // namespace
