#include "update/manifest.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <thread>

#include "context/identity.h"
#include "util/digits.h"

namespace zuvra::update {
namespace {

struct TooDeep {};

// A source of body bytes: the count, 0 at the end, -1 on a failure.
using ReadFn = std::function<long(char*, std::size_t)>;

// The body as an input range for the JSON reader, so no copy of the text is made. It counts what
// passes: past the size limit it ends early (the reader then refuses a cut document), and a NUL
// byte, which JSON never holds raw but the reader takes for the end of its input, is noted.
class BodyRange {
 public:
  explicit BodyRange(ReadFn read) : read_(std::move(read)) { fill(); }

  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;
    Iterator() = default;
    explicit Iterator(BodyRange* r) : r_(r) {}
    reference operator*() const { return r_->buf_[r_->pos_]; }
    Iterator& operator++() {
      if (++r_->pos_ == r_->len_) r_->fill();
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const Iterator& o) const { return at_end() == o.at_end(); }

   private:
    bool at_end() const { return !r_ || r_->end_; }
    BodyRange* r_ = nullptr;
  };

  Iterator begin() { return Iterator(this); }
  Iterator end() { return Iterator(); }
  bool failed() const { return failed_; }
  bool too_big() const { return too_big_; }
  bool saw_nul() const { return saw_nul_; }

 private:
  void fill() {
    pos_ = 0;
    len_ = 0;
    end_ = true;
    if (too_big_ || failed_) return;
    const long n = read_(buf_, sizeof buf_);
    if (n < 0) failed_ = true;
    if (n <= 0) return;
    total_ += static_cast<std::size_t>(n);
    if (total_ > kMaxManifestBytes) {
      too_big_ = true;
      return;
    }
    len_ = static_cast<std::size_t>(n);
    end_ = false;
    if (std::memchr(buf_, '\0', len_)) saw_nul_ = true;
  }
  ReadFn read_;
  char buf_[16 * 1024];
  std::size_t pos_ = 0, len_ = 0, total_ = 0;
  bool end_ = false, failed_ = false, too_big_ = false, saw_nul_ = false;
};

std::string too_big_text() {
  return "the manifest is larger than " + std::to_string(kMaxManifestBytes) + " bytes";
}

// One value from the body, nothing after it but white space; the failure of the read itself
// comes back as nothing, for the caller to describe.
std::variant<Json, std::string> parse_body(BodyRange& body) {
  // The reader reports each value's depth before it descends; deeper than the limit stops it.
  const Json::parser_callback_t limit = [](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= kMaxNesting)
      throw TooDeep{};
    return true;
  };
  try {
    Json value = Json::parse(body.begin(), body.end(), limit);
    if (body.too_big()) return too_big_text();
    // On success the reader stopped at a NUL only when one followed the value.
    if (body.saw_nul()) return std::string("a NUL byte after the value");
    return value;
  } catch (const TooDeep&) {
    return std::string("nesting deeper than ") + std::to_string(kMaxNesting) + " levels";
  } catch (const Json::exception& e) {
    if (body.too_big()) return too_big_text();
    return std::string(e.what());
  }
}

}  // namespace

void adjust_manifest(Json& m) {
  if (!m.is_object()) return;
  auto latest = m.find("latest");
  if (latest == m.end() || !latest->is_object()) return;
  auto w = m.find(kPlatformEntry);
  if (w == m.end() || !w->is_object()) {
    // With code 0 no release is ever newer: no update for this platform.
    (*latest)["code"] = 0;
    (*latest)["mandatory"] = false;
    return;
  }
  for (const char* key : {"version", "code", "url", "size", "sha256"})
    if (auto v = w->find(key); v != w->end()) (*latest)[key] = *v;
  auto min_code = w->find("minCode");
  (*latest)["minCode"] = min_code != w->end() ? *min_code : Json(1);
  auto mandatory = w->find("mandatory");
  (*latest)["mandatory"] = mandatory != w->end() ? *mandatory : Json(false);
  if (auto p = w->find("previous"); p != w->end()) (*latest)["previous"] = *p;
}

std::string manifest_address(const std::string& url, std::int64_t unix_seconds) {
  return url + "?t=" + std::to_string(unix_seconds < 0 ? 0 : unix_seconds);
}

std::variant<Json, std::string> parse_limited(std::string_view text) {
  BodyRange body([&text](char* buf, std::size_t n) {
    const std::size_t k = std::min(n, text.size());
    std::memcpy(buf, text.data(), k);
    text.remove_prefix(k);
    return static_cast<long>(k);
  });
  return parse_body(body);
}

std::variant<Json, std::string> fetch_manifest(const Config& config, const platform::Services& services) {
  if (config.manifest_url.empty()) return std::string(kNotConfigured);
  std::optional<AgentSettings> settings = http_agent(config, services);
  if (!settings) return std::string("net: the update host's test settings are not set");
  Agent agent(*settings);
  const std::int64_t now = services.unix_seconds ? services.unix_seconds() : 0;
  if (auto err = agent.get(manifest_address(config.manifest_url, now))) return "net: " + *err;

  // A length announced beyond the limit is refused before anything is read.
  if (digits::content_length(agent.header("content-length").value_or("")) > kMaxManifestBytes)
    return "net: " + too_big_text();
  BodyRange body([&agent](char* buf, std::size_t n) { return agent.read(buf, n); });
  auto parsed = parse_body(body);
  if (body.failed()) return "net: " + agent.error();  // the read failed: that is the cause
  if (auto* err = std::get_if<std::string>(&parsed)) return "net: " + *err;
  Json manifest = std::move(std::get<Json>(parsed));
  adjust_manifest(manifest);
  return Json{{"code", context::build_code()}, {"manifest", std::move(manifest)}};
}

void update_check(shell::Invocation inv, const Config& config, std::shared_ptr<const platform::Services> services) {
  std::thread([inv = std::move(inv), &config, services]() mutable {
    try {
      auto r = fetch_manifest(config, *services);
      if (auto* answer = std::get_if<Json>(&r)) inv.respond(shell::CommandResult::success(std::move(*answer)));
      else inv.respond(shell::CommandResult::failure(std::get<std::string>(r)));
    } catch (const std::exception& e) {
      inv.respond(shell::CommandResult::failure(std::string("update check failed: ") + e.what()));
    }
  }).detach();
}

}  // namespace zuvra::update
