// Preloaded by bench/desktop/fonts.mjs into the program and its web view's processes: counts the
// font lookups the web view makes through fontconfig on a process's main thread, and the time
// spent in fontconfig there. Each lookup (FcFontMatch) writes one line to a file of its own in the
// folder named by ZUVRA_FONT_SPY, "<CLOCK_MONOTONIC ms> <lookups so far> <fontconfig ms so far>",
// and so does any other call once a millisecond has passed since the last line: the bench reads
// the totals at the page's start-up marks. WebKit checks a family that fontconfig answered with
// another one against all of that family's aliases, one FcFontSetMatch and FcPatternFilter each.
#include <dlfcn.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double monoMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

bool onMainThread() { return syscall(SYS_gettid) == getpid(); }

int out = -2;
long lookups = 0;
double spentMs = 0;
double lastLine = 0;

void line(double now) {
  if (out == -2) {
    out = -1;
    const char* dir = std::getenv("ZUVRA_FONT_SPY");
    char comm[64] = "";
    if (FILE* f = std::fopen("/proc/self/comm", "r")) {
      if (!std::fgets(comm, sizeof comm, f)) comm[0] = 0;
      std::fclose(f);
    }
    for (char* c = comm; *c; c++)
      if (*c == '\n' || *c == ' ' || *c == '/') *c = *c == '\n' ? 0 : '_';
    char name[512];
    if (dir && std::snprintf(name, sizeof name, "%s/%d-%s.txt", dir, static_cast<int>(getpid()), comm) < static_cast<int>(sizeof name))
      out = open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
  if (out < 0) return;
  char buf[96];
  int n = std::snprintf(buf, sizeof buf, "%.3f %ld %.3f\n", now, lookups, spentMs);
  if (n > 0 && write(out, buf, static_cast<size_t>(n)) < 0) out = -1;
  lastLine = now;
}

template <typename Fn>
Fn real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Runs one fontconfig call, adding its time on the main thread.
template <typename F>
auto timed(bool lookup, F&& call) {
  if (!onMainThread()) return call();
  const double t0 = monoMs();
  auto r = call();
  const double t1 = monoMs();
  spentMs += t1 - t0;
  if (lookup) lookups++;
  if (lookup || t1 - lastLine >= 1) line(t1);
  return r;
}

}  // namespace

extern "C" {

FcPattern* FcFontMatch(FcConfig* config, FcPattern* p, FcResult* result) {
  static auto fn = real<FcPattern* (*)(FcConfig*, FcPattern*, FcResult*)>("FcFontMatch");
  return timed(true, [&] { return fn(config, p, result); });
}

FcPattern* FcFontSetMatch(FcConfig* config, FcFontSet** sets, int nsets, FcPattern* p, FcResult* result) {
  static auto fn = real<FcPattern* (*)(FcConfig*, FcFontSet**, int, FcPattern*, FcResult*)>("FcFontSetMatch");
  return timed(false, [&] { return fn(config, sets, nsets, p, result); });
}

FcFontSet* FcFontSort(FcConfig* config, FcPattern* p, FcBool trim, FcCharSet** csp, FcResult* result) {
  static auto fn = real<FcFontSet* (*)(FcConfig*, FcPattern*, FcBool, FcCharSet**, FcResult*)>("FcFontSort");
  return timed(false, [&] { return fn(config, p, trim, csp, result); });
}

FcPattern* FcPatternFilter(FcPattern* p, const FcObjectSet* os) {
  static auto fn = real<FcPattern* (*)(FcPattern*, const FcObjectSet*)>("FcPatternFilter");
  return timed(false, [&] { return fn(p, os); });
}

FcBool FcConfigSubstitute(FcConfig* config, FcPattern* p, FcMatchKind kind) {
  static auto fn = real<FcBool (*)(FcConfig*, FcPattern*, FcMatchKind)>("FcConfigSubstitute");
  return timed(false, [&] { return fn(config, p, kind); });
}

}  // extern "C"
