/*
 * Starts one browser sign-in: it cancels the previous listener, binds a loopback port, draws a
 * nonce, hands the socket to a detached thread and then opens the front-end with port and nonce in
 * its query. The cancel flag kept in St is the only link back to that thread, and the next sign-in
 * uses it to stop this one. The socket must be bound before the address is built, because the
 * address carries the port.
 */
#include "signin/sign_in.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "util/digits.h"
#include "util/setting.h"

namespace zuvra::signin {

std::optional<std::string> usable_front_end(std::string_view url) {
  std::string_view rest;
  if (url.starts_with("https://")) rest = url.substr(8);
  else if (url.starts_with("http://127.0.0.1:")) rest = url.substr(17);
  else return std::nullopt;
  if (rest.empty() || rest.front() == '/' || !url.ends_with('/') || url.size() > 1024) return std::nullopt;
  for (unsigned char c : url)
    if (c <= ' ' || c == 0x7F || c == '?' || c == '#' || c == '\\') return std::nullopt;
  return std::string(url);
}

std::optional<std::string> front_end(const platform::Services& services) {
  auto value = setting::resolve(deployment_front_end(), services.env);
  if (!value) return std::nullopt;
  return usable_front_end(*value);
}

Nonce make_nonce() {
  unsigned char bytes[32];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t k = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (k < 0 && errno == EINTR) continue;
    // A return of zero sets no errno, so EIO supplies the text.
    if (k <= 0) return {{}, std::string("random: ") + std::strerror(k < 0 ? errno : EIO)};
    got += static_cast<std::size_t>(k);
  }
  return {digits::hex_lower(bytes, sizeof bytes), {}};
}

shell::CommandResult sign_in(St& st, platform::Opener& opener, const std::optional<std::string>& front, Deliver deliver,
                             Limits limits) {
  using shell::CommandResult;
  if (!front) return CommandResult::failure(kNotConfigured);

  // The previous listener stops at its next round; the lock is never held over network work.
  {
    std::lock_guard lock(st.signin_lock);
    if (st.signin_cancel && *st.signin_cancel) (*st.signin_cancel)->store(true);
    // Cleared at once, so a failure further down leaves no stale flag behind.
    st.signin_cancel.reset();
  }

  auto bound = bind_loopback();
  if (auto* e = std::get_if<std::string>(&bound)) return CommandResult::failure(*e);
  Socket listener = std::move(std::get<Socket>(bound));
  auto port = local_port(listener);
  if (auto* e = std::get_if<std::string>(&port)) return CommandResult::failure(*e);
  const Nonce nonce = make_nonce();
  if (!nonce.error.empty()) return CommandResult::failure(nonce.error);
  const std::string& secret = nonce.hex;

  auto cancel = std::make_shared<std::atomic<bool>>(false);
  {
    std::lock_guard lock(st.signin_lock);
    st.signin_cancel = cancel;
  }
  try {
    std::thread(run_signin_listener, std::move(listener), secret, cancel, std::move(deliver), limits).detach();
  } catch (const std::system_error& e) {
    // Nothing listens: a player pressing again gets a fresh try instead of a dead program.
    std::lock_guard lock(st.signin_lock);
    // A newer sign-in may have stored its own flag meanwhile; only ours may be cleared.
    if (st.signin_cancel && *st.signin_cancel == cancel) st.signin_cancel.reset();
    return CommandResult::failure(std::string("thread: ") + e.what());
  }

  const std::string address = *front + "?desk=" + std::to_string(std::get<int>(port)) + "." + secret;
  if (auto err = opener.open_url(address)) return CommandResult::failure(*err);
  return CommandResult::success();
}

}  // namespace zuvra::signin
