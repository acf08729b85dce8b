#include "update/download.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "update/libs.h"
#include "util/digits.h"

extern char** environ;

namespace zuvra::update {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// A descriptor closed when it goes out of scope.
struct Fd {
  int fd = -1;
  explicit Fd(int f = -1) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { close(); }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  explicit operator bool() const { return fd >= 0; }
};

// Only this user may see into the folder: anyone else could swap the installer we start.
bool ours_alone(const struct stat& s) {
  return S_ISDIR(s.st_mode) && s.st_uid == geteuid() && (s.st_mode & 077) == 0;
}

// The download folder, created private when missing; accepted only as a real directory of ours
// that nobody else can reach. -1 otherwise.
int open_private_folder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder.parent_path(), ec);  // a failure shows in the next steps
  ::mkdir(folder.c_str(), 0700);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat s {};
  if (::fstat(fd, &s) != 0 || !ours_alone(s)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t k = ::write(fd, data, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    data += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

struct Sha256 {
  const libs::Crypto* c = libs::crypto().api;
  EVP_MD_CTX* ctx = c ? c->md_ctx_new() : nullptr;
  bool ok = ctx && c->digest_init(ctx, c->sha256(), nullptr) == 1;
  Sha256() = default;
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  ~Sha256() {
    if (ctx) c->md_ctx_free(ctx);
  }
  void add(const char* data, std::size_t n) { ok = ok && c->digest_update(ctx, data, n) == 1; }
  std::string hex() {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!ok || c->digest_final(ctx, out, &len) != 1) return {};
    return digits::hex_lower(out, len);
  }
};

fs::path temp_root(const Place& place) {
  if (!place.temp_dir.empty()) return place.temp_dir;
  std::error_code ec;
  fs::path p = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : p;
}

}  // namespace

std::optional<std::string> check_release_url(std::string_view url, const Config& config) {
  bool prefixed = false;
  for (const auto& p : config.release_prefixes)
    if (!p.empty() && url.starts_with(p)) prefixed = true;
  if (!prefixed || !url.ends_with(".exe") || url.find("..") != std::string_view::npos) return "url";
  return std::nullopt;
}

std::optional<std::string> expected_digest(std::string_view sha256) {
  if (sha256.size() != 64) return std::nullopt;
  std::string out(sha256);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  return out;
}

std::uint64_t content_length(const std::optional<std::string>& value) {
  return value ? digits::content_length(*value) : 0;
}

std::string installer_name(std::string_view digest) {
  return "ZUVRA-Setup-" + std::string(digest.substr(0, 12)) + ".exe";
}

CommandResult start_download(St& st, const Config& config, const platform::Services& services, EventSink events,
                             const std::string& url, const std::string& sha256, std::uint64_t size, Place place) {
  if (check_release_url(url, config)) return CommandResult::failure("url");
  auto digest = expected_digest(sha256);
  if (!digest) return CommandResult::failure("hash");
  if (st.downloading.exchange(true, std::memory_order_seq_cst)) return CommandResult::success();  // one runs

  std::optional<fs::path> superseded;
  {
    // A new download rewrites the very file an earlier one verified: until this one is
    // verified too, there is nothing to start.
    std::lock_guard lock(st.installer_lock);
    superseded = std::exchange(st.installer, std::nullopt);
  }
  auto agent = http_agent(config, services);
  std::thread([&st, agent, events = std::move(events), url, digest = *digest, size, place, superseded] {
    if (!agent) {
      events(Json{{"type", "error"}, {"code", "net"}});
      st.downloading.store(false);
      return;
    }
    download_update(st, *agent, events, url, digest, size, place, superseded);
  }).detach();
  return CommandResult::success();
}

void download_update(St& st, const AgentSettings& settings, const EventSink& events, const std::string& url,
                     const std::string& digest, std::uint64_t size, const Place& place,
                     const std::optional<fs::path>& superseded) {
  const fs::path folder = temp_root(place) / kFolderName;
  const std::string name = installer_name(digest);
  Fd dir;
  bool wrote = false;  // our file exists, created or truncated by this download
  // A failed download leaves nothing of its own behind, nor the verified installer it took the
  // place of (nothing can start that one any more): a full disk stays full otherwise.
  const auto fail = [&](const char* code) {
    if (!dir && superseded) dir.fd = open_private_folder(folder);
    if (dir) {
      if (wrote) ::unlinkat(dir.fd, name.c_str(), 0);  // failures ignored
      if (superseded && superseded->parent_path() == folder) ::unlinkat(dir.fd, superseded->filename().c_str(), 0);
    }
    events(Json{{"type", "error"}, {"code", code}});
    st.downloading.store(false);
  };

  // Without a digest nothing could be verified: said before anything is fetched.
  Sha256 sha;
  if (!sha.ok) return fail("verify");
  Agent agent(settings);
  if (agent.get(url)) return fail("net");
  const std::uint64_t expected = size != 0 ? size : content_length(agent.header("content-length"));

  dir.fd = open_private_folder(folder);
  if (!dir) return fail("space");
  Fd file(::openat(dir.fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0700));
  struct stat fs_stat {};
  // Only a regular file is ours to write, and to remove again.
  wrote = file && ::fstat(file.fd, &fs_stat) == 0 && S_ISREG(fs_stat.st_mode);
  if (!wrote || ::fchmod(file.fd, 0700) != 0) {
    file.close();
    return fail("space");
  }

  std::uint64_t total = 0;
  long long last_pct = -1;
  std::vector<char> buf(kReadBuffer);
  for (;;) {
    const long n = agent.read(buf.data(), buf.size());
    if (n < 0) {
      file.close();
      return fail("net");
    }
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    if (total > place.cap || (size != 0 && total > size)) {
      file.close();
      return fail("size");
    }
    sha.add(buf.data(), static_cast<std::size_t>(n));
    if (!write_all(file.fd, buf.data(), static_cast<std::size_t>(n))) {
      file.close();
      return fail("space");
    }
    if (expected != 0) {
      const std::uint64_t pct = total * 100 / expected;
      if (static_cast<long long>(pct) != last_pct) {
        last_pct = static_cast<long long>(pct);
        events(Json{{"type", "progress"}, {"pct", pct}});
      }
    }
  }
  const bool closed = ::close(file.fd) == 0;
  file.fd = -1;
  events(Json{{"type", "verifying"}});
  if (!closed) return fail("space");
  if (size != 0 && total != size) return fail("size");
  const std::string got = sha.hex();
  if (got.empty()) return fail("verify");  // the digest could not be finished: no mismatch
  if (got != digest) return fail("hash");
  {
    std::lock_guard lock(st.installer_lock);
    st.installer = folder / name;
  }
  events(Json{{"type", "ready"}});
  st.downloading.store(false);
}

CommandResult update_install(shell::App& app, St& st, const platform::Services& services, const EventSink& events) {
  std::optional<fs::path> path;
  {
    std::lock_guard lock(st.installer_lock);
    path = st.installer;
  }
  if (!path) return CommandResult::failure("install");
  // Still a regular file of ours, in a folder nobody else can reach.
  struct stat f {}, d {};
  if (::lstat(path->c_str(), &f) != 0 || !S_ISREG(f.st_mode) || f.st_uid != geteuid() ||
      ::lstat(path->parent_path().c_str(), &d) != 0 || !ours_alone(d))
    return CommandResult::failure("install");

  const std::string program = path->string();
  std::string a0 = program, a1 = "/P", a2 = "/R";
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return CommandResult::failure("install");
  // Its own session and a clean signal state: the installer outlives us.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return CommandResult::failure("install");

  events(Json{{"type", "installing"}});
  exit_after_install(app, services);
  return CommandResult::success();
}

void exit_after_install(shell::App& app, const platform::Services& services) {
  services.after(std::chrono::milliseconds(700), [&app] { app.exit(0); });
}

}  // namespace zuvra::update
