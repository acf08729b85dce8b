// The updater against a local HTTPS update host (test/updatehost/host.mjs) with a test
// certificate authority made for this run.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <condition_variable>
#include <future>
#include <thread>

#include "commands/commands.h"
#include "fake_shell.h"
#include "startup/st.h"
#include "update/download.h"
#include "update/manifest.h"
#include "update_host.h"
#include "util/digits.h"
#include "util/utf8.h"

namespace {
using namespace zuvra;
using shell::CommandResult;
using shell::Json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// ---------------------------------------------------------------------------------------------
// The host, one per test process (update_host.h).

using fake::Events;
using fake::host;
using fake::pattern_digest;

// Tests the updater from reading a manifest to starting the installer, against the shared local
// host. Manifest and argument rules are tested as plain calls, while checks and downloads go
// through real requests and are judged by events, files and the host's log. Downloads share an St,
// whose downloading flag admits one at a time and whose installer slot, under its lock, names the
// verified file that update_install may start. Download::run calls the downloader on the test's
// own thread; tests of start_download must wait for its thread to end.
class UpdateHost : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!host().up()) GTEST_SKIP() << "the test update host did not start (node and openssl are needed)";
  }
  fake::Env env;
};

// ---------------------------------------------------------------------------------------------
// Manifest adjustment and reading.

TEST(ManifestAdjustment, FoldsThePlatformEntryIntoLatest) {
  // Leaves out minCode, mandatory, size and previous on purpose. The first two then take defaults,
  // while size and previous keep the values of latest.
  const Json w61 = {{"code", 61}, {"url", "https://w/x.exe"}, {"sha256", "ab"}};
  const Json latest = {{"version", "4.2.0"}, {"code", 60}, {"minCode", 55}, {"url", "https://l/"},
                       {"sha256", "cd"}, {"size", 5}, {"mandatory", true}, {"previous", "p"}, {"title", "T"}};
  struct Case {
    const char* what;
    // Keys of the platform entry win over those of latest, so code 61 replaces 60. A missing
    // minCode becomes 1 instead of keeping 55, and a missing mandatory becomes false even where
    // latest says true.
    Json in, want_latest;
  } cases[] = {
      {"a platform entry without minCode: minCode 1, mandatory false, its keys copied",
       {{"latest", latest}, {"windows", w61}},
       {{"version", "4.2.0"}, {"code", 61}, {"minCode", 1}, {"url", "https://w/x.exe"}, {"sha256", "ab"},
        {"size", 5}, {"mandatory", false}, {"previous", "p"}, {"title", "T"}}},
      {"every key, a null size and previous included",
       {{"latest", latest},
        {"windows", {{"version", "4.3.0"}, {"code", 70}, {"url", "u"}, {"size", nullptr}, {"sha256", "s"},
                     {"minCode", 65}, {"mandatory", "yes"}, {"previous", {{"version", "4.2.0"}}}}}},
       {{"version", "4.3.0"}, {"code", 70}, {"minCode", 65}, {"url", "u"}, {"sha256", "s"}, {"size", nullptr},
        {"mandatory", "yes"}, {"previous", {{"version", "4.2.0"}}}, {"title", "T"}}},
      {"no platform entry: code 0 and not mandatory, the rest kept",
       {{"latest", latest}},
       {{"version", "4.2.0"}, {"code", 0}, {"minCode", 55}, {"url", "https://l/"}, {"sha256", "cd"}, {"size", 5},
        {"mandatory", false}, {"previous", "p"}, {"title", "T"}}},
      {"an array counts as missing", {{"latest", latest}, {"windows", Json::array({w61})}},
       {{"version", "4.2.0"}, {"code", 0}, {"minCode", 55}, {"url", "https://l/"}, {"sha256", "cd"}, {"size", 5},
        {"mandatory", false}, {"previous", "p"}, {"title", "T"}}},
      {"so does a string", {{"latest", {{"code", 60}}}, {"windows", "x"}}, {{"code", 0}, {"mandatory", false}}},
  };
  for (const auto& c : cases) {
    // Works on a copy, since the adjustment changes its argument in place and the input is needed
    // again below.
    Json m = c.in;
    update::adjust_manifest(m);
    EXPECT_EQ(m["latest"], c.want_latest) << c.what;
    if (c.in.contains("windows")) {
      EXPECT_EQ(m["windows"], c.in["windows"]) << "the platform entry stays";
    }
  }
  // Without an object under "latest" there is nothing to fold into. A lone platform entry doesn't
  // create one.
  for (Json odd : {Json::array({1, 2}), Json{{"latest", "x"}}, Json{{"windows", w61}}, Json("text"), Json(nullptr)}) {
    const Json before = odd;
    update::adjust_manifest(odd);
    EXPECT_EQ(odd, before) << "left as it was: " << before.dump();
  }
}

TEST(ManifestReading, NestingLimitAndNothingButWhiteSpaceAfter) {
  // nested(128) is 128 opening and 128 closing brackets, the deepest document still read. One
  // level more must fail with the nesting named.
  const auto nested = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  EXPECT_TRUE(std::holds_alternative<Json>(update::parse_limited(nested(128))));
  const auto over = update::parse_limited(nested(129));
  ASSERT_TRUE(std::holds_alternative<std::string>(over));
  EXPECT_NE(std::get<std::string>(over).find("nesting"), std::string::npos);
  EXPECT_TRUE(std::holds_alternative<std::string>(update::parse_limited(std::string(100000, '['))))
      << "a deep document is refused without descending";
  EXPECT_TRUE(std::holds_alternative<Json>(update::parse_limited("{\"a\":[{\"b\":1}]} \r\n\t")));
  // These cover text after the value, a second value, no value at all, an object left open and a
  // trailing comma.
  for (const char* bad : {"{}a", "{} {}", "", "{", "[1,]"})
    EXPECT_TRUE(std::holds_alternative<std::string>(update::parse_limited(bad))) << bad;
}

TEST(ManifestReading, OnlyWhiteSpaceMayFollowTheValue) {
  using namespace std::string_literals;
  const struct {
    // A std::string with s literals, because a plain C string would end at the first NUL and the
    // case would test nothing.
    std::string after;
    // JSON knows four white space characters: space, tab, carriage return and line feed. Vertical
    // tab and form feed are refused, although isspace accepts them.
    bool ok;
  } cases[] = {
      {"", true},
      {" \t\r\n", true},
      {"\0"s, false},
      {"\0\0"s, false},
      {"\0junk"s, false},
      {" \0"s, false},
      {"x", false},
      {"\x01", false},
      {"\xff", false},
      {"\v", false},
      {"\f", false},
      {"{}", false},
  };
  for (const auto& c : cases) {
    const auto r = update::parse_limited("{\"a\":1}" + c.after);
    // The suffix is printed with replacement on, since dumping a byte such as 0xff would otherwise
    // throw while the message is built.
    EXPECT_EQ(std::holds_alternative<Json>(r), c.ok) << Json(c.after).dump(-1, ' ', true, Json::error_handler_t::replace);
  }
  EXPECT_TRUE(std::holds_alternative<std::string>(update::parse_limited("{\"a\":\"\0\"}"s))) << "nor inside a text";
}

TEST(ManifestReading, ALargerManifestThanTheLimitIsRefused) {
  // A text value of exactly the limit, then one byte more: the reader stops at the limit.
  const auto sized = [](std::size_t n, char pad) { return "\"" + std::string(n - 2, pad) + "\""; };
  EXPECT_TRUE(std::holds_alternative<Json>(update::parse_limited(sized(update::kMaxManifestBytes, 'a'))));
  // Valid JSON of about 20 MiB made of tiny numbers, which would take far more memory as parsed
  // values than as text.
  std::string zeros = "[0";
  while (zeros.size() < 20 * 1024 * 1024) zeros += ",0";
  // The limit covers the whole text and not just the value: "{}" with the limit's worth of spaces
  // is two bytes too long.
  for (const std::string& big : {sized(update::kMaxManifestBytes + 1, 'a'), "{}" + std::string(update::kMaxManifestBytes, ' '),
                                 zeros + "]"}) {
    const auto r = update::parse_limited(big);
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << big.size();
    EXPECT_NE(std::get<std::string>(r).find("larger than 262144 bytes"), std::string::npos) << std::get<std::string>(r);
  }
}

TEST(ManifestReading, AddressCarriesTheSecondsAndAnEarlyClockIsZero) {
  EXPECT_EQ(update::manifest_address("https://h/g.json", 1700000000), "https://h/g.json?t=1700000000");
  // A clock before 1970 gives negative seconds, which are raised to 0 so that no minus sign gets
  // into the address.
  EXPECT_EQ(update::manifest_address("https://h/g.json", -5), "https://h/g.json?t=0");
}

TEST(UpdateCheck, WithoutAnUpdateHostTheCheckSaysSoAndReachesNothing) {
  fake::Env env;
  // A default Config names no manifest address. The result must be the fixed text, with the same
  // "net: " start as other failed checks.
  const auto r = update::fetch_manifest(update::Config{}, *env.services);
  ASSERT_TRUE(std::holds_alternative<std::string>(r));
  EXPECT_EQ(std::get<std::string>(r), update::kNotConfigured);
  EXPECT_TRUE(std::get<std::string>(r).starts_with("net: "));
}

TEST_F(UpdateHost, ARealCheckAnswersTheAdjustedManifestWithTheBuildCode) {
  const Json manifest = {{"schema", 1},
                         {"latest", {{"version", "4.2.0"}, {"code", 60}, {"minCode", 55}, {"notes", "Yeni"}}},
                         {"windows", {{"code", 61}, {"url", "https://updates.zuvra.test/releases/a.exe"},
                                      {"sha256", std::string(64, 'a')}}}};
  // Served with indentation, so the compact form expected below shows that the answer is written
  // anew and not passed through.
  host().put("/raw/guncelleme.json", manifest.dump(2));
  const auto r = update::fetch_manifest(host().config(), *env.services);
  // The text after << is evaluated only on failure, so reading the string alternative there can't
  // throw when the check succeeded.
  ASSERT_TRUE(std::holds_alternative<Json>(r)) << std::get<std::string>(r);
  const Json& answer = std::get<Json>(r);
  EXPECT_TRUE(answer["code"].is_number_unsigned());
  EXPECT_EQ(answer["code"], 50);
  // Starts from the served manifest, since everything but "latest" must come back untouched, the
  // platform entry included.
  Json want = manifest;
  want["latest"] = {{"version", "4.2.0"}, {"code", 61}, {"minCode", 1}, {"mandatory", false}, {"notes", "Yeni"},
                    {"url", "https://updates.zuvra.test/releases/a.exe"}, {"sha256", std::string(64, 'a')}};
  EXPECT_EQ(answer["manifest"], want);
  EXPECT_TRUE(answer.dump().starts_with("{\"code\":50,\"manifest\":{\"latest\":{\"code\":61,"))
      << "compact, members in key order";

  const auto reqs = host().requests();
  ASSERT_FALSE(reqs.empty());
  // The check has returned, so its request is the last one in the log.
  const Json& last = reqs.back();
  EXPECT_EQ(last["path"], "/raw/guncelleme.json");
  // A fixed number of seconds can be expected because the time comes from the services handed in,
  // not from the machine's clock.
  EXPECT_EQ(last["query"], "?t=1700000000");
  EXPECT_EQ(last["ua"], "ZUVRA-Windows/4.1.0");
}

TEST_F(UpdateHost, FailuresAreNetWithTheReason) {
  host().put("/raw/letter.json", "{}a");
  host().put("/raw/ok.json", "{\"schema\":1}");
  host().put("/raw/trunc.json", "{\"schema\":");
  host().put("/raw/ff.json", "\x7b\x22\x61\x22\x3a\x22\xff\x22\x7d");
  // The length is given so that the last byte, a NUL, is part of the body. Built from the C string
  // alone, the text would stop before it.
  host().put("/raw/nul.json", std::string("\x7b\x22\x61\x22\x3a\x31\x7d\x00", 8));
  host().put("/raw/big.json", "{\"notes\":\"" + std::string(20 * 1024 * 1024, 'n') + "\"}");
  struct Case {
    const char* what;
    std::string path;
    // False connects to the host's second port, whose certificate the configured authority did not
    // sign.
    bool trusted;
    const char* reason;  // part of the text after "net: "; nothing: the check succeeds
  } cases[] = {
      {"a 404", "/raw/status-404/guncelleme.json", true, "404"},
      {"a 500", "/raw/status-500/guncelleme.json", true, "500"},
      {"a certificate of another authority", "/raw/ok.json", false, "certificate"},
      {"a redirect to plain http", "/raw/to-http/ok.json", true, "http"},
      {"five redirects are followed", "/raw/redirect-5/ok.json", true, nullptr},
      {"a sixth is refused", "/raw/redirect-6/ok.json", true, "redirect"},
      {"128 levels of nesting are read", "/raw/nest-128/n.json", true, nullptr},
      {"129 are refused", "/raw/nest-129/n.json", true, "nesting"},
      {"an object followed by a letter", "/raw/letter.json", true, "parse error"},
      {"a body cut short", "/raw/trunc.json", true, "parse error"},
      {"a byte that is not UTF-8", "/raw/ff.json", true, "utf-8"},
      {"a NUL after the value", "/raw/nul.json", true, "nul"},
      {"20 MB with its length announced", "/raw/big.json", true, "larger than 262144 bytes"},
      {"20 MB in chunks", "/raw/chunked/big.json", true, "larger than 262144 bytes"},
  };
  for (const auto& c : cases) {
    const auto r = update::fetch_manifest(host().config(c.path, c.trusted), *env.services);
    if (!c.reason) {
      EXPECT_TRUE(std::holds_alternative<Json>(r)) << c.what << ": " << std::get<std::string>(r);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.what;
    const std::string& e = std::get<std::string>(r);
    EXPECT_TRUE(e.starts_with("net: ")) << c.what << ": " << e;
    // Reasons are compared in lower case because parts of them are written by the libraries. The
    // cast to unsigned char is needed, as tolower is undefined for negative values.
    std::string low = e;
    for (char& ch : low) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_NE(low.find(c.reason), std::string::npos) << c.what << ": " << e;
  }
  // Counts over the whole log, so another test in this program that asks for the same path would
  // break it. The refused certificate, the redirect to http and the sixth redirect must end before
  // a request for the file itself.
  EXPECT_EQ(host().count("/raw/ok.json"), 1u) << "only the five redirects reach the file";
}

TEST_F(UpdateHost, TheCommandAnswersFromItsThreadWhileTheMainThreadGoesOn) {
  // The test program's own settings: the test host named through the environment.
  env.vars["ZUVRA_TEST_UPDATE_CA"] = host().ca.string();
  env.vars["ZUVRA_TEST_UPDATE_ADDR"] = "127.0.0.1:" + std::to_string(host().port);
  host().put("/raw/guncelleme.json", R"({"schema":1,"latest":{"version":"4.1.0","code":50}})");
  // The 600 ms leave time to see that the handler has returned while the answer is still
  // outstanding.
  host().hold("/raw/guncelleme.json", 600);
  fake::App app;
  auto handler = commands::make_command_handler(env.services);
  std::mutex m;
  std::condition_variable cv;
  std::optional<CommandResult> got;
  // The callback runs on another thread and refers to locals of this test, so the test waits for
  // it before it ends.
  shell::Invocation inv{"update_check", Json::object(), "main", [&](CommandResult r) {
                          std::lock_guard lock(m);
                          got = std::move(r);
                          cv.notify_all();
                        }};
  ASSERT_TRUE(handler(inv, app));
  {
    std::lock_guard lock(m);
    EXPECT_FALSE(got) << "the handler returned before the host answered";
  }
  std::unique_lock lock(m);
  ASSERT_TRUE(cv.wait_for(lock, 30s, [&] { return got.has_value(); }));
  ASSERT_TRUE(got->ok) << got->error;
  EXPECT_EQ(got->value["code"], 50);
  // The served code is 50, but without a platform entry the adjustment sets it to 0.
  EXPECT_EQ(got->value["manifest"]["latest"]["code"], 0) << "no platform entry: no update";
  // The path is shared with other tests, which would otherwise wait 600 ms as well.
  host().hold("/raw/guncelleme.json", 0);
}

TEST_F(UpdateHost, AFailedCheckReachesThePageAsAFailureInValidUtf8) {
  env.vars["ZUVRA_TEST_UPDATE_CA"] = host().ca.string();
  env.vars["ZUVRA_TEST_UPDATE_ADDR"] = "127.0.0.1:" + std::to_string(host().port);
  host().put("/raw/guncelleme.json", "\x7b\x22\x61\x22\x3a\x22\xff\x22\x7d");
  fake::App app;
  auto handler = commands::make_command_handler(env.services);
  // A promise can be set once, so a second answer to the same call would throw instead of passing
  // unseen.
  std::promise<CommandResult> p;
  shell::Invocation inv{"update_check", Json::object(), "main", [&](CommandResult r) { p.set_value(std::move(r)); }};
  ASSERT_TRUE(handler(inv, app));
  auto f = p.get_future();
  ASSERT_EQ(f.wait_for(30s), std::future_status::ready);
  const CommandResult r = f.get();
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.error.starts_with("net: ")) << r.error;
  EXPECT_TRUE(utf8::valid(r.error)) << "the reader quotes the bad byte; the page must get a text it can read";
  // These three bytes are U+FFFD, the replacement character, in UTF-8.
  EXPECT_NE(r.error.find("\xEF\xBF\xBD"), std::string::npos) << "the byte is replaced, not dropped";
}

// ---------------------------------------------------------------------------------------------
// Download.

TEST(DownloadChecks, AddressAndDigest) {
  // Prefixes are compared exactly, case included, and the address must end in lower-case ".exe".
  // Two dots in a row are refused anywhere, so "ZUVRA..exe" fails although it would not leave the
  // folder.
  update::Config cfg{"", {"https://h.test/raw/", "https://h.test/releases/"}, "", ""};
  struct Url {
    std::string url;
    bool ok;
  } urls[] = {
      {"https://h.test/releases/ZUVRA-4.2.0.exe", true},
      {"https://h.test/raw/v/ZUVRA.exe", true},
      {"https://h.test/releases/ZUVRA.EXE", false},
      {"https://h.test/releases/ZUVRA..exe", false},
      {"https://h.test/releases/../x.exe", false},
      {"https://h.test/other/ZUVRA.exe", false},
      {"https://H.test/releases/ZUVRA.exe", false},
      {"http://h.test/releases/ZUVRA.exe", false},
      {"https://h.test/releases/ZUVRA.exe?x", false},
      {"https://h.test/releases", false},
      {"", false},
  };
  // The function returns the failure, if there is one, so an empty result means that the address
  // is accepted.
  for (const auto& u : urls) EXPECT_EQ(!update::check_release_url(u.url, cfg), u.ok) << u.url;
  EXPECT_TRUE(update::check_release_url("https://h.test/releases/a.exe", update::Config{}))
      << "no configured prefix accepts nothing";

  const std::string hex = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  std::string upper = hex;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Either case is accepted, but the result is lower case, which is the form the computed digest
  // has.
  EXPECT_EQ(update::expected_digest(hex), hex);
  EXPECT_EQ(update::expected_digest(upper), hex);
  // In turn 63 digits, 65 digits, a letter outside a to f, a space at the end and an empty text.
  for (const std::string& bad : {hex.substr(1), hex + "0", hex.substr(1) + "g", hex.substr(1) + " ", std::string()})
    EXPECT_FALSE(update::expected_digest(bad)) << bad;
  // The name takes the first 12 digits of the digest, so one release maps to one file and
  // different releases can lie side by side.
  EXPECT_EQ(update::installer_name(hex), "ZUVRA-Setup-0123456789ab.exe");

  const unsigned char bytes[] = {0x00, 0x0f, 0xa5, 0xff};
  // The bytes 0x00 and 0x0f show that each byte gives two digits, leading zeros included.
  EXPECT_EQ(digits::hex_lower(bytes, 4), "000fa5ff");
}

TEST(DownloadChecks, ContentLengthReading) {
  struct Case {
    std::optional<std::string> text;
    // Zero stands for an unknown length as well as for a real 0. A number one above the 64-bit
    // maximum gives 0 and is neither wrapped nor clamped, and a stray character spoils the whole
    // text.
    std::uint64_t want;
  } cases[] = {
      {"1000", 1000}, {"+1000", 1000}, {"0", 0}, {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", 0}, {std::nullopt, 0}, {"", 0}, {"+", 0}, {"-", 0}, {"-5", 0}, {"1e3", 0},
      {"1 000", 0}, {"0x10", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(update::content_length(c.text), c.want) << c.text.value_or("(none)");
}

class Download : public UpdateHost {
 protected:
  fake::TempDir tmp;
  St st{false};
  Events events;

  // Downloads go under the test's own temporary folder but keep the program's size cap.
  update::Place place() const { return {tmp.path, update::kSizeCap}; }
  fs::path folder() const { return tmp.path / update::kFolderName; }
  fs::path file(const std::string& digest) const { return folder() / update::installer_name(digest); }

  // Runs the download to its end on this thread, so the events are complete on return. It doesn't
  // check arguments or empty the slot, which start_download does; a test that depends on those
  // must do them itself.
  void run(const std::string& path, const std::string& digest, std::uint64_t size) {
    const update::Config cfg = host().config();
    auto agent = update::http_agent(cfg, *env.services);
    ASSERT_TRUE(agent);
    // Set by hand, as the downloader expects its caller to have claimed the flag and clears it
    // itself.
    st.downloading = true;
    update::download_update(st, *agent, events.sink(), "https://updates.zuvra.test" + path, digest, size, place());
    EXPECT_FALSE(st.downloading) << "the flag is cleared at the end";
  }
  // Returns a copy made under the lock, because a download's thread may be writing the slot.
  std::optional<fs::path> slot() {
    std::lock_guard lock(st.installer_lock);
    return st.installer;
  }
};

TEST_F(Download, AVerifiedFileWithProgressIsKeptPrivateAndStored) {
  const std::string digest = pattern_digest(200000);
  run("/releases/bytes-200000/ZUVRA.exe", digest, 200000);
  EXPECT_EQ(events.types(), (std::vector<std::string>{"verifying", "ready"}));
  const auto p = events.pcts();
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.back(), 100);
  for (std::size_t i = 1; i < p.size(); ++i) EXPECT_LT(p[i - 1], p[i]) << "never repeated, never lower";
  // Whole percentages from 0 to 100 allow 101 different values, so strictly rising ones can't
  // exceed that.
  EXPECT_LE(p.size(), 101u);
  EXPECT_EQ(slot(), file(digest));
  EXPECT_EQ(fs::file_size(file(digest)), 200000u);
  struct stat s {};
  ASSERT_EQ(stat(folder().c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 0777, 0700u) << "the folder is private";
  ASSERT_EQ(stat(file(digest).c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 0777, 0700u) << "the installer may be started, by us only";
  // The first event must be progress. Its members are in key order, which puts "pct" ahead of
  // "type".
  const auto ev = events.list.front().dump();
  EXPECT_TRUE(ev.starts_with("{\"pct\":")) << ev;
}

TEST_F(Download, SizeArgumentAndContentLengthDecideTheProgress) {
  // No size and no Content-Length: no progress at all.
  const std::string d1 = pattern_digest(150000);
  // A size of 0 means the page gave none. With a chunked body there is no total left to work out a
  // percentage from.
  run("/releases/chunked/bytes-150000/a.exe", d1, 0);
  EXPECT_TRUE(events.pcts().empty());
  EXPECT_EQ(events.types(), (std::vector<std::string>{"verifying", "ready"}));
  // No size, but a Content-Length: progress up to 100.
  events.list.clear();
  run("/releases/bytes-150000/a.exe", d1, 0);
  ASSERT_FALSE(events.pcts().empty());
  EXPECT_EQ(events.pcts().back(), 100);
  EXPECT_EQ(events.types(), (std::vector<std::string>{"verifying", "ready"}));
}

TEST_F(Download, WrongSizesAndDigestsLeaveNoFile) {
  // Too many bytes are noticed while they arrive, so "verifying" is not sent. Too few can be known
  // only at the end, after it. In the last case the size fits and the digest is that of 4999
  // bytes, so the hash alone decides.
  struct Case {
    const char* what;
    std::string path;
    std::string digest;
    std::uint64_t size;
    std::vector<std::string> want;
  } cases[] = {
      {"one byte over the size", "/releases/bytes-1001/a.exe", pattern_digest(1001), 1000, {"error:size"}},
      {"one byte short", "/releases/bytes-999/a.exe", pattern_digest(999), 1000, {"verifying", "error:size"}},
      {"a different digest", "/releases/bytes-5000/a.exe", pattern_digest(4999), 5000, {"verifying", "error:hash"}},
  };
  for (const auto& c : cases) {
    events.list.clear();
    run(c.path, c.digest, c.size);
    EXPECT_EQ(events.types(), c.want) << c.what;
    EXPECT_FALSE(fs::exists(file(c.digest))) << c.what;
    EXPECT_FALSE(slot()) << c.what;
  }
  // Checks the exact text of the last case's event: a code and a type, nothing more.
  EXPECT_EQ(events.list.back().dump(), R"({"code":"hash","type":"error"})");
}

TEST_F(Download, RequestFailuresAreNetWithoutAFile) {
  const std::string d = pattern_digest(10);
  // None of these deliver a file to look at, so the error is the only event and "verifying" must
  // be absent.
  for (const char* path : {"/releases/status-404/a.exe", "/releases/to-http/bytes-10/a.exe", "/releases/redirect-6/bytes-10/a.exe"}) {
    events.list.clear();
    run(path, d, 10);
    EXPECT_EQ(events.types(), std::vector<std::string>{"error:net"}) << path;
    EXPECT_FALSE(fs::exists(file(d))) << path;
  }
  events.list.clear();
  run("/releases/redirect-5/bytes-10/a.exe", d, 10);
  EXPECT_EQ(events.types(), (std::vector<std::string>{"verifying", "ready"})) << "five redirects are followed";
}

TEST_F(Download, TheFolderMustBeOursAlone) {
  const std::string d = pattern_digest(10);
  // Tries the same small download each time, so the state of the folder is the one thing that
  // differs between attempts.
  const auto attempt = [&](const char* what) {
    events.list.clear();
    run("/releases/bytes-10/a.exe", d, 10);
    EXPECT_EQ(events.types(), std::vector<std::string>{"error:space"}) << what;
    EXPECT_FALSE(slot()) << what;
  };
  // A link in the folder's place, to a folder that would otherwise do.
  const fs::path elsewhere = tmp.path / "elsewhere";
  fs::create_directory(elsewhere);
  // The target is private and ours, so it would pass on its own and the link is the only reason
  // left to refuse.
  fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory_symlink(elsewhere, folder());
  attempt("a link in place of the folder");
  EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing written through the link";
  // Removes the link itself; the folder it points to stays and is used again below.
  fs::remove(folder());
  // Someone else's folder.
  fs::create_directory(folder());
  fs::permissions(folder(), fs::perms::owner_all, fs::perm_options::replace);
  // Giving a folder away needs root, so this attempt is left out when the tests run as an ordinary
  // user.
  if (geteuid() == 0 && chown(folder().c_str(), 65534, 65534) == 0) attempt("a folder owned by another user");
  fs::remove(folder());
  // Ours, but open to others.
  fs::create_directory(folder());
  // This is mode 0755: owned by us, yet open to others for reading and entering.
  fs::permissions(folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec, fs::perm_options::replace);
  attempt("a folder others can read");
  fs::remove(folder());
  // A private folder, but a link where the file goes.
  fs::create_directory(folder());
  fs::permissions(folder(), fs::perms::owner_all, fs::perm_options::replace);
  // The link leads to a file with known text. If the download followed it, "keep" would be
  // overwritten.
  fake::write(elsewhere / "target", "keep");
  fs::create_symlink(elsewhere / "target", file(d));
  attempt("a link in place of the file");
  EXPECT_EQ(fake::read(elsewhere / "target"), "keep");
  fs::remove(file(d));
  // And made fresh when missing, with missing parents.
  fs::remove_all(folder());
  events.list.clear();
  run("/releases/bytes-10/a.exe", d, 10);
  EXPECT_EQ(events.types(), (std::vector<std::string>{"verifying", "ready"}));
}

TEST_F(Download, ExactlyTheCapIsAcceptedAndOneByteMoreIsNot) {
  const std::uint64_t cap = update::kSizeCap;
  // The cap is 300 * 1024 * 1024 bytes. The number is written out so that a changed constant is
  // noticed here.
  ASSERT_EQ(cap, 314572800u);
  const std::string at = pattern_digest(cap);
  // Chunked and without a size, so neither the page nor a header announces the total and the count
  // of received bytes has to enforce the cap.
  run("/releases/chunked/bytes-" + std::to_string(cap) + "/a.exe", at, 0);
  EXPECT_EQ(events.types(), (std::vector<std::string>{"verifying", "ready"}));
  EXPECT_EQ(fs::file_size(file(at)), cap);
  // The second run uses the same digest and so the same file name. A file left over from the first
  // would spoil the check that none exists.
  fs::remove(file(at));
  events.list.clear();
  run("/releases/chunked/bytes-" + std::to_string(cap + 1) + "/a.exe", at, 0);
  EXPECT_EQ(events.types(), std::vector<std::string>{"error:size"});
  EXPECT_FALSE(fs::exists(file(at)));
}

TEST_F(Download, OneAtATimeAndTheSlotIsEmptiedWhenOneStarts) {
  const update::Config cfg = host().config();
  const std::string digest = pattern_digest(4000);
  fs::create_directory(folder());
  fs::permissions(folder(), fs::perms::owner_all, fs::perm_options::replace);
  // An earlier installer lies under the very name the new download will use, and the slot points
  // to it.
  fake::write(file(digest), "an earlier verified file");
  {
    std::lock_guard lock(st.installer_lock);
    st.installer = file(digest);
  }
  // Invalid requests fail first, even while nothing runs or later while one does.
  EXPECT_EQ(update::start_download(st, cfg, *env.services, events.sink(), "https://updates.zuvra.test/releases/a.EXE",
                                   digest, 0, place()).error, "url");
  // The address is valid here, so the error is about the digest.
  EXPECT_EQ(update::start_download(st, cfg, *env.services, events.sink(), "https://updates.zuvra.test/releases/a.exe",
                                   "xyz", 0, place()).error, "hash");
  EXPECT_TRUE(slot()) << "a refused request changes nothing";

  // The host holds this answer for 800 ms, which keeps the first download running while the next
  // requests are made.
  const std::string held = "/releases/hold-800/bytes-4000/a.exe";
  auto r1 = update::start_download(st, cfg, *env.services, events.sink(), "https://updates.zuvra.test" + held, digest,
                                   4000, place());
  EXPECT_TRUE(r1.ok);
  // Already set when start_download returns, so a second request made right away finds it.
  EXPECT_TRUE(st.downloading);
  EXPECT_FALSE(slot()) << "nothing verified to start until this download is";
  auto r2 = update::start_download(st, cfg, *env.services, events.sink(),
                                   "https://updates.zuvra.test/releases/bytes-10/b.exe", pattern_digest(10), 10, place());
  // The page gets a success although nothing new is started; it goes on following the events of
  // the running download.
  EXPECT_TRUE(r2.ok) << "a second request succeeds";
  // Arguments are checked before the running download is considered, so a bad address still fails.
  EXPECT_EQ(update::start_download(st, cfg, *env.services, events.sink(), "https://updates.zuvra.test/x/a.exe", digest,
                                   0, place()).error, "url");
  ASSERT_TRUE(events.wait_end());
  // The last event can arrive shortly before the thread clears the flag, so this waits up to 2 s
  // for it.
  for (int i = 0; i < 200 && st.downloading; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(st.downloading);
  EXPECT_EQ(events.types(), (std::vector<std::string>{"verifying", "ready"}));
  EXPECT_EQ(host().count("/releases/bytes-10/b.exe"), 0u) << "the second download never started";
  EXPECT_EQ(slot(), file(digest));
  // The earlier text is gone from the file and the 4000 bytes are in its place.
  EXPECT_EQ(fs::file_size(file(digest)), 4000u);
}

TEST_F(Download, AFailedRedownloadLeavesNothingToStart) {
  const std::string digest = pattern_digest(3000);
  run("/releases/bytes-3000/a.exe", digest, 3000);
  ASSERT_EQ(slot(), file(digest));
  // The same release again, cut short by the host: the file is rewritten, the slot emptied.
  events.list.clear();
  {
    std::lock_guard lock(st.installer_lock);
    st.installer.reset();  // as start_download does
  }
  // The host sends 2999 bytes while the page asks for 3000 under the first file's digest, so the
  // same file name is written again.
  run("/releases/bytes-2999/a.exe", digest, 3000);
  EXPECT_EQ(events.types(), (std::vector<std::string>{"verifying", "error:size"}));
  fake::App app;
  // With the slot empty there is nothing to start, whatever may lie in the folder.
  EXPECT_EQ(update::update_install(app, st, *env.services, events.sink()).error, "install");
}

using fake::FileSizeLimit;

TEST_F(Download, EveryFailureRemovesWhatTheDownloadWrote) {
  const std::string d = pattern_digest(200000);
  struct Case {
    const char* what;
    // The first path announces 300000 bytes and sends 200000, so the connection ends early. With
    // size 0 its progress is worked out from the announced length.
    std::string path;
    std::uint64_t size;
    rlim_t disk;  // bytes a file may reach; 0: no limit
    const char* want;
  } cases[] = {
      {"the body cut off part way", "/releases/length-300000/bytes-200000/a.exe", 0, 0, "error:net"},
      {"the disk full part way", "/releases/bytes-200000/a.exe", 200000, 100000, "error:space"},
  };
  for (const auto& c : cases) {
    events.list.clear();
    {
      // The limit lasts to the end of this block, so it is lifted before the expectations and
      // before the next case.
      std::optional<FileSizeLimit> full;
      if (c.disk) full.emplace(c.disk);
      run(c.path, d, c.size);
    }
    EXPECT_EQ(events.types(), std::vector<std::string>{c.want}) << c.what;
    EXPECT_FALSE(events.pcts().empty()) << c.what << ": part of the file was written";
    EXPECT_FALSE(fs::exists(file(d))) << c.what;
    EXPECT_FALSE(slot()) << c.what;
  }
}

TEST_F(Download, AFailedDownloadTakesTheInstallerItReplacedAlong) {
  const update::Config cfg = host().config();
  const auto start = [&](const std::string& path, const std::string& digest, std::uint64_t size) {
    // Without this, wait_end() would find the previous download's last event and return at once.
    events.list.clear();
    ASSERT_TRUE(update::start_download(st, cfg, *env.services, events.sink(), "https://updates.zuvra.test" + path,
                                       digest, size, place()).ok);
    ASSERT_TRUE(events.wait_end());
    // A start while the flag is still set would succeed without downloading, so each call waits
    // here for up to 5 s until the thread is done.
    for (int i = 0; i < 500 && st.downloading; ++i) std::this_thread::sleep_for(10ms);
  };
  const std::string a = pattern_digest(2000), b = pattern_digest(3000), c = pattern_digest(4000);
  start("/releases/bytes-2000/a.exe", a, 2000);
  ASSERT_EQ(slot(), file(a));
  // A later release verified: the earlier installer stays beside it.
  start("/releases/bytes-3000/b.exe", b, 3000);
  EXPECT_EQ(events.types(), (std::vector<std::string>{"verifying", "ready"}));
  EXPECT_EQ(slot(), file(b));
  // Files are named after their digest, so the second release does not overwrite the first.
  EXPECT_TRUE(fs::exists(file(a)));
  // One that fails: nothing can start the installer whose place it took, so that goes too.
  start("/releases/status-404/c.exe", c, 4000);
  EXPECT_EQ(events.types(), std::vector<std::string>{"error:net"});
  EXPECT_FALSE(slot());
  EXPECT_FALSE(fs::exists(file(b)));
  EXPECT_TRUE(fs::exists(file(a))) << "only the one the slot held";
  // The same release again, failing before a byte arrived: its earlier copy goes as well.
  start("/releases/bytes-2000/a.exe", a, 2000);
  ASSERT_EQ(slot(), file(a));
  // Same digest as the file in the slot, and the host answers 404 before sending any of the
  // installer. The old copy must go even though this download never wrote to it.
  start("/releases/status-404/a.exe", a, 2000);
  EXPECT_EQ(events.types(), std::vector<std::string>{"error:net"});
  EXPECT_FALSE(fs::exists(file(a)));
}

// ---------------------------------------------------------------------------------------------
// Installer start.

class Install : public ::testing::Test {
 protected:
  fake::TempDir tmp;
  fake::Env env;
  fake::App app;
  St st{false};
  Events events;

  // Leaves things as a finished download would, without the host: a private folder, an executable
  // file in it and the slot pointing to it. The body is usually a short shell script, which can be
  // run like a program.
  fs::path installer(const std::string& body) {
    const fs::path dir = tmp.path / update::kFolderName;
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path p = dir / "ZUVRA-Setup-0123456789ab.exe";
    fake::write(p, body);
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace);
    std::lock_guard lock(st.installer_lock);
    st.installer = p;
    return p;
  }
};

TEST_F(Install, StartsTheVerifiedFileWithItsArgumentsThenExitsAfter700ms) {
  const fs::path out = tmp.path / "args.txt";
  // The script writes each argument on a line of its own, so the text shows their number and
  // order.
  installer("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out.string() + "'\n");
  const CommandResult r = update::update_install(app, st, *env.services, events.sink());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.value.is_null());
  EXPECT_EQ(events.types(), std::vector<std::string>{"installing"});
  for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(10ms);
  // The shell creates the file when it opens it, before the arguments are written, so this waits
  // for content as well as for the name.
  for (int i = 0; i < 100 && fake::read(out).empty(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(fake::read(out), "/P\n/R\n");
  // The fake services store the delayed call instead of running it, so the test sees the delay
  // without waiting for it.
  ASSERT_EQ(env.delayed.size(), 1u);
  EXPECT_EQ(env.delayed[0].delay, 700ms);
  EXPECT_TRUE(app.exits.empty()) << "not before the delay";
  // Run by hand in place of the timer; only now may the app be asked to exit.
  env.delayed[0].fn();
  EXPECT_EQ(app.exits, std::vector<int>{0});
}

TEST_F(Install, NothingVerifiedOrNothingStartableFails) {
  EXPECT_EQ(update::update_install(app, st, *env.services, events.sink()).error, "install") << "no download yet";
  const fs::path p = installer("#!/bin/sh\nexit 0\n");
  // The slot still names the file, so a filled slot alone is not enough to start something.
  fs::remove(p);
  EXPECT_EQ(update::update_install(app, st, *env.services, events.sink()).error, "install") << "the file was deleted";
  // The file has its execute permission, but its content is neither a script nor a program, so the
  // failure comes from starting it.
  installer("MZ not a program here");
  EXPECT_EQ(update::update_install(app, st, *env.services, events.sink()).error, "install") << "not executable";
  const fs::path link = installer("#!/bin/sh\nexit 0\n");
  // The link leads to a script that would run, and its name is the one in the slot, so being a
  // link is the reason for the refusal.
  fs::rename(link, tmp.path / "real");
  fs::create_symlink(tmp.path / "real", link);
  EXPECT_EQ(update::update_install(app, st, *env.services, events.sink()).error, "install") << "a link in its place";
  // The failures above must send no "installing" event and plan no exit, or the app would close
  // with no installer running.
  EXPECT_TRUE(events.list.empty());
  EXPECT_TRUE(env.delayed.empty());
}

// ---------------------------------------------------------------------------------------------
// The commands' arguments.

TEST(UpdateCommands, ArgumentErrorsComeBeforeAnyCheck) {
  fake::Env env;
  fake::App app;
  // The commands look up their St in the app's state, so it has to be placed there before the
  // first call.
  app.state().manage(std::make_shared<St>(false));
  auto handler = commands::make_command_handler(env.services);
  const auto call = [&](const std::string& cmd, Json args) {
    // Stays empty if the handler has not answered by the time it returns, so the checks below also
    // show that these errors come within the call.
    std::optional<CommandResult> got;
    shell::Invocation inv{cmd, std::move(args), "main", [&](CommandResult r) { got = std::move(r); }};
    EXPECT_TRUE(handler(inv, app));
    return got;
  };
  // Address and digest are wrong as well. An error that names "size" therefore shows that the
  // argument's type is looked at before either of them.
  const Json good = {{"url", "https://x/bad"}, {"sha256", "no"}};
  std::vector<Json> bad_sizes = {good};  // missing
  // A size must be a whole number of at least 0: negative, fractional, text, null and array are
  // each refused.
  for (Json size : {Json(-1), Json(1.5), Json("10"), Json(nullptr), Json::array({1})}) {
    Json args = good;
    args["size"] = size;
    bad_sizes.push_back(args);
  }
  for (const Json& args : bad_sizes) {
    auto r = call("update_download", args);
    ASSERT_TRUE(r) << args.dump();
    EXPECT_NE(r->error.find("\"size\""), std::string::npos) << r->error;
    EXPECT_NE(r->error.find("update_download"), std::string::npos) << r->error;
  }
  Json args = good;
  // Zero is a valid size, so the check moves on. The digest "no" is bad too, yet the address is
  // reported first.
  args["size"] = 0;
  EXPECT_EQ(call("update_download", args)->error, "url") << "then the address";
  EXPECT_EQ(call("update_install", Json::object())->error, "install");
  // An app without an St gets the shell's own message for missing state, not the "install" error
  // of an empty slot.
  fake::App bare;
  std::optional<CommandResult> got;
  shell::Invocation inv{"update_install", Json::object(), "main", [&](CommandResult r) { got = std::move(r); }};
  handler(inv, bare);
  EXPECT_EQ(got->error, shell::missing_state_error("st", "update_install"));
}

}  // namespace
