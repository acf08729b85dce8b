#include "signin/listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "signin/callback_html.h"
#include "signin/form.h"
#include "util/digits.h"
#include "util/utf8.h"

namespace zuvra::signin {

const std::string_view kCallbackPage = kCallbackHtml;

// Without the self check, reset() would close the descriptor and the object would then take back
// its own -1.
Socket& Socket::operator=(Socket&& o) noexcept {
  if (this != &o) {
    reset();
    fd_ = o.release();
  }
  return *this;
}

// The -1 makes a second call do nothing, so a descriptor number the system has handed out again is
// not closed by mistake.
void Socket::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

// err is a copy taken at the call, before the string work here or the closing of a Socket on
// return can change errno.
std::string error_text(const char* step, int err) { return std::string(step) + ": " + std::strerror(err); }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61). The range test comes first because the
    // bit would also change other characters.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x | 0x20);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y | 0x20);
    if (x != y) return false;
  }
  return true;
}

// 1500 ms become 1 s and 500,000 µs; the remainder is below 1000 ms, so tv_usec stays under a
// million as the system requires.
timeval to_timeval(std::chrono::milliseconds ms) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
  return tv;
}

bool set_nonblocking(int fd, bool on) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  return ::fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}

using Clock = std::chrono::steady_clock;

enum class Wait { Ready, Late, Stopped };

// Waits until fd has something to read (or an end or error for recv to tell), at most until
// `until`, in slices of one round so the listener's flag and lifetime are seen meanwhile.
Wait wait_readable(int fd, Clock::time_point until, const Stop& stop, std::chrono::milliseconds slice) {
  for (;;) {
    if (stop.now()) return Wait::Stopped;
    const auto now = Clock::now();
    if (now >= until) return Wait::Late;
    // Rounded up so that a last 0.4 ms is waited for as 1 ms instead of being cut to zero. With
    // 120 ms left and a slice of 50 ms, the polls last about 50, 50 and 20 ms.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now);
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(1, std::min(left, slice).count())));
    // A poll that fails counts as ready, so the following recv decides what happened. An elapsed
    // slice or an interrupted poll goes round again to check stop and the time.
    if (r > 0 || (r < 0 && errno != EINTR)) return Wait::Ready;
  }
}

// Reads a connection through one buffer; every read waits at most the read time-out, and the
// whole request ends at its deadline.
class Reader {
 public:
  // Failed covers a time-out, a stop, a recv error and malformed UTF-8, and serve_connection then
  // stays silent; TooLong is answered with 400.
  enum class Line { Ok, TooLong, Failed };

  // The request deadline starts running here. limits and stop are kept as references, so both must
  // outlive the Reader.
  Reader(int fd, const Limits& limits, const Stop& stop)
      : fd_(fd), buf_(limits.buffer), limits_(limits), stop_(stop), deadline_(Clock::now() + limits.request_deadline) {}

  // Up to and including the next LF, or what is left at the end of the stream (then `end`).
  Line line(std::string& out, std::size_t max) {
    out.clear();
    for (;;) {
      // An end of stream is no failure: the bytes gathered so far, perhaps none, are returned as
      // Ok, and the caller tells this case by at_end().
      if (pos_ == len_ && !fill()) return failed_ || !utf8::valid(out) ? Line::Failed : Line::Ok;
      const char* start = buf_.data() + pos_;
      const void* lf = std::memchr(start, '\n', len_ - pos_);
      const std::size_t take = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : len_ - pos_;
      // max counts the bytes before the LF, a CR included, over all refills. With max 10, ten
      // bytes and an LF pass and eleven are too long.
      if (out.size() + take > max) return Line::TooLong;
      out.append(start, take);
      pos_ += take;
      if (lf) {
        ++pos_;
        out += '\n';
        // Tested on the whole line only, because a refill may split a character in two.
        return utf8::valid(out) ? Line::Ok : Line::Failed;
      }
    }
  }

  // Exactly n bytes, or false on an error or an early end.
  bool exactly(std::string& out, std::size_t n) {
    out.clear();
    while (out.size() < n) {
      if (pos_ == len_ && !fill()) return false;
      // Starts with what is left in the buffer, since the first body bytes often arrive together
      // with the headers.
      const std::size_t take = std::min(n - out.size(), len_ - pos_);
      out.append(buf_.data() + pos_, take);
      pos_ += take;
    }
    return true;
  }

  bool at_end() const { return end_; }
  // The listener must end: nothing more is read, nothing answered.
  bool stopped() const { return stopped_; }

 private:
  // Call only when the buffer is used up, as new bytes overwrite it from the start. An end or a
  // failure is final: later calls answer false without touching the socket.
  bool fill() {
    if (end_ || failed_) return false;
    // Each refill gets a fresh read time-out, but never past the deadline: with a time-out of 5 s
    // and 2 s left, it waits 2 s. A peer that sends one byte at a time therefore cannot hold the
    // listener for longer.
    const auto until = std::min(Clock::now() + limits_.read_timeout, deadline_);
    for (;;) {
      switch (wait_readable(fd_, until, stop_, limits_.idle_wait)) {
        // A stop is a failure as well, so line() and exactly() give up; stopped() lets
        // token_exchange tell it from a time-out.
        case Wait::Stopped: stopped_ = true; [[fallthrough]];
        case Wait::Late: failed_ = true; return false;
        case Wait::Ready: break;
      }
      // The socket itself is in blocking mode, so MSG_DONTWAIT keeps a false wake-up from poll
      // from hanging here. The retry below keeps the same time limit.
      const ssize_t k = ::recv(fd_, buf_.data(), buf_.size(), MSG_DONTWAIT);
      if (k < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      if (k < 0) failed_ = true;
      if (k == 0) end_ = true;
      if (k <= 0) return false;
      pos_ = 0;
      len_ = static_cast<std::size_t>(k);
      return true;
    }
  }

  int fd_;
  std::vector<char> buf_;
  const Limits& limits_;
  const Stop& stop_;
  const Clock::time_point deadline_;
  std::size_t pos_ = 0, len_ = 0;
  bool end_ = false, failed_ = false, stopped_ = false;
};

constexpr std::string_view kOk = "200 OK";
constexpr std::string_view kBadRequest = "400 Bad Request";
constexpr std::string_view kForbidden = "403 Forbidden";
constexpr std::string_view kNotFound = "404 Not Found";
constexpr std::string_view kPlain = "text/plain";

// The body of POST /tok: the form with the nonce and the two tokens.
std::optional<Json> token_exchange(int fd, Reader& in, std::uint64_t length, const std::string& nonce,
                                   const Limits& limits) {
  std::string body;
  // The length is tested before reading, so body never grows past max_body. A request without
  // Content-Length arrives here with 0 and is refused.
  if (length < 1 || length > limits.max_body || !in.exactly(body, static_cast<std::size_t>(length))) {
    if (in.stopped()) return {};
    write_http_response(fd, kBadRequest, kPlain, "bad");
    return {};
  }
  const auto form = parse_form(utf8::lossy(body));
  // The nonce comes before the token checks, so a post with a wrong one gets 403 whatever its
  // tokens look like.
  if (!same_secret(form_value(form, "n"), nonce)) {
    write_http_response(fd, kForbidden, kPlain, "forbidden");
    return {};
  }
  std::string access = form_value(form, "access_token");
  std::string refresh = form_value(form, "refresh_token");
  std::string expires = form_value(form, "expires_at");
  if (!is_token_text(access) || !is_token_text(refresh) || !digits::all_digits(expires)) {
    write_http_response(fd, kBadRequest, kPlain, "bad");
    return {};
  }
  // write_http_response reports no failure, so the tokens count even if the browser has already
  // gone.
  write_http_response(fd, kOk, kPlain, "ok");
  return Json{{"access_token", std::move(access)}, {"refresh_token", std::move(refresh)}, {"expires_at", std::move(expires)}};
}

}  // namespace

// Unreadable requests get no answer.
std::optional<Json> serve_connection(int fd, const std::string& nonce, const Limits& limits, const Stop& stop) {
  Reader in(fd, limits, stop);
  std::string line;
  switch (in.line(line, limits.max_line)) {
    case Reader::Line::Failed: return {};
    case Reader::Line::TooLong: write_http_response(fd, kBadRequest, kPlain, "bad"); return {};
    case Reader::Line::Ok: break;
  }
  std::string method, target;
  {
    // "GET /cb?x=1 HTTP/1.1" gives the method "GET" and the target "/cb?x=1"; the version is not
    // looked at. Missing words come out empty, match no route and end in 404.
    std::string_view rest = trim(line);
    auto word = [&rest] {
      const auto end = static_cast<std::size_t>(std::find_if(rest.begin(), rest.end(), is_space) - rest.begin());
      std::string w(rest.substr(0, end));
      rest = trim(rest.substr(end));
      return w;
    };
    method = word();
    target = word();
  }

  std::uint64_t length = 0;
  for (std::size_t count = 0;;) {
    // The stream may end without the blank line; the request is then handled with the headers read
    // so far.
    if (in.at_end()) break;
    switch (in.line(line, limits.max_line)) {
      case Reader::Line::Failed: return {};
      case Reader::Line::TooLong: write_http_response(fd, kBadRequest, kPlain, "bad"); return {};
      case Reader::Line::Ok: break;
    }
    const std::string_view h = trim(line);
    if (h.empty()) break;
    // The blank line has already left the loop and is not counted; lines without a colon are. With
    // a limit of 50, the 51st header line is refused.
    if (++count > limits.max_header_lines) {
      write_http_response(fd, kBadRequest, kPlain, "bad");
      return {};
    }
    const std::size_t colon = h.find(':');
    if (colon == std::string_view::npos) continue;
    // If the header is repeated, the last one counts.
    if (equals_ignoring_case(trim(h.substr(0, colon)), "content-length"))
      length = digits::content_length(trim(h.substr(colon + 1)));
  }

  // Routes are compared without the query: "/cb?x=1" becomes "/cb".
  if (const std::size_t q = target.find('?'); q != std::string::npos) target.resize(q);
  // Only this route reads a body; what other requests send after their headers is left for
  // finish() to drain.
  if (method == "POST" && target == "/tok") return token_exchange(fd, in, length, nonce, limits);
  if (method == "GET" && target == "/cb") write_http_response(fd, kOk, "text/html; charset=utf-8", kCallbackPage);
  else write_http_response(fd, kNotFound, kPlain, "not found");
  return {};
}

namespace {

// Ends a connection so the peer reads the whole answer: a close with unread request bytes
// would reset the connection and could throw the answer away on the peer's side. What the peer
// still sends is read for a short while only.
void finish(Socket conn, const Limits& limits, const Stop& stop) {
  ::shutdown(conn.fd(), SHUT_WR);
  const auto deadline = Clock::now() + limits.drain_deadline;
  char sink[4096];
  // Draining ends at whichever comes first: 256 KiB read, 300 ms of silence, the drain deadline, a
  // stop, or the peer's own end.
  for (std::size_t drained = 0; drained < 256 * 1024;) {
    const auto until = std::min(Clock::now() + std::chrono::milliseconds(300), deadline);
    if (wait_readable(conn.fd(), until, stop, limits.idle_wait) != Wait::Ready) return;
    const ssize_t k = ::recv(conn.fd(), sink, sizeof sink, MSG_DONTWAIT);
    if (k < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (k <= 0) return;
    drained += static_cast<std::size_t>(k);
  }
}

}  // namespace

std::variant<Socket, std::string> bind_loopback() {
  Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!s) return error_text("socket", errno);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Port 0 lets the system choose a free port, which local_port() reads back after the bind.
  addr.sin_port = 0;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(s.fd(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return error_text("bind", errno);
  if (::listen(s.fd(), 128) != 0) return error_text("listen", errno);
  return s;
}

std::variant<int, std::string> local_port(const Socket& s) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(s.fd(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) return error_text("local address", errno);
  if (addr.sin_family != AF_INET) return std::string("local address: not IPv4");
  return static_cast<int>(ntohs(addr.sin_port));
}

// The length is tested before each cast, so a short address is never read past its end.
bool loopback_peer(const sockaddr* addr, socklen_t len) {
  if (!addr) return false;
  if (addr->sa_family == AF_INET && len >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(addr);
    return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
  }
  if (addr->sa_family == AF_INET6 && len >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(addr);
    return std::memcmp(&in6->sin6_addr, &in6addr_loopback, sizeof(in6_addr)) == 0;
  }
  return false;
}

std::string http_response(std::string_view status, std::string_view type, std::string_view body) {
  std::string r;
  r.reserve(200 + body.size());
  r.append("HTTP/1.1 ").append(status).append("\r\n");
  r.append("Content-Type: ").append(type).append("\r\n");
  // Counted in bytes, not characters, as HTTP requires for text beyond ASCII.
  r.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n");
  r.append(
      "Cache-Control: no-store\r\n"
      "Referrer-Policy: no-referrer\r\n"
      "X-Content-Type-Options: nosniff\r\n"
      "Connection: close\r\n"
      "\r\n");
  r.append(body);
  return r;
}

void write_http_response(int fd, std::string_view status, std::string_view type, std::string_view body) {
  const std::string r = http_response(status, type, body);
  std::size_t done = 0;
  while (done < r.size()) {
    // MSG_NOSIGNAL: a browser that closed early must not end the program with SIGPIPE.
    const ssize_t k = ::send(fd, r.data() + done, r.size() - done, MSG_NOSIGNAL);
    if (k < 0 && errno == EINTR) continue;
    // A send that runs into the SO_SNDTIMEO set by run_signin_listener ends here too; the rest of
    // the answer is dropped and the caller is not told.
    if (k <= 0) return;
    done += static_cast<std::size_t>(k);
  }
}

void run_signin_listener(Socket listener, std::string nonce, std::shared_ptr<std::atomic<bool>> cancel,
                         Deliver deliver, Limits limits) {
  // The lifetime starts now. stop holds a bare pointer to the flag, which the cancel parameter
  // keeps alive until this function returns.
  const Stop stop{cancel.get(), Clock::now() + limits.lifetime};
  // A connection can vanish between poll and accept; a blocking accept would then hang and miss
  // the flag and the lifetime.
  if (!set_nonblocking(listener.fd(), true)) return;
  for (;;) {
    if (stop.now()) return;

    sockaddr_storage peer{};
    socklen_t peer_len = sizeof peer;
    Socket conn(::accept4(listener.fd(), reinterpret_cast<sockaddr*>(&peer), &peer_len, SOCK_CLOEXEC));
    if (!conn) {
      // The usual case: accept is tried first, and only an empty queue leads to the poll.
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        pollfd p{listener.fd(), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(limits.idle_wait.count()));  // wakes early for a connection
      } else {
        // Errors such as running out of descriptors can last, and without the pause this loop
        // would spin.
        std::this_thread::sleep_for(limits.error_pause);
      }
      continue;
    }
    if (!loopback_peer(reinterpret_cast<sockaddr*>(&peer), peer_len)) {
      if (peer.ss_family != AF_INET && peer.ss_family != AF_INET6) std::this_thread::sleep_for(limits.error_pause);
      continue;  // closed without a word
    }

    // Reads wait in poll (so the flag and the lifetime are seen); writes block for a while.
    set_nonblocking(conn.fd(), false);
    // The limit holds for each send call, not for the whole answer.
    const timeval tv = to_timeval(limits.read_timeout);
    ::setsockopt(conn.fd(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    // One connection is served at a time. The page, a 404 or a refused post gives no tokens, and
    // the loop goes on to the next connection.
    std::optional<Json> tokens = serve_connection(conn.fd(), nonce, limits, stop);
    // Must come before the delivery, so the browser has its answer before deliver runs.
    finish(std::move(conn), limits, stop);
    if (tokens) {
      listener.reset();  // one exchange only: later posts find no listener
      // Runs on this thread, at most once; with no deliver set the tokens are dropped.
      if (deliver) deliver(*tokens);
      return;
    }
  }
}

}  // namespace zuvra::signin
