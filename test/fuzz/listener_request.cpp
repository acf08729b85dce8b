// The sign-in listener's request reading, on a real socket pair: the bytes a local client sends,
// then the end of its stream.
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "fuzz.h"
#include "signin/form.h"
#include "signin/listener.h"

using namespace zuvra;

namespace {

const std::string kNonce = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

bool one_of_the_answers(const std::string& a) {
  using signin::http_response;
  static const std::string answers[] = {
      http_response("200 OK", "text/html; charset=utf-8", signin::kCallbackPage),
      http_response("200 OK", "text/plain", "ok"),
      http_response("403 Forbidden", "text/plain", "forbidden"),
      http_response("400 Bad Request", "text/plain", "bad"),
      http_response("404 Not Found", "text/plain", "not found"),
  };
  if (a.empty()) return true;
  for (const auto& s : answers)
    if (a == s) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return 0;
  // What fits in the socket's buffer is written at once; the rest, if any, from a thread, since
  // the listener may answer before reading it all. A thread a run is slow on a busy machine.
  std::size_t done = 0;
  while (done < size) {
    const ssize_t k = ::send(sv[1], data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (k <= 0) break;
    done += static_cast<std::size_t>(k);
  }
  std::thread client;
  if (done < size) {
    client = std::thread([fd = sv[1], data, size, done]() mutable {
      for (; done < size;) {
        const ssize_t k = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
        if (k <= 0) break;
        done += static_cast<std::size_t>(k);
      }
      ::shutdown(fd, SHUT_WR);
    });
  } else {
    ::shutdown(sv[1], SHUT_WR);
  }
  signin::Limits limits;
  const auto tokens = signin::serve_connection(sv[0], kNonce, limits, signin::Stop{});
  ::close(sv[0]);
  if (client.joinable()) client.join();

  std::string answer;
  char buf[4096];
  for (ssize_t k; (k = ::recv(sv[1], buf, sizeof buf, MSG_DONTWAIT)) > 0;) answer.append(buf, static_cast<std::size_t>(k));
  ::close(sv[1]);
  fuzz::check(one_of_the_answers(answer), "every answer is one of the fixed responses");
  if (tokens) {
    fuzz::check(answer == signin::http_response("200 OK", "text/plain", "ok"), "an accepted exchange is answered ok");
    fuzz::check(fuzz::text(data, size).find(kNonce) != std::string_view::npos ||
                    fuzz::text(data, size).find('%') != std::string_view::npos,
                "only a request that carries the nonce is accepted");
    fuzz::check(tokens->size() == 3 && signin::is_token_text((*tokens)["access_token"].get<std::string>()) &&
                    signin::is_token_text((*tokens)["refresh_token"].get<std::string>()),
                "the tokens handed on pass their checks");
  }
  return 0;
}
