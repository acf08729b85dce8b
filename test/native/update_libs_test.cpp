// The updater with other libraries than the system's: an older libcurl that refuses options, a
// damaged libcurl, no libcrypto. A library is opened once per process and found through
// LD_LIBRARY_PATH, so each case runs the updater in a process of its own (test/native/child).
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/opensslv.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fake_shell.h"
#include "update/download.h"
#include "update_host.h"

namespace {
using namespace zuvra;
using fake::host;
using fake::Json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the updater in a child process against a chosen library folder and judges it by exit
// status, printed JSON lines and the host's request log. The fixture builds the arguments,
// run_child sets the environment, reads the output to its end and reaps the child, and Outcome
// holds the result. A crash in the loader therefore becomes a failed expectation here and does not
// end the test program. The ELF helpers make damaged copies of the real libcurl for these runs.
struct Outcome {
  bool exited = false;  // ended by itself, not by a signal
  int code = -1;
  std::vector<Json> lines;
  std::string out;
  // The check's one line.
  Json check() const { return lines.empty() ? Json::object() : lines.front(); }
  // Empty both when the check succeeded and when no line came, so callers also look at exited or
  // at the answer.
  std::string error() const { return check().value("error", ""); }
  // The download's events.
  std::vector<std::string> events() const {
    std::vector<Json> list;
    for (const auto& l : lines)
      if (l.contains("type")) list.push_back(l);
    return fake::event_types(list);
  }
};

// The updater program with LD_LIBRARY_PATH=libdir and the extra variables.
Outcome run_child(const fs::path& libdir, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& vars = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view kv = *e;
    // Old values are dropped and not just followed by new ones, because a lookup usually finds the
    // first of two equal names. It also keeps one case's test settings out of another.
    if (!kv.starts_with("LD_LIBRARY_PATH=") && !kv.starts_with("ZUVRA_TEST_CURL_")) env.emplace_back(kv);
  }
  env.push_back("LD_LIBRARY_PATH=" + libdir.string());
  for (const auto& [k, v] : vars) env.push_back(k + "=" + v);
  std::vector<std::string> argv = {ZUVRA_UPDATER_CHILD};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> envp, argp;
  // The pointers are taken once both vectors are complete. A later push_back could move the
  // strings and leave these pointing at freed memory.
  for (auto& s : env) envp.push_back(s.data());
  for (auto& s : argv) argp.push_back(s.data());
  envp.push_back(nullptr);
  argp.push_back(nullptr);

  Outcome r;
  int out[2];
  // Close-on-exec shuts both pipe ends in the child, while the copy made on descriptor 1 does not
  // carry the flag and stays open.
  if (pipe2(out, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argp[0], &fa, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // With the parent's write end closed, the read below returns 0 once the child is gone. Otherwise
  // it would wait for the whole deadline.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return r;
  }
  const auto end = std::chrono::steady_clock::now() + 120s;
  pollfd p{out[0], POLLIN, 0};
  while (std::chrono::steady_clock::now() < end) {
    if (poll(&p, 1, 500) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    r.out.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  // A child that hangs past the deadline is killed first, or waitpid would block without limit.
  // The outcome then shows exited false and code -9.
  if (std::chrono::steady_clock::now() >= end) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exited = WIFEXITED(status);
  // Signals are stored as negative numbers to keep them apart from exit codes: a segmentation
  // fault gives -11, a plain exit with 3 gives 3.
  r.code = r.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
  std::size_t start = 0;
  // Takes lines that end in a newline. Text that is not JSON is skipped here but stays in out for
  // the failure messages, and the line with "end" is left out so that check() finds the answer
  // first.
  for (std::size_t nl; (nl = r.out.find('\n', start)) != std::string::npos; start = nl + 1) {
    Json j = Json::parse(r.out.substr(start, nl - start), nullptr, false);
    if (!j.is_discarded() && !j.contains("end")) r.lines.push_back(std::move(j));
  }
  return r;
}

class OddLibraries : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running.
    if (!host().up()) GTEST_SKIP() << "the test update host did not start (node and openssl are needed)";
    host().put("/raw/fine.json", "{\"schema\":1}");
  }
  std::string addr() const { return "127.0.0.1:" + std::to_string(host().port); }
  Outcome check(const fs::path& libdir, const std::string& path, const std::string& refuse = "",
                std::map<std::string, std::string> vars = {}) {
    // Set even when empty, and after the caller's variables, so the refuse argument wins over an
    // entry of the same name.
    vars["ZUVRA_TEST_CURL_REFUSE"] = refuse;
    return run_child(libdir, {"check", "https://updates.zuvra.test" + path, host().ca.string(), addr()}, vars);
  }
  Outcome download(const fs::path& libdir, const std::string& path, const std::string& digest, std::uint64_t size,
                   const std::string& refuse = "") {
    return run_child(libdir,
                     {"download", "https://updates.zuvra.test" + path, digest, std::to_string(size), tmp.path.string(),
                      host().ca.string(), addr()},
                     {{"ZUVRA_TEST_CURL_REFUSE", refuse}});
  }
  // A missing folder and an empty one both pass, since a download may create the folder before it
  // fails.
  bool wrote_nothing() const {
    const fs::path folder = tmp.path / update::kFolderName;
    return !fs::exists(folder) || fs::is_empty(folder);
  }
  const fs::path standin = ZUVRA_CURL_STANDIN_DIR;
  // New for each test, so files of an earlier test cannot make wrote_nothing() fail.
  fake::TempDir tmp;
};

// Releases from 7.66 to 7.84 know the protocol rules only as bit masks.
constexpr const char* kTextFormsUnknown = "PROTOCOLS_STR,REDIR_PROTOCOLS_STR";

TEST_F(OddLibraries, AnOlderHttpClientKeepsHttpsOnlyThroughItsBitMasks) {
  // The host and its log are shared by the whole process, so the count is taken first and compared
  // at the end instead of expecting zero.
  const std::size_t plain = host().count_plain_http();
  const Outcome r = check(standin, "/raw/to-http/fine.json", kTextFormsUnknown);
  ASSERT_TRUE(r.exited) << r.out;
  EXPECT_TRUE(r.error().starts_with("net: ")) << r.out;
  EXPECT_NE(r.error().find("http"), std::string::npos) << r.out;
  const Outcome ok = check(standin, "/raw/fine.json", kTextFormsUnknown);
  // The same refusal with a plain path must succeed, which shows that the failure above came from
  // the redirect. If there is no answer, the null default yields a null code and the comparison
  // fails without throwing.
  EXPECT_EQ(ok.check().value("answer", Json())["code"], 50) << ok.out;

  const std::string d = fake::pattern_digest(10);
  const Outcome dl = download(standin, "/releases/to-http/bytes-10/a.exe", d, 10, kTextFormsUnknown);
  EXPECT_EQ(dl.events(), std::vector<std::string>{"error:net"}) << dl.out;
  EXPECT_TRUE(wrote_nothing());
  EXPECT_EQ(host().count_plain_http(), plain) << "nothing was fetched over plain http";
}

TEST_F(OddLibraries, ARuleTheHttpClientRefusesFetchesNothing) {
  struct Case {
    // Options joined by a comma are refused together. The protocol rules name both their text and
    // mask forms, because with one of them left the updater would fall back to it, as the test
    // above shows.
    const char* refuse;
    const char* named;  // in the failure's text
  } cases[] = {
      {"PROTOCOLS_STR,PROTOCOLS", "CURLOPT_PROTOCOLS"},
      {"REDIR_PROTOCOLS_STR,REDIR_PROTOCOLS", "CURLOPT_REDIR_PROTOCOLS"},
      {"FOLLOWLOCATION", "CURLOPT_FOLLOWLOCATION"},
      {"MAXREDIRS", "CURLOPT_MAXREDIRS"},
      {"SSL_VERIFYPEER", "CURLOPT_SSL_VERIFYPEER"},
      {"SSL_VERIFYHOST", "CURLOPT_SSL_VERIFYHOST"},
      {"CAINFO", "CURLOPT_CAINFO"},
      {"CAPATH", "CURLOPT_CAPATH"},
      {"PROXY", "CURLOPT_PROXY"},
      {"CONNECTTIMEOUT_MS", "CURLOPT_CONNECTTIMEOUT_MS"},
      {"LOW_SPEED_LIMIT", "CURLOPT_LOW_SPEED_LIMIT"},
      {"LOW_SPEED_TIME", "CURLOPT_LOW_SPEED_TIME"},
      {"FAILONERROR", "CURLOPT_FAILONERROR"},
      {"NOSIGNAL", "CURLOPT_NOSIGNAL"},
  };
  int i = 0;
  for (const auto& c : cases) {
    // Each case has a path of its own, such as /raw/refused-0.json, so the count below belongs to
    // that case alone. The file does exist, so zero requests can't be put down to a missing one.
    const std::string path = "/raw/refused-" + std::to_string(i++) + ".json";
    host().put(path, "{\"schema\":1}");
    const Outcome r = check(standin, path, c.refuse);
    ASSERT_TRUE(r.exited) << c.refuse;
    EXPECT_TRUE(r.error().starts_with("net: the HTTP client refused ")) << c.refuse << ": " << r.out;
    EXPECT_NE(r.error().find(c.named), std::string::npos) << c.refuse << ": " << r.out;
    EXPECT_EQ(host().count(path), 0u) << c.refuse << ": nothing is fetched";
  }
  const std::string d = fake::pattern_digest(10);
  const Outcome dl = download(standin, "/releases/refused/bytes-10/a.exe", d, 10, "SSL_VERIFYPEER");
  EXPECT_EQ(dl.events(), std::vector<std::string>{"error:net"}) << dl.out;
  EXPECT_EQ(host().count("/releases/refused/bytes-10/a.exe"), 0u);
  EXPECT_TRUE(wrote_nothing());
}

// An ELF file's program headers.
std::vector<Elf64_Phdr> program_headers(const std::string& elf) {
  Elf64_Ehdr eh;
  // Copied out with memcpy because a string's bytes need not be aligned for the struct. The input
  // must be a whole 64-bit ELF file, as no bounds are checked here.
  std::memcpy(&eh, elf.data(), sizeof eh);
  std::vector<Elf64_Phdr> out(eh.e_phnum);
  // Steps by the entry size the header gives, not by the size of the struct.
  for (std::size_t i = 0; i < out.size(); ++i)
    std::memcpy(&out[i], elf.data() + eh.e_phoff + i * eh.e_phentsize, sizeof out[i]);
  return out;
}

// Where the real library's loaded segments end in its file; what follows (the section table)
// is never mapped.
std::size_t segments_end(const std::string& elf) {
  std::size_t end = 0;
  for (const auto& ph : program_headers(elf))
    if (ph.p_type == PT_LOAD) end = std::max<std::size_t>(end, ph.p_offset + ph.p_filesz);
  return end;
}

// The library whole, but its first relocations aimed far outside it: the loader faults as it
// applies them. What the file says of itself (headers, sizes, names) is as it was.
std::string wild_relocations(std::string elf) {
  const auto ph = program_headers(elf);
  // Turns a link-time address into a file offset. With a segment at address 0x3000 and offset
  // 0x2000, address 0x3010 gives 0x2010. Zero can mean "not found" because offset 0 holds the ELF
  // header.
  const auto at_file = [&](std::uint64_t address) -> std::size_t {
    for (const auto& h : ph)
      if (h.p_type == PT_LOAD && address >= h.p_vaddr && address < h.p_vaddr + h.p_filesz)
        return h.p_offset + (address - h.p_vaddr);
    return 0;
  };
  std::uint64_t rela = 0, size = 0;
  for (const auto& h : ph) {
    if (h.p_type != PT_DYNAMIC) continue;
    for (std::size_t at = h.p_offset; at + sizeof(Elf64_Dyn) <= h.p_offset + h.p_filesz; at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn d;
      std::memcpy(&d, elf.data() + at, sizeof d);
      // The dynamic section gives the table's place as an address, hence at_file below. Its size
      // is in bytes, not entries.
      if (d.d_tag == DT_RELA) rela = d.d_un.d_ptr;
      if (d.d_tag == DT_RELASZ) size = d.d_un.d_val;
    }
  }
  const std::size_t first = at_file(rela);
  // A library without such a table yields an empty string, which the caller's size comparison
  // reports.
  if (!first || size < sizeof(Elf64_Rela)) return {};
  // Changes at most 16 entries. A table of 48 bytes holds two of 24 bytes each, so both are
  // changed.
  for (std::size_t i = 0; i < std::min<std::uint64_t>(size / sizeof(Elf64_Rela), 16); ++i) {
    Elf64_Rela r;
    std::memcpy(&r, elf.data() + first + i * sizeof r, sizeof r);
    // Only the place the loader writes to is altered; the relocation's type and addend stay.
    r.r_offset = 0x7ff000000000ULL;
    std::memcpy(elf.data() + first + i * sizeof r, &r, sizeof r);
  }
  return elf;
}

TEST_F(OddLibraries, ADamagedHttpClientFailsTheCheckAndTheProgramLivesOn) {
  const std::string real = fake::read(fs::canonical(ZUVRA_REAL_CURL));
  const std::size_t end = segments_end(real);
  ASSERT_GT(end, 0u);
  // Something must follow the segments, or the last case would cut nothing off and prove nothing.
  ASSERT_LT(end, real.size());
  const std::string wild = wild_relocations(real);
  ASSERT_EQ(wild.size(), real.size()) << "the library has relocations to aim elsewhere";
  struct Case {
    const char* what;
    std::string file;
    const char* reason;  // in the failure's text; nothing: the check succeeds
  } cases[] = {
      {"cut in half: found on the file, before the loader touches it", real.substr(0, real.size() / 2),
       "is cut short"},
      {"the last bytes of its data cut: zeros in their place", real.substr(0, end - 16), "is cut short"},
      {"empty", "", "file too short"},
      {"relocations aimed outside it: the loader itself faults", wild, "killed the loader with SIG"},
      {"only what follows its segments cut", real.substr(0, end), nullptr},
  };
  int i = 0;
  for (const auto& c : cases) {
    // Each copy gets its own folder but the same file name, the one the child's library search
    // looks for.
    const fs::path dir = tmp.path / ("lib-" + std::to_string(i++));
    fake::write(dir / "libcurl.so.4", c.file);
    const Outcome r = check(dir, "/raw/fine.json");
    ASSERT_TRUE(r.exited) << c.what << ": the process died (" << r.code << ")";
    // The undamaged-in-effect case must still give a full answer, so the check for cut files can't
    // simply demand every byte of the file.
    if (!c.reason) {
      EXPECT_EQ(r.check().value("answer", Json())["code"], 50) << c.what << ": " << r.out;
      continue;
    }
    EXPECT_TRUE(r.error().starts_with("net: the HTTP client could not be started: ")) << c.what << ": " << r.out;
    EXPECT_NE(r.error().find(c.reason), std::string::npos) << c.what << ": " << r.out;
  }
}

// The loader is asked for the file that was checked, not for its name again: a file put in the
// name's place after the check (here by the library itself, as the check's child loads it) is
// never loaded, and the program does not die of it.
TEST_F(OddLibraries, AFileReplacedAfterItsCheckIsNeverLoaded) {
  const std::string real = fake::read(fs::canonical(ZUVRA_REAL_CURL));
  const fs::path dir = tmp.path / "swapped";
  fake::write(dir / "libcurl.so.4", fake::read(standin / "libcurl.so.4"));
  fake::write(dir / "cut.so", real.substr(0, real.size() / 2));
  const Outcome r = check(dir, "/raw/fine.json", "",
                          {{"ZUVRA_TEST_CURL_SWAP", (dir / "cut.so").string() + ":" + (dir / "libcurl.so.4").string()}});
  // The cut file being gone shows that the swap took place. Without that, the success below would
  // say nothing about a replaced file.
  EXPECT_FALSE(fs::exists(dir / "cut.so")) << "the file was replaced";
  ASSERT_TRUE(r.exited) << "the process died (" << r.code << ")";
  EXPECT_EQ(r.check().value("answer", Json())["code"], 50) << r.out;
}

// A library with no text for a code (NULL) fails the check with the code's number.
TEST_F(OddLibraries, AnHttpClientWithoutErrorTextsFailsWithTheCodes) {
  host().put("/raw/texts.json", "{\"schema\":1}");
  const struct {
    // The expected errors are compared whole, not by prefix. In libcurl 48 stands for an unknown
    // option and 22 for an HTTP error status under FAILONERROR.
    const char* what;
    const char* path;
    const char* refuse;
    std::map<std::string, std::string> vars;
    const char* error;
  } cases[] = {
      {"an option refused", "/raw/texts.json", "MAXREDIRS", {},
       "net: the HTTP client refused CURLOPT_MAXREDIRS: libcurl error 48"},
      {"a failed request", "/raw/missing.json", "", {}, "net: libcurl error 22"},
      {"a transfer that cannot start", "/raw/texts.json", "", {{"ZUVRA_TEST_CURL_FAIL_MULTI", "1"}},
       "net: libcurl multi error 4"},
  };
  for (const auto& c : cases) {
    // A copy, because the case is const and the variable for missing texts is added to each one.
    auto vars = c.vars;
    vars["ZUVRA_TEST_CURL_NO_TEXTS"] = "1";
    const Outcome r = check(standin, c.path, c.refuse, vars);
    ASSERT_TRUE(r.exited) << c.what << ": the process died (" << r.code << ")";
    EXPECT_EQ(r.error(), c.error) << c.what << ": " << r.out;
  }
}

TEST_F(OddLibraries, WithoutADigestLibraryTheDownloadFailsBeforeFetching) {
  const fs::path dir = tmp.path / "lib";
  // Named after the major version of the OpenSSL headers, for example libcrypto.so.3, so it is
  // found ahead of the system's library and fails to load.
  fake::write(dir / ("libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR)), "not a library");
  const std::string path = "/releases/bytes-5000/a.exe";
  const std::size_t before = host().count(path);
  const Outcome r = download(dir, path, fake::pattern_digest(5000), 5000);
  ASSERT_TRUE(r.exited) << r.out;
  // One event and no "verifying": the digest library is needed before the request, not just at the
  // comparison.
  EXPECT_EQ(r.events(), std::vector<std::string>{"error:verify"}) << r.out;
  EXPECT_EQ(host().count(path), before) << "nothing was fetched";
  EXPECT_TRUE(wrote_nothing());
}

}  // namespace
