#include "update/libs.h"

#include <dlfcn.h>
#include <openssl/opensslv.h>

namespace zuvra::update::libs {
namespace {

// Opens a library by its ABI's name, the one the linker would have recorded, and looks its
// functions up; the first failure is kept as the reason.
struct Loader {
  std::string name;
  void* lib = nullptr;
  std::string error;

  explicit Loader(std::string soname) : name(std::move(soname)), lib(dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!lib) {
      const char* why = dlerror();
      error = why ? why : "cannot load " + name;
    }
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
