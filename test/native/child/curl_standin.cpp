// A stand-in libcurl.so.4 for the tests, put first in LD_LIBRARY_PATH: it forwards every call the
// updater makes to the real library and answers CURLE_UNKNOWN_OPTION, as an older release does,
// for the options named in ZUVRA_TEST_CURL_REFUSE (names without "CURLOPT_", comma-separated).
// Odder ones still:
//   ZUVRA_TEST_CURL_NO_TEXTS=1     no text for any code (NULL) and none in the error buffer
//   ZUVRA_TEST_CURL_FAIL_MULTI=1   no transfer is ever added to a multi handle
//   ZUVRA_TEST_CURL_SWAP=FROM:TO   FROM renamed over TO as soon as a process loads the library:
//                                  the file replaced between its check and its load
#define CURL_DISABLE_TYPECHECK
#define CURL_NO_OLDIES
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void* real() {
  static void* lib = dlopen(ZUVRA_REAL_CURL, RTLD_NOW | RTLD_LOCAL);
  return lib;
}

template <class Fn>
Fn real_fn(const char* name) {
  return reinterpret_cast<Fn>(dlsym(real(), name));
}

bool on(const char* variable) {
  const char* v = std::getenv(variable);
  return v && *v;
}

__attribute__((constructor)) void swap_files() {
  const char* spec = std::getenv("ZUVRA_TEST_CURL_SWAP");
  if (!spec) return;
  const std::string_view s = spec;
  const std::size_t colon = s.find(':');
  if (colon == std::string_view::npos) return;
  std::rename(std::string(s.substr(0, colon)).c_str(), std::string(s.substr(colon + 1)).c_str());  // once: FROM is gone then
}

bool refused(CURLoption option) {
  const char* list = std::getenv("ZUVRA_TEST_CURL_REFUSE");
  if (!list) return false;
  const auto by_name = real_fn<decltype(&curl_easy_option_by_name)>("curl_easy_option_by_name");
  std::string_view rest = list;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string name(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    const curl_easyoption* o = by_name(name.c_str());
    if (o && o->id == option) return true;
  }
  return false;
}

}  // namespace

#define FORWARD(name, ret, params, args)        \
  extern "C" ret name params {                  \
    static const auto fn = real_fn<decltype(&name)>(#name); \
    return fn args;                             \
  }

FORWARD(curl_global_init, CURLcode, (long flags), (flags))
FORWARD(curl_easy_init, CURL*, (), ())
FORWARD(curl_easy_pause, CURLcode, (CURL* h, int mask), (h, mask))
FORWARD(curl_easy_cleanup, void, (CURL* h), (h))
FORWARD(curl_multi_init, CURLM*, (), ())
FORWARD(curl_multi_remove_handle, CURLMcode, (CURLM* m, CURL* h), (m, h))
FORWARD(curl_multi_perform, CURLMcode, (CURLM* m, int* running), (m, running))
FORWARD(curl_multi_poll, CURLMcode, (CURLM* m, curl_waitfd* fds, unsigned n, int ms, int* ret), (m, fds, n, ms, ret))
FORWARD(curl_multi_info_read, CURLMsg*, (CURLM* m, int* left), (m, left))
FORWARD(curl_multi_cleanup, CURLMcode, (CURLM* m), (m))
FORWARD(curl_slist_append, curl_slist*, (curl_slist* l, const char* s), (l, s))
FORWARD(curl_slist_free_all, void, (curl_slist* l), (l))

extern "C" const char* curl_easy_strerror(CURLcode c) {
  static const auto fn = real_fn<decltype(&curl_easy_strerror)>("curl_easy_strerror");
  return on("ZUVRA_TEST_CURL_NO_TEXTS") ? nullptr : fn(c);
}

extern "C" const char* curl_multi_strerror(CURLMcode c) {
  static const auto fn = real_fn<decltype(&curl_multi_strerror)>("curl_multi_strerror");
  return on("ZUVRA_TEST_CURL_NO_TEXTS") ? nullptr : fn(c);
}

extern "C" CURLMcode curl_multi_add_handle(CURLM* m, CURL* h) {
  static const auto fn = real_fn<decltype(&curl_multi_add_handle)>("curl_multi_add_handle");
  return on("ZUVRA_TEST_CURL_FAIL_MULTI") ? CURLM_INTERNAL_ERROR : fn(m, h);
}

extern "C" CURLcode curl_easy_setopt(CURL* h, CURLoption option, ...) {
  static const auto fn = real_fn<decltype(&curl_easy_setopt)>("curl_easy_setopt");
  if (refused(option)) return CURLE_UNKNOWN_OPTION;
  if (option == CURLOPT_ERRORBUFFER && on("ZUVRA_TEST_CURL_NO_TEXTS")) return CURLE_OK;  // taken, never written
  va_list ap;
  va_start(ap, option);
  CURLcode rc;
  // The argument's type follows from the option's number.
  if (option < CURLOPTTYPE_OBJECTPOINT) rc = fn(h, option, va_arg(ap, long));
  else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) rc = fn(h, option, va_arg(ap, curl_off_t));
  else rc = fn(h, option, va_arg(ap, void*));  // objects and functions
  va_end(ap);
  return rc;
}

extern "C" CURLcode curl_easy_getinfo(CURL* h, CURLINFO info, ...) {
  static const auto fn = real_fn<decltype(&curl_easy_getinfo)>("curl_easy_getinfo");
  va_list ap;
  va_start(ap, info);
  void* out = va_arg(ap, void*);
  va_end(ap);
  return fn(h, info, out);
}
