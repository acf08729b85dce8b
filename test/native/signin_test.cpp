/*
 * Tests the browser sign-in from form parsing up to the tokens reaching the page. Sign-in binds a
 * loopback port, makes a nonce, opens the front end with both in its address and leaves a listener
 * waiting for a form post that carries the nonce. The lower tests call the parsing functions
 * directly or run the listener on a thread and talk to it over real sockets; the upper ones go
 * through sign_in and the command handler. A listener ends after one accepted post, when its
 * cancel flag is set, or at the end of its lifetime, so each test that starts one must let it end.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <future>
#include <regex>
#include <thread>

#include "commands/commands.h"
#include "fake_shell.h"
#include "signin/form.h"
#include "signin/listener.h"
#include "signin/sign_in.h"
#include "startup/st.h"

namespace {
using namespace zuvra;
using namespace std::chrono_literals;
using shell::CommandResult;
using shell::Json;
namespace si = zuvra::signin;

// The nonce ends in a lower-case f so that tests can swap in "F" and show that the comparison is
// case-sensitive.
const std::string kNonce = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// A raw client: connects, writes the pieces (pausing between them), half-closes unless told
// not to and reads until the listener closes. Nothing when nobody listens on the port.
struct Sent {
  // Separates a refused connection from one that was accepted and then closed without an answer;
  // both leave the answer empty.
  bool connected = false;
  std::string answer;
};
Sent talk(int port, std::vector<std::string> pieces, bool half_close = true, std::chrono::milliseconds pause = 0ms) {
  Sent s;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return s;
  }
  s.connected = true;
  // Each receive gives up after ten seconds. That ends the loop below like a closed connection, so
  // a listener that never closes cannot hang the test.
  timeval tv{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  for (const auto& p : pieces) {
    ::send(fd, p.data(), p.size(), MSG_NOSIGNAL);
    if (pause.count()) std::this_thread::sleep_for(pause);
  }
  // Half-closing tells the listener that no more bytes will come while the answer can still be
  // read. A body shorter than announced is then seen as ended early instead of waiting for the
  // read timeout.
  if (half_close) ::shutdown(fd, SHUT_WR);
  char buf[4096];
  for (;;) {
    const ssize_t k = ::recv(fd, buf, sizeof buf, 0);
    if (k <= 0) break;
    s.answer.append(buf, static_cast<std::size_t>(k));
  }
  ::close(fd);
  return s;
}
std::string status_of(const Sent& s) { return s.answer.substr(0, s.answer.find("\r\n")); }
// The body starts four bytes past the start of the first blank-line marker; an answer without one
// has no body.
std::string body_of(const Sent& s) {
  const auto at = s.answer.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : s.answer.substr(at + 4);
}
std::string post(const std::string& body) {
  return "POST /tok HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}
// Only a refused connection counts as closed. The request is a complete one, so a listener that is
// still running can answer it and go on waiting.
bool port_closed(int port) { return !talk(port, {"GET /cb HTTP/1.1\r\n\r\n"}).connected; }

// Short reads, so a test of a silent sender does not wait long.
si::Limits quick() {
  si::Limits limits;
  limits.read_timeout = 400ms;
  return limits;
}

// One listener on its own thread, the tokens it hands over kept.
struct Listener {
  int port = 0;
  // The flag is shared with the listener thread: a test sets it to stop the listener, and the
  // destructor sets it in any case.
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::mutex lock;
  std::vector<Json> delivered;
  std::thread thread;
  std::promise<void> ended;
  std::future<void> done = ended.get_future();

  // The socket is bound and its port read before the thread starts, so a test can connect as soon
  // as the constructor returns. If binding fails, std::get throws. The thread captures this, so
  // the object has to stay where it was built.
  explicit Listener(si::Limits limits = quick()) {
    auto bound = si::bind_loopback();
    si::Socket s = std::move(std::get<si::Socket>(bound));
    port = std::get<int>(si::local_port(s));
    thread = std::thread([this, s = std::move(s), limits]() mutable {
      si::run_signin_listener(std::move(s), kNonce, cancel, [this](const Json& t) {
        std::lock_guard g(lock);
        delivered.push_back(t);
      }, limits);
      // Fulfilled only after the listener function has returned, which lets ends_within wait for
      // the end with a time limit, something join cannot do.
      ended.set_value();
    });
  }
  bool ends_within(std::chrono::milliseconds ms) { return done.wait_for(ms) == std::future_status::ready; }
  // The flag has to be set before the join; otherwise the destructor would wait for the listener's
  // whole lifetime.
  ~Listener() {
    cancel->store(true);
    thread.join();
  }
};

TEST(FormDecoding, PercentPlusAndBrokenEscapes) {
  // A percent sign without two hex digits after it stays as text and decoding goes on with the
  // next character, so "%%41" keeps the first sign and turns "%41" into "A". The row with a zero
  // byte gives its length because a plain literal would stop at that byte.
  const std::pair<std::string, std::string> cases[] = {
      {"a+b", "a b"},
      {"%41%62", "Ab"},
      {"%2b%2B", "++"},
      {"%", "%"},
      {"%4", "%4"},
      {"%G1x", "%G1x"},
      {"100%", "100%"},
      {"%%41", "%A"},
      {"%C3%9C", "\xC3\x9C"},        // Ü
      {"%FF", "\xEF\xBF\xBD"},       // a lone byte that is not UTF-8
      {"a%00b", std::string("a\0b", 3)},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(si::percent_decode(in), out) << in;
}

TEST(FormDecoding, PairsKeepTheirOrderAndTheFirstKeyWins) {
  // Empty pieces between ampersands are skipped, which leaves six pairs: n=1, a, flag, n=2, the
  // one with an empty key, and n=3. A missing key and an empty value both read as "", so
  // form_value cannot tell them apart.
  const auto pairs = si::parse_form("&n=1&&a=x%3Dy=z&flag&n=2&=v&%6E=3");
  ASSERT_EQ(pairs.size(), 6u);
  EXPECT_EQ(pairs[1].key, "a");
  EXPECT_EQ(pairs[1].value, "x=y=z") << "split at the first '=' only";
  EXPECT_EQ(pairs[2].key, "flag");
  EXPECT_EQ(pairs[2].value, "");
  EXPECT_EQ(pairs[4].key, "");
  EXPECT_EQ(si::form_value(pairs, "n"), "1");
  EXPECT_EQ(si::form_value(pairs, "N"), "") << "keys compare exactly";
  EXPECT_EQ(si::form_value(pairs, "missing"), "");
  EXPECT_EQ(pairs[5].key, "n") << "keys are decoded too";
}

TEST(TokenText, AlphabetAndLength) {
  // Allowed are letters, digits and the characters - _ . ~, from 1 to 8,192 of them. The row with
  // a zero byte is built with an explicit length so that the byte is part of the tested text.
  const std::pair<std::string, bool> cases[] = {
      {"a", true},
      {"AZaz09-_.~", true},
      {std::string(8192, 'x'), true},
      {std::string(8193, 'x'), false},
      {"", false},
      {"a b", false},
      {"a+b", false},
      {"a=b", false},
      {"a/b", false},
      {"\xC3\x9C", false},
      {std::string("a\0", 2), false},
  };
  for (const auto& [t, ok] : cases) EXPECT_EQ(si::is_token_text(t), ok) << t.size();
  EXPECT_TRUE(si::same_secret(kNonce, kNonce));
  EXPECT_FALSE(si::same_secret(kNonce, kNonce.substr(0, 63) + "F"));
  EXPECT_FALSE(si::same_secret(kNonce, kNonce.substr(0, 63)));
}

TEST(LoopbackPeer, OnlyThisMachine) {
  // Fills in only the family and the address, as the check concerns where a peer is and not its
  // port.
  auto v4 = [](const char* ip) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, ip, &a.sin_addr);
    return si::loopback_peer(reinterpret_cast<sockaddr*>(&a), sizeof a);
  };
  auto v6 = [](const char* ip) {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    inet_pton(AF_INET6, ip, &a.sin6_addr);
    return si::loopback_peer(reinterpret_cast<sockaddr*>(&a), sizeof a);
  };
  EXPECT_TRUE(v4("127.0.0.1"));
  EXPECT_TRUE(v4("127.0.0.2"));
  EXPECT_TRUE(v4("127.255.255.254"));
  EXPECT_FALSE(v4("128.0.0.1"));
  EXPECT_FALSE(v4("10.0.0.1"));
  EXPECT_FALSE(v4("0.0.0.0"));
  EXPECT_TRUE(v6("::1"));
  EXPECT_FALSE(v6("::ffff:127.0.0.1")) << "a mapped address does not count";
  EXPECT_FALSE(v6("::2"));
  EXPECT_FALSE(v6("fe80::1"));
  // An address of another family is refused even though its size and layout differ from the IP
  // ones.
  sockaddr_un u{};
  u.sun_family = AF_UNIX;
  EXPECT_FALSE(si::loopback_peer(reinterpret_cast<sockaddr*>(&u), sizeof u));
}

TEST(Listener, BindsLoopbackOnAPortOfTheSystem) {
  auto bound = si::bind_loopback();
  ASSERT_TRUE(std::holds_alternative<si::Socket>(bound)) << std::get<std::string>(bound);
  auto& s = std::get<si::Socket>(bound);
  sockaddr_in a{};
  socklen_t len = sizeof a;
  // Asks the system for the bound address instead of relying on what the binding function reports.
  ASSERT_EQ(::getsockname(s.fd(), reinterpret_cast<sockaddr*>(&a), &len), 0);
  EXPECT_EQ(a.sin_family, AF_INET);
  EXPECT_EQ(ntohl(a.sin_addr.s_addr), INADDR_LOOPBACK) << "never the other interfaces";
  EXPECT_GT(ntohs(a.sin_port), 0);
}

TEST(Listener, ResponsesAreByteExact) {
  EXPECT_EQ(si::http_response("200 OK", "text/plain", "ok"),
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\nCache-Control: no-store\r\n"
            "Referrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\nok");
  const std::string page = si::http_response("200 OK", "text/html; charset=utf-8", si::kCallbackPage);
  EXPECT_NE(page.find("Content-Length: " + std::to_string(si::kCallbackPage.size()) + "\r\n"), std::string::npos);
  EXPECT_TRUE(page.ends_with(si::kCallbackPage));
}

TEST(Listener, AWriteToAClosedPeerRaisesNoSignal) {
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  ::close(sv[1]);
  // The text is large and the other end is already closed, so the write is bound to fail.
  si::write_http_response(sv[0], "200 OK", "text/plain", std::string(100000, 'x'));  // SIGPIPE would end the test
  ::close(sv[0]);
  SUCCEED();
}

TEST(Listener, RoutesExactlyAndServesTheCallbackPage) {
  Listener l;
  const std::pair<std::string, std::string> cases[] = {
      {"GET /cb HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK"},
      {"GET /cb?x=1 HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK"},
      {"GET /cb", "HTTP/1.1 200 OK"},  // no version, no headers, the stream ends
      {"HEAD /cb HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
      {"get /cb HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
      {"GET /cb/ HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
      {"GET /tok HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
      {"POST /cb HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
  };
  // One listener answers all the requests in turn, so each case also shows that the ones before it
  // did not end it. Method and path have to match exactly, while a query after /cb is ignored.
  for (const auto& [req, status] : cases) {
    const Sent s = talk(l.port, {req});
    EXPECT_EQ(status_of(s), status) << req;
    if (status.ends_with("200 OK")) EXPECT_EQ(body_of(s), si::kCallbackPage);
    else EXPECT_EQ(body_of(s), "not found");
  }
  EXPECT_FALSE(l.ends_within(0ms));
}

TEST(Listener, RefusedExchangesLeaveItWaitingAndOneAcceptedEndsIt) {
  Listener l;
  // In the access token "%41" decodes to "A", giving "aAb.c-d_e~f", so the delivered JSON shows
  // that values are decoded before they are handed over. The string ends with an empty expires_at,
  // which is accepted.
  const std::string good = "access_token=a%41b.c-d_e~f&refresh_token=r1&expires_at=";
  // The length has to be between 1 and 32,768, so 32,769 is refused. The nonce is judged before
  // the tokens: valid tokens without it give 403, while bad tokens with the right nonce give 400.
  // In an access token "a+b" decodes to a space and "a%2Bb" to a plus sign, and neither is in the
  // token alphabet.
  struct Case {
    std::string request, status, body;
  } cases[] = {
      {"POST /tok HTTP/1.1\r\n\r\nn=" + kNonce, "HTTP/1.1 400 Bad Request", "bad"},  // no length
      {"POST /tok HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 400 Bad Request", "bad"},
      {"POST /tok HTTP/1.1\r\nContent-Length: 32769\r\n\r\n" + std::string(32769, 'x'), "HTTP/1.1 400 Bad Request", "bad"},
      {"POST /tok HTTP/1.1\r\nContent-Length: 12x\r\n\r\nn=", "HTTP/1.1 400 Bad Request", "bad"},
      {"POST /tok HTTP/1.1\r\nContent-Length: 90\r\n\r\nn=short", "HTTP/1.1 400 Bad Request", "bad"},  // early end
      {post("n=" + kNonce.substr(0, 63) + "F&" + good), "HTTP/1.1 403 Forbidden", "forbidden"},
      {post(good), "HTTP/1.1 403 Forbidden", "forbidden"},
      {post("n=" + kNonce + "&access_token=a+b&refresh_token=r&expires_at=1"), "HTTP/1.1 400 Bad Request", "bad"},
      {post("n=" + kNonce + "&access_token=a%2Bb&refresh_token=r&expires_at=1"), "HTTP/1.1 400 Bad Request", "bad"},
      {post("n=" + kNonce + "&access_token=a&refresh_token=&expires_at=1"), "HTTP/1.1 400 Bad Request", "bad"},
      {post("n=" + kNonce + "&access_token=a&refresh_token=r&expires_at=-1"), "HTTP/1.1 400 Bad Request", "bad"},
      {post("n=" + kNonce + "&access_token=a&refresh_token=r&expires_at=1e9"), "HTTP/1.1 400 Bad Request", "bad"},
  };
  for (const auto& c : cases) {
    const Sent s = talk(l.port, {c.request});
    EXPECT_EQ(status_of(s), c.status) << c.request.substr(0, 200);
    EXPECT_EQ(body_of(s), c.body);
  }
  EXPECT_TRUE(l.delivered.empty());

  // Capitals and spaces around the length are fine; the nonce comes anywhere in the form.
  const std::string body = good + "&n=" + kNonce;
  const Sent ok = talk(l.port, {"POST /tok HTTP/1.1\r\nCONTENT-LENGTH:  " + std::to_string(body.size()) + " \r\n\r\n" + body});
  EXPECT_EQ(ok.answer, si::http_response("200 OK", "text/plain", "ok"));
  ASSERT_TRUE(l.ends_within(2s)) << "one accepted exchange ends the listener";
  ASSERT_EQ(l.delivered.size(), 1u);
  // The keys come out in alphabetical order, whatever order the form had.
  EXPECT_EQ(l.delivered[0].dump(), R"({"access_token":"aAb.c-d_e~f","expires_at":"","refresh_token":"r1"})");
  EXPECT_TRUE(port_closed(l.port)) << "a second post finds nobody";
}

TEST(Listener, LongLinesAndManyHeadersAreRefused) {
  Listener l;
  // "GET /" is 5 bytes, " HTTP/1.1" is 9 and the carriage return 1, so 15 bytes surround the
  // filler and the line is exactly 8,192. A "G" in front makes it 8,193: the first is read and
  // gets the ordinary 404, the second is refused with 400.
  const std::string path8192 = "GET /" + std::string(8192 - 15, 'p') + " HTTP/1.1\r";  // 8,192 bytes before the LF
  ASSERT_EQ(path8192.size(), 8192u);
  EXPECT_EQ(status_of(talk(l.port, {path8192 + "\n\r\n"})), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(status_of(talk(l.port, {"G" + path8192 + "\n\r\n"})), "HTTP/1.1 400 Bad Request");
  // The same limit for a header line: "X-A: " and the carriage return take 6 bytes, and the extra
  // "X" in the second request brings the line to 8,193.
  const std::string header8192 = "X-A: " + std::string(8192 - 6, 'h') + "\r";
  EXPECT_EQ(status_of(talk(l.port, {"GET /cb HTTP/1.1\r\n" + header8192 + "\n\r\n"})), "HTTP/1.1 200 OK");
  EXPECT_EQ(status_of(talk(l.port, {"GET /cb HTTP/1.1\r\nX" + header8192 + "\n\r\n"})), "HTTP/1.1 400 Bad Request");
  // A hundred headers are accepted and the hundred-and-first is refused; they share one name, so
  // repeated names count one by one.
  std::string hundred, extra = "X-N: 1\r\n";
  for (int i = 0; i < 100; ++i) hundred += "X-N: " + std::to_string(i) + "\r\n";
  EXPECT_EQ(status_of(talk(l.port, {"GET /cb HTTP/1.1\r\n" + hundred + "\r\n"})), "HTTP/1.1 200 OK");
  EXPECT_EQ(status_of(talk(l.port, {"GET /cb HTTP/1.1\r\n" + hundred + extra + "\r\n"})), "HTTP/1.1 400 Bad Request");
  // A request line that is not UTF-8 is dropped without a word.
  EXPECT_EQ(talk(l.port, {"GET /\xFF HTTP/1.1\r\n\r\n"}).answer, "");
}

TEST(Listener, SplitWritesAreJoinedAndASilentSenderIsDroppedAfterItsTimeOut) {
  si::Limits limits = quick();
  limits.read_timeout = 300ms;
  Listener l(limits);
  // Dropping the first digit and adding "x" gives a wrong nonce of the right length. The 403
  // therefore proves that the whole body was put together from single bytes, because a body cut
  // short would get 400.
  const std::string body = "n=" + kNonce.substr(1) + "x";
  const std::string req = post(body);
  std::vector<std::string> bytes;
  for (char c : req) bytes.emplace_back(1, c);
  EXPECT_EQ(status_of(talk(l.port, bytes, true, 1ms)), "HTTP/1.1 403 Forbidden") << "read up to the announced length";

  // The silent one keeps its connection open; the next one waits behind it and is then served.
  auto silent = std::async(std::launch::async, [&] { return talk(l.port, {"GET /cb HTTP/1.1\r\n"}, false); });
  // Gives the silent client time to connect first; if the other one got ahead, the test would not
  // show anyone waiting behind a silent sender.
  std::this_thread::sleep_for(50ms);
  auto next = std::async(std::launch::async, [&] { return talk(l.port, {"GET /cb HTTP/1.1\r\n\r\n"}); });
  EXPECT_EQ(silent.get().answer, "") << "closed without an answer";
  EXPECT_EQ(status_of(next.get()), "HTTP/1.1 200 OK");
}

TEST(Listener, StopsOnItsFlagAndAfterItsLifetime) {
  {
    Listener l;
    EXPECT_FALSE(l.ends_within(200ms));
    l.cancel->store(true);
    EXPECT_TRUE(l.ends_within(1s)) << "within a round";
    EXPECT_TRUE(port_closed(l.port));
  }
  {
    si::Limits limits = quick();
    // Serving the callback page does not end a listener, so after the answer only the 300 ms
    // lifetime is left to do it.
    limits.lifetime = 300ms;
    Listener l(limits);
    EXPECT_EQ(status_of(talk(l.port, {"GET /cb HTTP/1.1\r\n\r\n"})), "HTTP/1.1 200 OK");
    EXPECT_TRUE(l.ends_within(2s));
    EXPECT_TRUE(port_closed(l.port));
  }
}

// A client that holds its connection: the opening, then one byte per interval until a send fails
// (the listener closed on it), it has sent them all, or the test is done with it.
struct Trickler {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread thread;

  // The thread copies the arguments but uses the mutex, the condition variable and the done flag
  // through this, so the destructor has to join it before those members go.
  Trickler(int port, std::string opening, std::size_t bytes, std::chrono::milliseconds interval) {
    thread = std::thread([=, this] {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
          ::send(fd, opening.data(), opening.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(opening.size())) {
        std::unique_lock lock(m);
        for (std::size_t i = 0; i < bytes; ++i) {
          // The wait doubles as the pause between bytes: a timeout returns false and the next byte
          // is sent, while done ends the loop at once. The lock is released during the wait, so
          // the destructor can set the flag.
          if (cv.wait_for(lock, interval, [this] { return done; })) break;
          if (::send(fd, "x", 1, MSG_NOSIGNAL) != 1) break;
        }
      }
      ::close(fd);
    });
  }
  // Setting the flag under the lock keeps the wake-up from being missed between the thread's check
  // and its wait. The join then takes a moment instead of the remaining intervals.
  ~Trickler() {
    {
      std::lock_guard lock(m);
      done = true;
    }
    cv.notify_all();
    thread.join();
  }
};

TEST(Listener, AHeldConnectionIsCutAtItsDeadlineAndTheNextOneIsServed) {
  // A byte each second arrives well before a five-second read gives up, so the read timeout alone
  // would not stop such a sender. The overall limits, two seconds for the request and one for
  // draining after the answer, are what the cases test.
  si::Limits limits;  // reads wait their full 5 s: only the deadlines cut a sender of a byte a second
  limits.request_deadline = 2s;
  limits.drain_deadline = 1s;
  struct Case {
    const char* what;
    std::string opening;
    std::chrono::milliseconds interval;
  } cases[] = {
      {"headers a byte a second", "GET /cb HTTP/1.1\r\nX-Slow: ", 1000ms},
      {"a body a byte a second", "POST /tok HTTP/1.1\r\nContent-Length: 32768\r\n\r\nn=", 1000ms},
      {"more after the answer, each byte sooner than a drain read waits", "GET /cb HTTP/1.1\r\n\r\n", 200ms},
  };
  // Locals are destroyed in reverse order, so the pending requests finish first, then the
  // tricklers stop, and the listeners go last.
  std::vector<std::unique_ptr<Listener>> listeners;
  std::vector<std::unique_ptr<Trickler>> tricklers;
  std::vector<std::future<Sent>> honest;
  for (const auto& c : cases) {
    // Each case gets its own listener so that all three can run side by side. The byte count is
    // 14,000 ms divided by the interval: 14 bytes at one second, 70 at 200 ms.
    listeners.push_back(std::make_unique<Listener>(limits));
    const int port = listeners.back()->port;
    // Left alone, each would hold its listener for 14 s.
    tricklers.push_back(std::make_unique<Trickler>(port, c.opening, 14000ms / c.interval, c.interval));
  }
  // Lets each trickler connect first, so that the honest request really queues behind a held
  // connection.
  std::this_thread::sleep_for(300ms);
  for (auto& l : listeners)
    honest.push_back(std::async(std::launch::async, [port = l->port] { return talk(port, {"GET /cb HTTP/1.1\r\n\r\n"}); }));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(status_of(honest[i].get()), "HTTP/1.1 200 OK") << cases[i].what << ": the request behind it is answered";
    tricklers[i].reset();
  }
  EXPECT_TRUE(std::none_of(listeners.begin(), listeners.end(), [](auto& l) { return l->ends_within(0ms); }))
      << "a cut connection leaves the listener waiting";
}

TEST(Listener, ItsFlagAndItsLifetimeEndItWhileAConnectionIsHeld) {
  // The first case has a lifetime of 900 s, so only the flag can end it in time; the second leaves
  // the flag alone, so only the lifetime can.
  struct Case {
    const char* what;
    std::chrono::milliseconds lifetime;
    bool cancel;
  } cases[] = {
      {"a second sign-in sets the flag", 900s, true},
      {"a lifetime of 2 s", 2s, false},
  };
  for (const auto& c : cases) {
    si::Limits limits;
    limits.lifetime = c.lifetime;
    Listener l(limits);
    // This connection is being read when the end comes, and the one opened 300 ms later waits
    // behind it. The listener has to leave without finishing the first or starting on the second.
    Trickler held(l.port, "GET /cb HTTP/1.1\r\nX-Slow: ", 14, 1000ms);
    std::this_thread::sleep_for(300ms);
    Trickler queued(l.port, "GET /cb HTTP/1.1\r\nX-Slow: ", 14, 1000ms);
    if (c.cancel) {
      l.cancel->store(true);
      EXPECT_TRUE(l.ends_within(1s)) << c.what << ": at once, not after the held request";
    } else {
      EXPECT_TRUE(l.ends_within(3s)) << c.what << ": at the end of its lifetime (1.7 s from here)";
    }
    EXPECT_TRUE(port_closed(l.port)) << c.what;
  }
}

TEST(FrontEnd, OnlyAddressesThatTakeTheDeskQuery) {
  const std::pair<std::string, bool> cases[] = {
      {"https://play.zuvra.example/", true},
      {"https://play.zuvra.example/oyna/", true},
      {"http://127.0.0.1:43210/", true},
      {"https://play.zuvra.example", false},
      {"https://play.zuvra.example/?a=1/", false},
      {"https://play.zuvra.example/#x/", false},
      {"https:///", false},
      {"http://play.zuvra.example/", false},
      {"http://127.0.0.2:1/", false},
      {"file:///tmp/", false},
      {"https://play zuvra/", false},
      {"", false},
  };
  for (const auto& [url, ok] : cases) EXPECT_EQ(si::usable_front_end(url).has_value(), ok) << url;
}

TEST(Nonce, SixtyFourLowerHexDigitsEachTime) {
  // The whole text has to match, so the pattern fixes the length as well as the alphabet. Two
  // calls in a row must differ.
  const auto a = si::make_nonce(), b = si::make_nonce();
  EXPECT_TRUE(a.error.empty());
  EXPECT_TRUE(std::regex_match(a.hex, std::regex("[0-9a-f]{64}")));
  EXPECT_NE(a.hex, b.hex);
}

struct SignIn : ::testing::Test {
  St st{false};
  fake::Opener opener;
  std::optional<std::string> front = std::string("https://play.zuvra.example/");
  si::Limits limits;

  // The port and nonce of the address opened last.
  std::pair<int, std::string> opened() {
    std::smatch m;
    const std::string& url = opener.opened.back();
    // The pattern covers the whole address: the front end, then the port, a dot and the 64-digit
    // nonce. On a mismatch the test is marked as failed and port 0 is returned, so the caller
    // carries on without a listener to reach.
    if (!std::regex_match(url, m, std::regex(R"(https://play\.zuvra\.example/\?desk=(\d+)\.([0-9a-f]{64}))"))) {
      ADD_FAILURE() << url;
      return {0, ""};
    }
    return {std::stoi(m[1]), m[2]};
  }
  // Copies the shared pointer under the state's lock. The copy keeps the flag alive after a later
  // sign-in replaces it, which is how the second test can still read the first listener's flag.
  std::shared_ptr<std::atomic<bool>> slot() {
    std::lock_guard g(st.signin_lock);
    return st.signin_cancel ? *st.signin_cancel : nullptr;
  }
  // Nothing can join a detached listener, so the flag is set and the pause gives it time to leave
  // before the next test.
  void TearDown() override {
    if (auto f = slot()) f->store(true);
    std::this_thread::sleep_for(150ms);  // the detached listener leaves within a round
  }
};

TEST_F(SignIn, OpensTheFrontEndAndAListenerThatTakesThatNonceOnly) {
  std::promise<Json> got;
  ASSERT_TRUE(si::sign_in(st, opener, front, [&](const Json& t) { got.set_value(t); }, limits).ok);
  ASSERT_EQ(opener.opened.size(), 1u);
  const auto [port, nonce] = opened();
  ASSERT_TRUE(slot());
  EXPECT_FALSE(slot()->load());
  // The form with another nonce comes first: it gets 403 and must not use up the listener, which
  // then accepts the same tokens with its own nonce.
  EXPECT_EQ(status_of(talk(port, {post("n=" + kNonce + "&access_token=a&refresh_token=b&expires_at=9")})), "HTTP/1.1 403 Forbidden");
  EXPECT_EQ(status_of(talk(port, {post("n=" + nonce + "&access_token=a&refresh_token=b&expires_at=9")})), "HTTP/1.1 200 OK");
  auto f = got.get_future();
  ASSERT_EQ(f.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(f.get().dump(), R"({"access_token":"a","expires_at":"9","refresh_token":"b"})");
  EXPECT_TRUE(slot()) << "the finished listener's flag stays until the next sign-in";
}

TEST_F(SignIn, ASecondSignInStopsTheFirstListener) {
  ASSERT_TRUE(si::sign_in(st, opener, front, nullptr, limits).ok);
  const auto first = opened();
  // Taken before the second call, which puts a new flag in the slot; afterwards the old one could
  // not be reached through the state.
  const auto flag = slot();
  ASSERT_TRUE(si::sign_in(st, opener, front, nullptr, limits).ok);
  const auto second = opened();
  EXPECT_TRUE(flag->load());
  EXPECT_NE(slot(), flag);
  EXPECT_NE(first.second, second.second) << "a fresh nonce";
  // The first listener notices its flag only on its next round, so the port is polled up to 40
  // times with 25 ms between tries, about a second in all.
  for (int i = 0; i < 40 && !port_closed(first.first); ++i) std::this_thread::sleep_for(25ms);
  EXPECT_TRUE(port_closed(first.first));
  EXPECT_EQ(status_of(talk(second.first, {post("n=" + first.second + "&access_token=a&refresh_token=b&expires_at=")})),
            "HTTP/1.1 403 Forbidden");
}

TEST_F(SignIn, WithoutAFrontEndNothingStartsAndABrowserFailureKeepsTheListener) {
  const CommandResult none = si::sign_in(st, opener, std::nullopt, nullptr, limits);
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.error, "config");
  EXPECT_TRUE(opener.opened.empty());
  EXPECT_FALSE(slot());

  opener.fail = "no browser here";
  // The fake opener records the address even when it fails, so opened() can still find the port.
  // The listener keeps running, which allows the address to be used although no browser was
  // started.
  const CommandResult r = si::sign_in(st, opener, front, nullptr, limits);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "no browser here");
  EXPECT_EQ(status_of(talk(opened().first, {"GET /cb HTTP/1.1\r\n\r\n"})), "HTTP/1.1 200 OK") << "still listening";
}

TEST(SignInCommand, NeedsTheStateAndTakesTheFrontEndOfTheBuild) {
  fake::Env env;
  fake::App app;
  auto handler = commands::make_command_handler(env.services);
  // Calls the handler as the page would and waits for the answer through a promise, so it works
  // whether the reply comes at once or from another thread.
  auto call = [&] {
    std::promise<CommandResult> p;
    shell::Invocation inv{"sign_in", Json::object(), "main", [&](CommandResult r) { p.set_value(std::move(r)); }};
    EXPECT_TRUE(handler(inv, app));
    return p.get_future().get();
  };
  CommandResult r = call();
  EXPECT_EQ(r.error, shell::missing_state_error("st", "sign_in"));

  app.state().manage(std::make_shared<St>(false));
  EXPECT_EQ(call().error, "config") << "the test build's front-end names a variable that is not set";
  // The handler was made before this variable was set and still sees it, so the front end is
  // looked up on each call and not when the handler is built.
  env.vars["ZUVRA_TEST_FRONTEND"] = "http://127.0.0.1:9/";
  EXPECT_TRUE(call().ok);
  ASSERT_EQ(env.opener->opened.size(), 1u);
  EXPECT_TRUE(env.opener->opened[0].starts_with("http://127.0.0.1:9/?desk="));
  // This test has no fixture to stop the listener that the accepted call started, so it sets the
  // cancel flag itself, holding the lock that guards the slot.
  St* st = app.state().get<St>();
  std::lock_guard g(st->signin_lock);
  (**st->signin_cancel).store(true);
}

TEST(SignInCommand, TokensGoIntoThePageAndTheWindowComesForward) {
  fake::App app;
  auto w = app.add_main();
  w->minimized = true;
  // Tokens are handed over on the listener's thread, so this call only posts the work. The script
  // and the window calls appear once the main thread runs its queue.
  commands::tokens_to_page(app)(Json{{"access_token", "a"}, {"refresh_token", "r"}, {"expires_at", ""}});
  EXPECT_TRUE(w->scripts.empty()) << "only on the main thread";
  app.run_posted();
  ASSERT_EQ(w->scripts.size(), 1u);
  // The script tests for the function before calling it, so a page that has not defined
  // zuvraDeskAuth does nothing instead of raising an error.
  EXPECT_EQ(w->scripts[0], R"(window.zuvraDeskAuth&&window.zuvraDeskAuth({"access_token":"a","expires_at":"","refresh_token":"r"}))");
  EXPECT_EQ(w->calls, (std::vector<std::string>{"unminimize", "show", "focus"}));

  fake::App empty;
  commands::tokens_to_page(empty)(Json::object());
  empty.run_posted();  // no window: nothing happens
}

}  // namespace
