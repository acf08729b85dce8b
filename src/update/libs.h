// The updater's libraries, libcurl and OpenSSL's libcrypto, loaded when an update is first
// checked or downloaded. Linked to the program, they and theirs (TLS, LDAP, SSH, ...) were
// mapped and relocated at every start, before the page, for a check most starts never make.
#pragma once
#include <curl/curl.h>
#include <openssl/evp.h>

#include <string>

namespace zuvra::update::libs {

struct Curl {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  decltype(&::curl_easy_pause) easy_pause;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_strerror) multi_strerror;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

struct Crypto {
  decltype(&::EVP_MD_CTX_new) md_ctx_new;
  decltype(&::EVP_MD_CTX_free) md_ctx_free;
  decltype(&::EVP_sha256) sha256;
  decltype(&::EVP_DigestInit_ex) digest_init;
  decltype(&::EVP_DigestUpdate) digest_update;
  decltype(&::EVP_DigestFinal_ex) digest_final;
};

// A library's functions, or nothing and why (the library or one of its functions is missing).
template <class Api>
struct Loaded {
  const Api* api = nullptr;
  std::string error;
};

// Loaded on the first call, from any thread, and kept; libcurl globally initialised. Each is
// opened in a short-lived child first, and every file that came with it is checked against its
// program headers: a damaged library, or one it needs, fails the updater with a reason instead
// of killing the program.
const Loaded<Curl>& curl();
const Loaded<Crypto>& crypto();

}  // namespace zuvra::update::libs
