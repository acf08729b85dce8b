#include "update/libs.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <glob.h>
#include <link.h>
#include <openssl/opensslv.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>  // sigabbrev_np
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

extern char** environ;

namespace zuvra::update::libs {
namespace {

// A damaged library can kill the loader itself: a file cut short faults when its missing pages
// are touched, while it is relocated. So every file a library brings is opened once, here: its
// program headers are checked against the descriptor's file, and then that very file, through
// /proc/self/fd, is what a short-lived child preloads (the smallest program at hand, bound at
// once; a copy of this program would load all of its own libraries again) and what is loaded
// here once the child lived. A file put in the name's place meanwhile is never used.
constexpr const char* kProbeProgram = "/bin/true";
constexpr auto kProbeTime = std::chrono::seconds(10);

std::string signal_name(int sig) {
  const char* abbrev = sigabbrev_np(sig);
  return abbrev ? std::string("SIG") + abbrev : "signal " + std::to_string(sig);
}

std::string fd_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A library file as opened: its descriptor, and what the loader will read of it.
struct LibFile {
  std::string name;  // as it was asked for ("libcurl.so.4")
  std::string path;  // where it was found
  int fd = -1;
  std::string soname;
  std::vector<std::string> needed;
  std::vector<std::string> runpath;  // where its own needs are looked for first
};

// The machine and word size of this process: a library of another kind is passed over in a
// search, as the loader does.
ElfW(Half) own_machine() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&::getpid), &info) || !info.dli_fbase) return EM_NONE;
  return static_cast<const ElfW(Ehdr)*>(info.dli_fbase)->e_machine;
}

bool read_at(int fd, void* to, std::size_t n, std::uint64_t at) {
  auto* p = static_cast<char*>(to);
  while (n > 0) {
    const ssize_t got = ::pread(fd, p, n, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
    at += static_cast<std::uint64_t>(got);
  }
  return true;
}

enum class Kind { Fits, OtherKind, Damaged };

// Reads the program headers and the dynamic section from the descriptor, as the loader will, and
// checks that the file holds every byte its segments map: a file cut short maps zeros where its
// last page was cut, and faults where whole pages are missing.
Kind read_library(LibFile& f, std::string& why) {
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return why = f.path + ": not a regular file", Kind::Damaged;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  ElfW(Ehdr) eh{};
  if (size < sizeof eh || !read_at(f.fd, &eh, sizeof eh, 0)) return why = f.path + ": file too short", Kind::Damaged;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) return why = f.path + ": invalid ELF header", Kind::Damaged;
  if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_machine != own_machine()) return Kind::OtherKind;
  if (eh.e_phentsize != sizeof(ElfW(Phdr)) || eh.e_phnum == 0 || eh.e_phnum > 1024)
    return why = f.path + ": invalid ELF header", Kind::Damaged;
  std::vector<ElfW(Phdr)> ph(eh.e_phnum);
  if (eh.e_phoff > size || ph.size() * sizeof ph[0] > size - eh.e_phoff ||
      !read_at(f.fd, ph.data(), ph.size() * sizeof ph[0], eh.e_phoff))
    return why = f.path + ": file too short", Kind::Damaged;
  std::uint64_t need = 0;
  const ElfW(Phdr)* dynamic = nullptr;
  for (const auto& h : ph) {
    if (h.p_type == PT_LOAD) need = std::max<std::uint64_t>(need, h.p_offset + h.p_filesz);
    if (h.p_type == PT_DYNAMIC) dynamic = &h;
  }
  if (need > size)
    return why = f.path + " is cut short: " + std::to_string(size) + " of the " + std::to_string(need) +
                 " bytes it needs",
           Kind::Damaged;

  const std::string damaged = f.path + " has a damaged dynamic section";
  if (!dynamic || dynamic->p_offset + dynamic->p_filesz > size || dynamic->p_filesz > (1u << 20))
    return why = damaged, Kind::Damaged;
  std::vector<ElfW(Dyn)> dyn(dynamic->p_filesz / sizeof(ElfW(Dyn)));
  if (dyn.empty() || !read_at(f.fd, dyn.data(), dyn.size() * sizeof dyn[0], dynamic->p_offset))
    return why = damaged, Kind::Damaged;
  std::uint64_t strtab = 0, strsz = 0;
  std::vector<std::uint64_t> needed, soname, runpath, rpath;
  for (const auto& d : dyn) {
    if (d.d_tag == DT_NULL) break;
    switch (d.d_tag) {
      case DT_STRTAB: strtab = d.d_un.d_ptr; break;
      case DT_STRSZ: strsz = d.d_un.d_val; break;
      case DT_NEEDED: needed.push_back(d.d_un.d_val); break;
      case DT_SONAME: soname.push_back(d.d_un.d_val); break;
      case DT_RUNPATH: runpath.push_back(d.d_un.d_val); break;
      case DT_RPATH: rpath.push_back(d.d_un.d_val); break;
    }
  }
  // The string table is given by its address once loaded: found in the file through its segment.
  std::optional<std::uint64_t> strtab_at;
  for (const auto& h : ph)
    if (h.p_type == PT_LOAD && strtab >= h.p_vaddr && strtab - h.p_vaddr <= h.p_filesz &&
        strsz <= h.p_filesz - (strtab - h.p_vaddr))
      strtab_at = h.p_offset + (strtab - h.p_vaddr);
  std::string strings(strsz, '\0');
  if (!strtab_at || strsz == 0 || strsz > (16u << 20) || !read_at(f.fd, strings.data(), strsz, *strtab_at))
    return why = damaged, Kind::Damaged;
  const auto text = [&](std::uint64_t at) -> std::optional<std::string> {
    const auto end = at < strings.size() ? strings.find('\0', at) : std::string::npos;
    if (end == std::string::npos) return std::nullopt;
    return strings.substr(at, end - at);
  };
  for (auto at : needed) {
    auto n = text(at);
    if (!n || n->empty()) return why = damaged, Kind::Damaged;
    f.needed.push_back(std::move(*n));
  }
  if (!soname.empty()) {
    auto n = text(soname.front());
    if (!n) return why = damaged, Kind::Damaged;
    f.soname = std::move(*n);
  }
  // DT_RPATH counts only without DT_RUNPATH; "$ORIGIN" is the file's own folder.
  const std::string origin = f.path.substr(0, f.path.rfind('/') == std::string::npos ? 0 : f.path.rfind('/'));
  for (auto at : runpath.empty() ? rpath : runpath) {
    auto list = text(at);
    if (!list) return why = damaged, Kind::Damaged;
    std::size_t from = 0;
    while (from <= list->size()) {
      const std::size_t colon = std::min(list->find(':', from), list->size());
      std::string dir = list->substr(from, colon - from);
      from = colon + 1;
      for (const char* token : {"${ORIGIN}", "$ORIGIN"})
        for (std::size_t p; (p = dir.find(token)) != std::string::npos;) dir.replace(p, std::strlen(token), origin);
      if (!dir.empty() && dir.find('$') == std::string::npos) f.runpath.push_back(std::move(dir));  // $LIB, $PLATFORM: left out
    }
  }
  return Kind::Fits;
}

// The folders the loader searches for a name, after the asking file's own: LD_LIBRARY_PATH,
// the folders of /etc/ld.so.conf (its cache), then the system's own.
void add_conf(const std::string& file, std::vector<std::string>& dirs, int depth) {
  std::ifstream in(file);
  for (std::string line; depth < 8 && std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!line.empty() && blank(line.back())) line.pop_back();
    while (!line.empty() && blank(line.front())) line.erase(0, 1);
    if (line.starts_with("include") && line.size() > 7 && blank(line[7])) {
      std::string pattern = line.substr(8);
      while (!pattern.empty() && blank(pattern.front())) pattern.erase(0, 1);
      if (!pattern.starts_with("/")) pattern = file.substr(0, file.rfind('/') + 1) + pattern;
      glob_t g{};
      if (::glob(pattern.c_str(), 0, nullptr, &g) == 0)
        for (std::size_t i = 0; i < g.gl_pathc; ++i) add_conf(g.gl_pathv[i], dirs, depth + 1);
      ::globfree(&g);
    } else if (line.starts_with("/")) {
      dirs.push_back(line);
    }
  }
}

std::vector<std::string> search_dirs() {
  std::vector<std::string> dirs;
  if (const char* list = std::getenv("LD_LIBRARY_PATH"); list && !::getauxval(AT_SECURE)) {
    std::string_view rest = list;
    while (true) {
      const std::size_t cut = rest.find_first_of(":;");
      if (!rest.substr(0, cut).empty()) dirs.emplace_back(rest.substr(0, cut));
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
  }
  add_conf("/etc/ld.so.conf", dirs, 0);
  // The loader's own list for this program ends with the system's folders.
  if (void* self = dlopen(nullptr, RTLD_LAZY)) {
    Dl_serinfo size{};
    if (dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof size) {
      std::vector<std::max_align_t> buf(size.dls_size / sizeof(std::max_align_t) + 1);
      auto* info = reinterpret_cast<Dl_serinfo*>(buf.data());
      *info = size;
      if (dlinfo(self, RTLD_DI_SERINFO, info) == 0)
        for (unsigned i = 0; i < info->dls_cnt; ++i) dirs.emplace_back(info->dls_serpath[i].dls_name);
    }
    dlclose(self);
  }
  for (const char* d : {"/lib", "/usr/lib"}) dirs.emplace_back(d);
  return dirs;
}

// Finds `name` as the loader would, opened once; a file that is there but damaged ends the search.
std::optional<LibFile> find_library(const std::string& name, const std::vector<std::string>& first,
                                    const std::vector<std::string>& then, std::string& why) {
  std::vector<std::string> candidates;
  if (name.find('/') != std::string::npos) {
    candidates.push_back(name);
  } else {
    for (const auto* list : {&first, &then})
      for (const auto& dir : *list) candidates.push_back(dir + (dir.ends_with('/') ? "" : "/") + name);
  }
  for (const auto& path : candidates) {
    LibFile f;
    f.name = name;
    f.path = path;
    f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (f.fd < 0) continue;
    const Kind k = read_library(f, why);
    if (k == Kind::Fits) return f;
    ::close(f.fd);
    if (k == Kind::Damaged) return std::nullopt;
  }
  why = name + ": cannot open shared object file: No such file or directory";
  return std::nullopt;
}

// Whether the process holds a library the loader would take for `name` (reads no more than a
// file's header: nothing is mapped).
bool in_process(const std::string& name) {
  void* h = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

// `name` and every file it needs that the process does not hold yet, each after the files it
// needs: the order they are loaded in. False, and why, at the first file missing or damaged.
bool collect(const std::string& name, bool top, const std::vector<std::string>& runpath,
             const std::vector<std::string>& dirs, std::vector<LibFile>& out, std::vector<std::string>& seen,
             std::string& why) {
  if (std::find(seen.begin(), seen.end(), name) != seen.end()) return true;
  seen.push_back(name);
  if (in_process(name)) return true;
  auto f = find_library(name, runpath, dirs, why);
  if (!f) return false;
  // A needed file is taken for its name through its SONAME: without it the loader would open
  // the name again, not the file checked here.
  bool ok = top || name.find('/') != std::string::npos || f->soname == name;
  if (!ok) why = f->path + " is not the library named " + name;
  for (const auto& n : f->needed)
    if (ok && !collect(n, false, f->runpath, dirs, out, seen, why)) ok = false;
  if (!ok) {
    ::close(f->fd);
    return false;
  }
  out.push_back(std::move(*f));
  return true;
}

// Nothing when the loader lived through the files (whatever else it said), else how it died.
// Without the probe program the files are loaded unprobed, as before.
std::optional<std::string> probe(const std::vector<LibFile>& files, const std::string& name) {
  // The child's end of a pipe: it closes when the child ends, however it ends.
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  // The child's numbers for the files, above every number the actions below take from.
  int base = std::max(10, out[1] + 1);
  for (const auto& f : files) base = std::max(base, f.fd + 1);
  std::string preload;
  for (std::size_t i = 0; i < files.size(); ++i)
    preload += (i ? " " : "") + fd_path(base + static_cast<int>(i));

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view kv = *e;
    if (!kv.starts_with("LD_PRELOAD=") && !kv.starts_with("LD_BIND_NOW=")) env.emplace_back(kv);
  }
  env.push_back("LD_PRELOAD=" + preload);
  env.push_back("LD_BIND_NOW=1");  // every symbol bound, as RTLD_NOW does
  std::vector<char*> envp;
  for (auto& kv : env) envp.push_back(kv.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  for (std::size_t i = 0; i < files.size(); ++i)
    posix_spawn_file_actions_adddup2(&fa, files[i].fd, base + static_cast<int>(i));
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
  if (late) return "opening " + name + " did not finish within " + std::to_string(kProbeTime.count()) + " s";
  if (waited == pid && WIFSIGNALED(status))
    return "opening " + name + " killed the loader with " + signal_name(WTERMSIG(status)) +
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

// Each object a dlopen added checked against its file once more: one that came some other way
// than the files checked before (a library that opens another itself).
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

// Opens a library by its ABI's name, the one the linker would have recorded, with what it needs,
// and looks its functions up; the first failure is kept as the reason.
struct Loader {
  std::string name;
  void* lib = nullptr;
  std::string error;

  explicit Loader(std::string soname) : name(std::move(soname)) {
    std::vector<LibFile> files;
    std::vector<std::string> seen;
    std::size_t loaded = 0;
    const auto close_unloaded = [&] {
      for (std::size_t i = loaded; i < files.size(); ++i) ::close(files[i].fd);
    };
    if (!collect(name, true, {}, search_dirs(), files, seen, error)) {
      close_unloaded();
      return;
    }
    if (auto why = files.empty() ? std::nullopt : probe(files, name)) {
      error = *why;
      close_unloaded();
      return;
    }
    WholeCheck check{loaded_objects(), {}};
    // Nothing to load: the process holds it already (libcrypto, which libcurl brings).
    void* opened = files.empty() ? dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD) : nullptr;
    for (; loaded < files.size(); ++loaded) {
      // The descriptor stays open as long as the process: its number names the loaded file, and
      // the same number given to another file later would make the loader take one for the other.
      const LibFile& f = files[loaded];
      opened = dlopen(fd_path(f.fd).c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!opened) {
        const char* why = dlerror();
        std::string text = why ? why : "cannot load";
        if (const std::string shown = fd_path(f.fd) + ": "; text.starts_with(shown)) text.erase(0, shown.size());
        error = f.path + ": " + text;
        close_unloaded();
        return;
      }
    }
    if (!opened) {
      error = "cannot load " + name;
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
