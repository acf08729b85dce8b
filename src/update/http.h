// The HTTP agent of the check and the download: https only (redirects included), certificate
// verification, at most 5 redirects, no proxy, 15 s to connect and 60 s for any single read.
// The body is pulled a piece at a time, so nothing holds a whole response in memory.
#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "update/config.h"

namespace zuvra::update {

struct AgentSettings {
  std::string user_agent;
  std::string trust_file;  // empty: the system's authorities
  std::string connect_to;  // empty: the address the name resolves to
  std::chrono::seconds connect_timeout{15};
  std::chrono::seconds read_timeout{60};
  long max_redirects = 5;
};

// One request; an agent is built for each check and each download and never shared.
class Agent {
 public:
  explicit Agent(const AgentSettings& settings);
  ~Agent();
  Agent(const Agent&) = delete;
  Agent& operator=(const Agent&) = delete;

  // Sends the GET and waits for the final response's headers. Nothing on success, else the
  // client's error text (a final status of 400 or above is an error).
  std::optional<std::string> get(const std::string& url);
  // Up to n bytes of the body: the count, 0 at its end, -1 on a failure (see error()).
  long read(char* buf, std::size_t n);
  // A header of the final response (name in lower case), as sent, without surrounding blanks.
  std::optional<std::string> header(const std::string& name) const;
  const std::string& error() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The agent's settings for this program: its user agent, and the deployment's trust and
// connection settings. Nothing when a "$NAME" setting names an unset variable.
std::optional<AgentSettings> http_agent(const Config& config, const platform::Services& services);

}  // namespace zuvra::update
