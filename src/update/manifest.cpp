#include "update/manifest.h"

#include <iterator>
#include <thread>

#include "context/identity.h"

namespace zuvra::update {
namespace {

struct TooDeep {};

// The response body as an input range for the JSON reader, so no copy of the text is made.
class BodyRange {
 public:
  explicit BodyRange(Agent& agent) : agent_(agent) { fill(); }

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

 private:
  void fill() {
    pos_ = 0;
    const long n = agent_.read(buf_, sizeof buf_);
    len_ = n > 0 ? static_cast<std::size_t>(n) : 0;
    end_ = n <= 0;
    failed_ = n < 0;
  }
  Agent& agent_;
  char buf_[16 * 1024];
  std::size_t pos_ = 0, len_ = 0;
  bool end_ = false, failed_ = false;
};

template <class It>
std::variant<Json, std::string> parse_range(It first, It last) {
  // The reader reports each value's depth before it descends; deeper than the limit stops it.
  const Json::parser_callback_t limit = [](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= kMaxNesting)
      throw TooDeep{};
    return true;
  };
  try {
    return Json::parse(first, last, limit);
  } catch (const TooDeep&) {
    return std::string("nesting deeper than ") + std::to_string(kMaxNesting) + " levels";
  } catch (const Json::exception& e) {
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

std::variant<Json, std::string> parse_limited(const std::string& text) {
  return parse_range(text.begin(), text.end());
}

std::variant<Json, std::string> fetch_manifest(const Config& config, const platform::Services& services) {
  if (config.manifest_url.empty()) return std::string(kNotConfigured);
  std::optional<AgentSettings> settings = http_agent(config, services);
  if (!settings) return std::string("net: the update host's test settings are not set");
  Agent agent(*settings);
  const std::int64_t now = services.unix_seconds ? services.unix_seconds() : 0;
  if (auto err = agent.get(manifest_address(config.manifest_url, now))) return "net: " + *err;

  BodyRange body(agent);
  auto parsed = parse_range(body.begin(), body.end());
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
