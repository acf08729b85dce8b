// What a window does when its web process ends unexpectedly. Platform-neutral.
#pragma once
#include <chrono>
#include <optional>

namespace zuvra::shell {

class CrashGuard {
 public:
  using Clock = std::chrono::steady_clock;
  // At most one load per interval: a page that crashes as it starts cannot spin the machine.
  static constexpr std::chrono::seconds kInterval{10};
  // The third crash in a row shows the error page instead of a third reload.
  static constexpr int kLimit = 3;
  // A page that stayed up this long since the last load starts a new row.
  static constexpr std::chrono::seconds kSettled{60};

  enum class Action { Reload, ShowError };
  struct Decision {
    Action action;
    Clock::duration wait;  // from now
    bool operator==(const Decision&) const = default;
  };

  Decision crashed(Clock::time_point now) {
    if (last_ && now - *last_ >= kSettled) row_ = 0;
    ++row_;
    const Action action = row_ >= kLimit ? Action::ShowError : Action::Reload;
    // The error page comes at once after a reload; only reloads and a crashed error page wait.
    Clock::duration wait{0};
    if (last_ && (action == Action::Reload || last_was_error_) && now - *last_ < kInterval)
      wait = kInterval - (now - *last_);
    last_ = now + wait;
    last_was_error_ = action == Action::ShowError;
    return {action, wait};
  }

  // The player asked for the page again from the error page: a fresh row.
  void retried() {
    row_ = 0;
    last_was_error_ = false;
  }

 private:
  std::optional<Clock::time_point> last_;  // when the last reload or error page was (or will be) loaded
  int row_ = 0;
  bool last_was_error_ = false;
};

}  // namespace zuvra::shell
