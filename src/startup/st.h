// St: the one piece of native state shared by commands and threads.
#pragma once
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace zuvra {

struct St {
  explicit St(bool smoke_flag) : smoke(smoke_flag) {}

  // Cancel flag of the live sign-in listener; a new sign-in sets the old flag and stores its own.
  std::mutex signin_lock;
  std::optional<std::shared_ptr<std::atomic<bool>>> signin_cancel;

  // The last verified installer.
  std::mutex installer_lock;
  std::optional<std::filesystem::path> installer;

  // Set by swap when a download starts (a swap that returns true: one is running already).
  std::atomic<bool> downloading{false};

  // From the command line, before any other thread exists; never changed.
  const bool smoke;
};

}  // namespace zuvra
