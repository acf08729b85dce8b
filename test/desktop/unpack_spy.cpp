// Preloaded by desktop tests into the program alone (its helpers do not inherit it): watches the
// packed page being unpacked. The first unpacking is held until the web view has asked for the
// page, so that request finds the bytes not yet there; each unpacking then writes one line to
// ZUVRA_TEST_UNPACK_LOG: "unpack THREAD asked|unasked ok|failed", THREAD being "main" or
// "other". With ZUVRA_TEST_UNPACK_DAMAGE set, the decoder is given the packed bytes cut short.
#include <brotli/decode.h>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex lock;
std::condition_variable asked_cv;
bool asked = false;
int unpackings = 0;

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void note(const char* line) {
  const char* path = std::getenv("ZUVRA_TEST_UNPACK_LOG");
  if (!path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fputs(line, f);
    std::fclose(f);
  }
}

__attribute__((constructor)) void only_this_process() { unsetenv("LD_PRELOAD"); }

}  // namespace

extern "C" const char* webkit_uri_scheme_request_get_uri(void* request) {
  {
    std::lock_guard g(lock);
    asked = true;
  }
  asked_cv.notify_all();
  static auto real = next<const char* (*)(void*)>("webkit_uri_scheme_request_get_uri");
  return real(request);
}

extern "C" BrotliDecoderState* BrotliDecoderCreateInstance(brotli_alloc_func alloc, brotli_free_func free_fn,
                                                           void* opaque) {
  static auto real = next<BrotliDecoderState* (*)(brotli_alloc_func, brotli_free_func, void*)>(
      "BrotliDecoderCreateInstance");
  std::unique_lock g(lock);
  // The first unpacking waits for the request; the bound only keeps a wrong order from hanging
  // the program (an unpacking the request itself waits for never sees it come).
  if (++unpackings == 1) asked_cv.wait_for(g, std::chrono::seconds(30), [] { return asked; });
  return real(alloc, free_fn, opaque);
}

extern "C" BrotliDecoderResult BrotliDecoderDecompressStream(BrotliDecoderState* state, size_t* available_in,
                                                             const uint8_t** next_in, size_t* available_out,
                                                             uint8_t** next_out, size_t* total_out) {
  static auto real = next<BrotliDecoderResult (*)(BrotliDecoderState*, size_t*, const uint8_t**, size_t*, uint8_t**,
                                                  size_t*)>("BrotliDecoderDecompressStream");
  const bool damage = std::getenv("ZUVRA_TEST_UNPACK_DAMAGE") != nullptr;
  size_t cut = damage ? *available_in / 2 : *available_in;
  const size_t dropped = *available_in - cut;
  const BrotliDecoderResult r = real(state, &cut, next_in, available_out, next_out, total_out);
  *available_in = cut + dropped;
  bool was_asked;
  {
    std::lock_guard g(lock);
    was_asked = asked;
  }
  char line[64];
  std::snprintf(line, sizeof line, "unpack %s %s %s\n", syscall(SYS_gettid) == getpid() ? "main" : "other",
                was_asked ? "asked" : "unasked", r == BROTLI_DECODER_RESULT_SUCCESS ? "ok" : "failed");
  note(line);
  return r;
}
