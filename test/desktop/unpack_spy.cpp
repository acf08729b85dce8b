// Preloaded by desktop tests into the program alone (its helpers do not inherit it): watches the
// packed page being unpacked. The first unpacking is held until the web view has asked for the
// page, so that request finds the bytes not yet there; each unpacking then writes one line to
// ZUVRA_TEST_UNPACK_LOG: "unpack THREAD asked|unasked ok|failed", THREAD being "main" or
// "other". With ZUVRA_TEST_UNPACK_DAMAGE set, the decoder is given the packed bytes cut short, or
// with ZUVRA_TEST_UNPACK_DAMAGE=flip a copy with one bit changed that still unpacks whole.
#include <brotli/decode.h>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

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

namespace {

using DecompressFn = BrotliDecoderResult (*)(BrotliDecoderState*, size_t*, const uint8_t**, size_t*, uint8_t**, size_t*);

DecompressFn real_decompress() {
  static auto real = next<DecompressFn>("BrotliDecoderDecompressStream");
  return real;
}

// The stream unpacked on a decoder of its own: its bytes if it fills exactly `size`, else nothing.
std::optional<std::string> whole(const std::string& stream, size_t size) {
  static auto create = next<BrotliDecoderState* (*)(brotli_alloc_func, brotli_free_func, void*)>(
      "BrotliDecoderCreateInstance");
  static auto destroy = next<void (*)(BrotliDecoderState*)>("BrotliDecoderDestroyInstance");
  BrotliDecoderState* s = create(nullptr, nullptr, nullptr);
  std::string out(size, '\0');
  size_t in_left = stream.size(), out_left = size;
  auto* in = reinterpret_cast<const uint8_t*>(stream.data());
  auto* to = reinterpret_cast<uint8_t*>(out.data());
  const auto r = real_decompress()(s, &in_left, &in, &out_left, &to, nullptr);
  destroy(s);
  if (r != BROTLI_DECODER_RESULT_SUCCESS || in_left != 0 || out_left != 0) return std::nullopt;
  return out;
}

// A copy of the stream with one bit changed that Brotli cannot see: it still unpacks whole, to
// exactly the size asked for, into other bytes. Searched from the middle on.
std::string quiet_flip(const uint8_t* in, size_t n, size_t size) {
  std::string copy(reinterpret_cast<const char*>(in), n);
  const auto original = whole(copy, size);
  for (size_t bit = n * 4; original && bit < n * 8; ++bit) {
    copy[bit / 8] ^= static_cast<char>(1 << (bit % 8));
    if (auto changed = whole(copy, size); changed && *changed != *original) return copy;
    copy[bit / 8] ^= static_cast<char>(1 << (bit % 8));
  }
  return copy;  // none found: unchanged, and the test sees the page served
}

}  // namespace

extern "C" BrotliDecoderResult BrotliDecoderDecompressStream(BrotliDecoderState* state, size_t* available_in,
                                                             const uint8_t** next_in, size_t* available_out,
                                                             uint8_t** next_out, size_t* total_out) {
  const char* damage = std::getenv("ZUVRA_TEST_UNPACK_DAMAGE");
  BrotliDecoderResult r;
  if (damage && std::strcmp(damage, "flip") == 0) {
    const std::string copy = quiet_flip(*next_in, *available_in, *available_out);
    size_t left = copy.size();
    auto* from = reinterpret_cast<const uint8_t*>(copy.data());
    r = real_decompress()(state, &left, &from, available_out, next_out, total_out);
    *next_in += copy.size() - left;
    *available_in = left;
  } else {
    size_t cut = damage ? *available_in / 2 : *available_in;
    const size_t dropped = *available_in - cut;
    r = real_decompress()(state, &cut, next_in, available_out, next_out, total_out);
    *available_in = cut + dropped;
  }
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
