// The sign-in listener: a small HTTP server on 127.0.0.1 that serves the callback page to the
// system browser and takes the tokens it posts back, once.
#pragma once
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

namespace zuvra::signin {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// The bounds of the listener. Tests shorten the times.
struct Limits {
  std::chrono::milliseconds lifetime = 900s;       // then the port closes, whatever it is doing
  // One round without a connection; a held connection looks at the flag and the lifetime as often.
  std::chrono::milliseconds idle_wait = 80ms;
  std::chrono::milliseconds error_pause = 200ms;   // after a failed accept
  std::chrono::milliseconds read_timeout = 5s;     // one read that waits longer drops the request
  // From the accept to the request's last byte: a sender of a byte now and then cannot hold the
  // one connection the listener serves at a time.
  std::chrono::milliseconds request_deadline = 15s;
  std::chrono::milliseconds drain_deadline = 2s;   // reading what a peer still sends after the answer
  std::size_t buffer = 8192;
  std::size_t max_line = 8192;                     // request line or one header line, without its LF
  std::size_t max_header_lines = 100;
  std::size_t max_body = 32768;
};

// A descriptor closed when it goes out of scope.
class Socket {
 public:
  explicit Socket(int fd = -1) : fd_(fd) {}
  Socket(Socket&& o) noexcept : fd_(o.release()) {}
  Socket& operator=(Socket&& o) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() { reset(); }
  int fd() const { return fd_; }
  int release() {
    const int f = fd_;
    fd_ = -1;
    return f;
  }
  void reset();
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// A listening TCP socket on 127.0.0.1, port chosen by the system, backlog 128; or the error text.
std::variant<Socket, std::string> bind_loopback();
// The port the socket listens on, or the error text.
std::variant<int, std::string> local_port(const Socket& s);

// Only this machine may talk to the listener: 127.0.0.0/8, or exactly ::1.
bool loopback_peer(const sockaddr* addr, socklen_t len);

// The callback page the browser is sent to; it posts its address fragment to /tok.
extern const std::string_view kCallbackPage;

// One whole response, byte for byte.
std::string http_response(std::string_view status, std::string_view type, std::string_view body);
// Writes it; errors (a peer gone) are ignored and never raise a signal.
void write_http_response(int fd, std::string_view status, std::string_view type, std::string_view body);

// When the listener must end, whatever connection it holds: its flag is set or its lifetime is over.
struct Stop {
  const std::atomic<bool>* cancel = nullptr;
  std::chrono::steady_clock::time_point end = std::chrono::steady_clock::time_point::max();
  bool now() const { return (cancel && cancel->load()) || std::chrono::steady_clock::now() >= end; }
};

// One request on a connected socket, read and answered (nothing when it cannot be read or the
// listener must stop); the tokens of an accepted exchange.
std::optional<Json> serve_connection(int fd, const std::string& nonce, const Limits& limits, const Stop& stop);

// Receives the tokens ({"access_token", "expires_at", "refresh_token"}) from the listener thread.
using Deliver = std::function<void(const Json& tokens)>;

// The listener thread's body: serves one connection at a time until the flag is set, the
// lifetime passes or one token exchange is accepted; then closes the socket.
void run_signin_listener(Socket listener, std::string nonce, std::shared_ptr<std::atomic<bool>> cancel,
                         Deliver deliver, Limits limits = {});

}  // namespace zuvra::signin
