/*
 * Fetches over https with libcurl and turns its callbacks into blocking calls. Once the
 * constructor has set the options, get() drives the transfer until the final headers are in, and
 * read() drives it further and copies out body bytes. The callbacks run inside curl's own calls
 * and share one Impl with the pump: they fill the buffer there and mark the headers complete,
 * while the pump records how the transfer ended. get() must succeed before header() or read()
 * gives anything useful.
 */
#include "update/http.h"

#include <algorithm>
#include <cstring>

#include "context/identity.h"
#include "update/libs.h"
#include "util/setting.h"

namespace zuvra::update {
namespace {

// Serves twice: as the receive buffer size asked of curl, and as the amount of unread data at
// which on_body pauses the transfer.
constexpr std::size_t kChunk = 64 * 1024;

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
  return s;
}

std::string trim(std::string_view s) {
  // Line ends count as blanks because curl passes each header line with its CRLF.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

struct Agent::Impl {
  const libs::Curl* curl = nullptr;
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* connect = nullptr;
  char errbuf[CURL_ERROR_SIZE] = {};
  std::string error;
  bool ready = false;  // every option taken

  std::string pending;  // received, not yet read
  // Bytes of pending before this index are already read; pending.size() - offset is what remains.
  std::size_t offset = 0;
  // Set by on_body when it refuses a piece; read() clears it and resumes.
  bool paused = false;
  bool headers_done = false;
  bool done = false;
  // Final only once done is set; until then it stays CURLE_OK.
  CURLcode result = CURLE_OK;

  // A library may have no text for a code (NULL): the code's number stands in.
  std::string easy_text(CURLcode rc) const {
    const char* text = curl->easy_strerror(rc);
    return text && *text ? text : "libcurl error " + std::to_string(rc);
  }
  std::string multi_text(CURLMcode mc) const {
    const char* text = curl->multi_strerror(mc);
    return text && *text ? text : "libcurl multi error " + std::to_string(mc);
  }

  // Headers of the response being received; a new status line starts over (redirects).
  std::vector<std::pair<std::string, std::string>> headers;
  bool location = false;

  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self) {
    auto* d = static_cast<Impl*>(self);
    d->headers_done = true;
    // With 70000 bytes held and 10000 of them read, 60000 are unread, below 65536, so the piece is
    // taken.
    if (d->pending.size() - d->offset >= kChunk) {
      d->paused = true;  // the reader catches up first; curl keeps this piece
      return CURL_WRITEFUNC_PAUSE;
    }
    if (d->offset > 0) {
      // Dropping the read part here keeps the buffer from growing to the size of the whole
      // download.
      d->pending.erase(0, d->offset);
      d->offset = 0;
    }
    d->pending.append(data, size * count);
    // Any other count would make curl abort the transfer.
    return size * count;
  }

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self) {
    auto* d = static_cast<Impl*>(self);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
      d->headers.clear();
      d->location = false;
    } else if (line == "\r\n" || line == "\n") {
      // A 302 with a Location waits for the next response, a 304 without one completes the
      // headers, and an interim 100 is passed over.
      long code = 0;
      d->curl->easy_getinfo(d->easy, CURLINFO_RESPONSE_CODE, &code);
      // A redirect that will be followed is not the final response.
      if (code >= 200 && !(code / 100 == 3 && d->location)) d->headers_done = true;
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
      std::string name = lower(std::string(line.substr(0, colon)));
      if (name == "location") d->location = true;
      d->headers.emplace_back(std::move(name), trim(line.substr(colon + 1)));
    }
    return size * count;
  }

  void finish_messages() {
    int left = 0;
    while (CURLMsg* m = curl->multi_info_read(multi, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      done = true;
      result = m->data.result;
      // The error buffer is preferred because it usually says more than the general text for the
      // code.
      if (result != CURLE_OK) error = errbuf[0] ? errbuf : easy_text(result);
    }
  }

  // Drives the transfer until stop() holds or it ends.
  template <class Stop>
  void pump(Stop stop) {
    // The condition is tested first, so a read() that finds buffered bytes does not touch the
    // network.
    while (!done && !stop()) {
      int running = 0;
      CURLMcode mc = curl->multi_perform(multi, &running);
      // Messages are collected before the running count is judged; otherwise a normal end would be
      // taken for an unexpected one.
      if (mc == CURLM_OK) finish_messages();
      if (mc == CURLM_OK && !done && running == 0) {
        done = true;  // ended without a message: nothing more will come
        error = "the transfer ended unexpectedly";
        result = CURLE_RECV_ERROR;
      }
      if (mc != CURLM_OK) {
        done = true;
        result = CURLE_RECV_ERROR;
        error = multi_text(mc);
      }
      // Tested again before polling, which could otherwise wait up to a second although the
      // awaited data has arrived.
      if (done || stop()) break;
      mc = curl->multi_poll(multi, nullptr, 0, 1000, nullptr);
      if (mc != CURLM_OK) {
        done = true;
        result = CURLE_RECV_ERROR;
        error = multi_text(mc);
      }
    }
  }
};

Agent::Agent(const AgentSettings& s) : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  const auto& loaded = libs::curl();
  if (!loaded.api) {
    d.error = "the HTTP client could not be started: " + loaded.error;
    return;
  }
  d.curl = loaded.api;
  d.easy = d.curl->easy_init();
  d.multi = d.curl->multi_init();
  if (!d.easy || !d.multi) {
    d.error = "the HTTP client could not be started";
    return;
  }
  // Every option is checked: a library that ignored one (the text forms of the protocol rules
  // are unknown before 7.85) would fetch without that rule. The first refusal stops the agent.
  const auto need = [&d](CURLoption option, const char* name, auto value) {
    // Later options are skipped after a failure, so the error text names the first refusal.
    if (!d.error.empty()) return;
    if (const CURLcode rc = d.curl->easy_setopt(d.easy, option, value); rc != CURLE_OK)
      d.error = std::string("the HTTP client refused ") + name + ": " + d.easy_text(rc);
  };
#define ZUVRA_NEED(option, value) need(option, #option, value)
  // The manifest decides which installer runs: a plain-http hop anywhere would void that.
  const auto https_only = [&d](CURLoption text_form, CURLoption mask_form, const char* name) {
    if (!d.error.empty()) return;
    CURLcode rc = d.curl->easy_setopt(d.easy, text_form, "https");
    if (rc == CURLE_UNKNOWN_OPTION) rc = d.curl->easy_setopt(d.easy, mask_form, static_cast<long>(CURLPROTO_HTTPS));
    if (rc != CURLE_OK) d.error = std::string("the HTTP client refused ") + name + ": " + d.easy_text(rc);
  };
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // the bit masks of the releases before 7.85
  https_only(CURLOPT_PROTOCOLS_STR, CURLOPT_PROTOCOLS, "the https-only rule (CURLOPT_PROTOCOLS)");
  https_only(CURLOPT_REDIR_PROTOCOLS_STR, CURLOPT_REDIR_PROTOCOLS,
             "the https-only rule for redirects (CURLOPT_REDIR_PROTOCOLS)");
#pragma GCC diagnostic pop
  ZUVRA_NEED(CURLOPT_ERRORBUFFER, d.errbuf);
  // Keeps curl from using signals for its time-outs, which would be unsound on a download thread.
  ZUVRA_NEED(CURLOPT_NOSIGNAL, 1L);
  ZUVRA_NEED(CURLOPT_USERAGENT, s.user_agent.c_str());
  ZUVRA_NEED(CURLOPT_FOLLOWLOCATION, 1L);
  ZUVRA_NEED(CURLOPT_MAXREDIRS, s.max_redirects);
  ZUVRA_NEED(CURLOPT_PROXY, "");  // no proxy, whatever the environment says
  // A status of 400 or above becomes a transfer error, so an error page is not delivered as the
  // file.
  ZUVRA_NEED(CURLOPT_FAILONERROR, 1L);
  // The setting counts seconds: 10 becomes 10000 milliseconds.
  ZUVRA_NEED(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connect_timeout.count() * 1000));
  // libcurl has no per-read time-out: less than 1 byte/s over the whole time-out stands in.
  ZUVRA_NEED(CURLOPT_LOW_SPEED_LIMIT, 1L);
  ZUVRA_NEED(CURLOPT_LOW_SPEED_TIME, static_cast<long>(s.read_timeout.count()));
  ZUVRA_NEED(CURLOPT_SSL_VERIFYPEER, 1L);
  ZUVRA_NEED(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!s.trust_file.empty()) {
    ZUVRA_NEED(CURLOPT_CAINFO, s.trust_file.c_str());
    ZUVRA_NEED(CURLOPT_CAPATH, static_cast<const char*>(nullptr));  // that file's authorities and no others
  }
  if (!s.connect_to.empty()) {
    d.connect = d.curl->slist_append(nullptr, ("::" + s.connect_to).c_str());
    ZUVRA_NEED(CURLOPT_CONNECT_TO, d.connect);
  }
  ZUVRA_NEED(CURLOPT_BUFFERSIZE, static_cast<long>(kChunk));
  ZUVRA_NEED(CURLOPT_WRITEFUNCTION, &Impl::on_body);
  // Impl lives on the heap behind impl_, so this pointer stays valid for as long as the handle
  // does.
  ZUVRA_NEED(CURLOPT_WRITEDATA, static_cast<void*>(&d));
  ZUVRA_NEED(CURLOPT_HEADERFUNCTION, &Impl::on_header);
  ZUVRA_NEED(CURLOPT_HEADERDATA, static_cast<void*>(&d));
#undef ZUVRA_NEED
  d.ready = d.error.empty();
}

Agent::~Agent() {
  Impl& d = *impl_;
  if (!d.curl) return;
  // The easy handle leaves the multi handle before either is cleaned up. The connect list goes
  // last, since curl does not copy it and the easy handle refers to it.
  if (d.multi && d.easy) d.curl->multi_remove_handle(d.multi, d.easy);
  if (d.easy) d.curl->easy_cleanup(d.easy);
  if (d.multi) d.curl->multi_cleanup(d.multi);
  d.curl->slist_free_all(d.connect);
}

std::optional<std::string> Agent::get(const std::string& url) {
  Impl& d = *impl_;
  if (!d.ready) return d.error;
  if (const CURLcode rc = d.curl->easy_setopt(d.easy, CURLOPT_URL, url.c_str()); rc != CURLE_OK)
    return d.error = std::string("the HTTP client refused the address: ") + d.easy_text(rc);
  if (CURLMcode mc = d.curl->multi_add_handle(d.multi, d.easy); mc != CURLM_OK) return d.error = d.multi_text(mc);
  // Part of the body may already be buffered when this returns; read() hands it out first.
  d.pump([&] { return d.headers_done; });
  if (d.done && d.result != CURLE_OK) return d.error;
  return std::nullopt;
}

long Agent::read(char* buf, std::size_t n) {
  Impl& d = *impl_;
  if (!d.ready) return -1;
  const auto available = [&] { return d.pending.size() - d.offset; };
  if (available() == 0 && d.paused) {
    // Cleared before resuming, because on_body may run inside that call and set it again.
    d.paused = false;
    d.curl->easy_pause(d.easy, CURLPAUSE_CONT);  // may hand over the kept piece at once
  }
  d.pump([&] { return available() > 0; });
  if (available() > 0) {
    // With 10000 bytes unread and room for 4096, 4096 are copied and 5904 wait for the next call.
    const std::size_t k = std::min(n, available());
    std::memcpy(buf, d.pending.data() + d.offset, k);
    d.offset += k;
    return static_cast<long>(k);
  }
  // The pump returns without data only once the transfer is done, so 0 means a complete body and
  // -1 a failure. Bytes buffered before a failure are handed out first.
  return d.result == CURLE_OK ? 0 : -1;
}

std::optional<std::string> Agent::header(const std::string& name) const {
  // Names are stored in lower case, so the caller must ask in lower case; of duplicates, the first
  // wins.
  for (const auto& [k, v] : impl_->headers)
    if (k == name) return v;
  return std::nullopt;
}

const std::string& Agent::error() const { return impl_->error; }

std::optional<AgentSettings> http_agent(const Config& config, const platform::Services& services) {
  AgentSettings s;
  s.user_agent = std::string(build::user_agent);
  auto trust = setting::resolve(config.trust_file, services.env);
  auto connect = setting::resolve(config.connect_to, services.env);
  // A setting that cannot be resolved gives no agent at all, rather than one that falls back to
  // the system's authorities or DNS; start_download's thread then reports "net".
  if (!trust || !connect) return std::nullopt;
  s.trust_file = *trust;
  s.connect_to = *connect;
  return s;
}

}  // namespace zuvra::update
