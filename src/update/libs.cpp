#include "update/libs.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <openssl/opensslv.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>  // sigabbrev_np
#include <optional>
#include <string_view>
#include <vector>

extern char** environ;

namespace zuvra::update::libs {
namespace {

// A damaged library can kill the loader itself: a file cut short faults when its missing pages
// are touched, while it is relocated. So each library is first opened in a short-lived child,
// the smallest program at hand with the library preloaded and bound at once (a copy of this
// program would load all of its own libraries again); only one that did not kill the loader
// there is opened here.
constexpr const char* kProbeProgram = "/bin/true";
constexpr auto kProbeTime = std::chrono::seconds(10);

std::string signal_name(int sig) {
  const char* abbrev = sigabbrev_np(sig);
  return abbrev ? std::string("SIG") + abbrev : "signal " + std::to_string(sig);
}

// Nothing when the loader lived through the library (whatever else it said: a file it refused
// is refused again here, with its reason), else how it died. Without the probe program the
// library is opened unprobed, as before.
std::optional<std::string> probe(const std::string& soname) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view kv = *e;
    if (!kv.starts_with("LD_PRELOAD=") && !kv.starts_with("LD_BIND_NOW=")) env.emplace_back(kv);
  }
  env.push_back("LD_PRELOAD=" + soname);
  env.push_back("LD_BIND_NOW=1");  // every symbol bound, as RTLD_NOW does
  std::vector<char*> envp;
  for (auto& kv : env) envp.push_back(kv.data());
  envp.push_back(nullptr);

  // The child's end of a pipe: it closes when the child ends, however it ends.
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::string a0 = kProbeProgram;
  char* argv[] = {a0.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, kProbeProgram, &fa, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    return std::nullopt;
  }
  bool late = false;
  const auto end = std::chrono::steady_clock::now() + kProbeTime;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{out[0], POLLIN, 0};
    const int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      late = true;
      ::kill(pid, SIGKILL);
      break;
    }
    char buf[256];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
  }
  ::close(out[0]);
  int status = 0;
  pid_t waited;
  while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (late) return "opening " + soname + " did not finish within " + std::to_string(kProbeTime.count()) + " s";
  if (waited == pid && WIFSIGNALED(status))
    return "opening " + soname + " killed the loader with " + signal_name(WTERMSIG(status)) +
           ": the library or one it needs is damaged";
  return std::nullopt;
}

// The load addresses of the objects in the process, to tell which ones a dlopen added.
std::vector<ElfW(Addr)> loaded_objects() {
  std::vector<ElfW(Addr)> out;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* p) {
        static_cast<std::vector<ElfW(Addr)>*>(p)->push_back(info->dlpi_addr);
        return 0;
      },
      &out);
  return out;
}

// Each object a dlopen added, checked against its file: a file shorter than its loaded segments
// maps zeros where its last page was cut, and faults where whole pages are missing.
struct WholeCheck {
  std::vector<ElfW(Addr)> before;
  std::string why;
};

int check_whole(dl_phdr_info* info, std::size_t, void* p) {
  auto* c = static_cast<WholeCheck*>(p);
  if (!info->dlpi_name || !info->dlpi_name[0] ||
      std::find(c->before.begin(), c->before.end(), info->dlpi_addr) != c->before.end())
    return 0;
  struct stat s {};
  if (::stat(info->dlpi_name, &s) != 0) return 0;
  std::uint64_t need = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type == PT_LOAD) need = std::max<std::uint64_t>(need, ph.p_offset + ph.p_filesz);
  }
  if (need <= static_cast<std::uint64_t>(s.st_size)) return 0;
  c->why = std::string(info->dlpi_name) + " is cut short: " + std::to_string(s.st_size) + " of the " +
           std::to_string(need) + " bytes it needs";
  return 1;
}

// Opens a library by its ABI's name, the one the linker would have recorded, and looks its
// functions up; the first failure is kept as the reason.
struct Loader {
  std::string name;
  void* lib = nullptr;
  std::string error;

  explicit Loader(std::string soname) : name(std::move(soname)) {
    if (auto why = probe(name)) {
      error = *why;
      return;
    }
    WholeCheck check{loaded_objects(), {}};
    void* opened = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!opened) {
      const char* why = dlerror();
      error = why ? why : "cannot load " + name;
      return;
    }
    // A damaged library stays mapped but unused: nothing of it is called.
    dl_iterate_phdr(check_whole, &check);
    if (!check.why.empty()) error = check.why;
    else lib = opened;
  }
  template <class Fn>
  void get(Fn& fn, const char* symbol) {
    fn = lib ? reinterpret_cast<Fn>(dlsym(lib, symbol)) : nullptr;
    if (!fn && error.empty()) error = name + " has no " + symbol;
  }
};

}  // namespace

const Loaded<Curl>& curl() {
  static const Loaded<Curl> loaded = [] {
    static Curl c;
    Loader l("libcurl.so.4");  // libcurl's ABI since 7.16
    l.get(c.global_init, "curl_global_init");
    l.get(c.easy_init, "curl_easy_init");
    l.get(c.easy_setopt, "curl_easy_setopt");
    l.get(c.easy_getinfo, "curl_easy_getinfo");
    l.get(c.easy_pause, "curl_easy_pause");
    l.get(c.easy_strerror, "curl_easy_strerror");
    l.get(c.easy_cleanup, "curl_easy_cleanup");
    l.get(c.multi_init, "curl_multi_init");
    l.get(c.multi_add_handle, "curl_multi_add_handle");
    l.get(c.multi_remove_handle, "curl_multi_remove_handle");
    l.get(c.multi_perform, "curl_multi_perform");
    l.get(c.multi_poll, "curl_multi_poll");
    l.get(c.multi_info_read, "curl_multi_info_read");
    l.get(c.multi_strerror, "curl_multi_strerror");
    l.get(c.multi_cleanup, "curl_multi_cleanup");
    l.get(c.slist_append, "curl_slist_append");
    l.get(c.slist_free_all, "curl_slist_free_all");
    if (l.error.empty() && c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) l.error = "libcurl could not be initialised";
    return l.error.empty() ? Loaded<Curl>{&c, {}} : Loaded<Curl>{nullptr, l.error};
  }();
  return loaded;
}

const Loaded<Crypto>& crypto() {
  static const Loaded<Crypto> loaded = [] {
    static Crypto c;
    Loader l("libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR));  // the OpenSSL of the headers
    l.get(c.md_ctx_new, "EVP_MD_CTX_new");
    l.get(c.md_ctx_free, "EVP_MD_CTX_free");
    l.get(c.sha256, "EVP_sha256");
    l.get(c.digest_init, "EVP_DigestInit_ex");
    l.get(c.digest_update, "EVP_DigestUpdate");
    l.get(c.digest_final, "EVP_DigestFinal_ex");
    return l.error.empty() ? Loaded<Crypto>{&c, {}} : Loaded<Crypto>{nullptr, l.error};
  }();
  return loaded;
}

}  // namespace zuvra::update::libs
