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

// One running program per user, so two cannot overwrite each other's progress and geometry. The
// first start holds a lock in the data folder and, where a session bus is configured, the
// identifier on the bus; a later start finds either and steps back.
class Instance {
 public:
  enum class Role {
    First,       // this process runs the game
    HandedOver,  // the running program was asked to show its window; end quietly
    AlreadyOpen  // a program runs, and nothing could be handed to it (no bus, or not asked to)
  };
  virtual ~Instance() = default;
  virtual Role role() const = 0;
  // First only: fn runs on the main thread each time a later start asks for the window.
  virtual void on_activate(std::function<void()> fn) = 0;
};
// `hand_over` false: a later start does not disturb the running program (an unattended test).
std::unique_ptr<Instance> claim_instance(const std::string& identifier, const std::filesystem::path& data_dir,
                                         bool hand_over);

// Where the web view keeps its data (local storage): a persistent folder for the identifier.
std::filesystem::path web_data_dir(const std::string& identifier);
std::filesystem::path web_cache_dir(const std::string& identifier);

}  // namespace zuvra::platform
