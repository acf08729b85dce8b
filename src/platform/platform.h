// System services the commands need, each behind a small interface so tests can replace them.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zuvra::platform {

// Opens addresses with the system's default handler; never through a command shell.
class Opener {
 public:
  virtual ~Opener() = default;
  // Nothing on success, else the opener's error text.
  virtual std::optional<std::string> open_url(const std::string& url) = 0;
  // Shows the file in the file manager (or at least its folder). Failures are ignored.
  virtual void reveal(const std::filesystem::path& file) = 0;
};

class Folders {
 public:
  virtual ~Folders() = default;
  virtual std::optional<std::filesystem::path> pictures() = 0;
  virtual std::optional<std::filesystem::path> downloads() = 0;
  // Per-user configuration root (the stand-in for the roaming application-data folder).
  virtual std::optional<std::filesystem::path> config_home() = 0;
};

struct Services {
  std::shared_ptr<Opener> opener;
  std::shared_ptr<Folders> folders;
  std::function<std::int64_t()> unix_seconds;
  std::function<std::optional<std::string>(const char* name)> env;  // raw bytes of a variable
  // Runs fn on a plain thread of its own after the delay.
  std::function<void(std::chrono::milliseconds, std::function<void()>)> after;
};

// The real services of this system.
Services system_services();

// Where the web view keeps its data (local storage): a persistent folder for the identifier.
std::filesystem::path web_data_dir(const std::string& identifier);
std::filesystem::path web_cache_dir(const std::string& identifier);

}  // namespace zuvra::platform
