// File operations that must hold up against garbage files, full disks and a second program:
// plain POSIX calls, no GLib, so the tests run them for real.
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zuvra::platform {

// The whole content of a regular file of at most `cap` bytes; nothing for a missing, unreadable
// or larger file and for anything but a regular file (a folder, a FIFO, a device).
std::optional<std::string> read_small_file(const std::filesystem::path& path, std::size_t cap);

// Writes `bytes` to a new file in `folder` named `stem` + `ext`, or `stem` + "-2" + `ext`, "-3" …
// when that name is taken: written to a temporary file beside it, flushed to disk, then moved
// into place without ever replacing a file. Returns the path, or nothing after any failure, in
// which case no temporary file is left behind.
std::optional<std::filesystem::path> write_new_file(const std::filesystem::path& folder, std::string_view stem,
                                                    std::string_view ext, std::string_view bytes);

// Puts `bytes` in `folder` under `name`, in place of the regular file there or as a new file:
// written to a temporary file beside it, flushed to disk, then renamed over it, so a failure (a
// full disk) leaves the old file whole. Anything else under that name (a FIFO, a folder, a
// link, which could lead out of the folder) is left as it is and nothing is written. False after
// any failure, in which case no temporary file is left behind.
bool replace_file(const std::filesystem::path& folder, std::string_view name, std::string_view bytes);

// Whether files can be created in `folder` (made with its parents when missing); the reason
// when they cannot.
std::optional<std::string> unwritable_reason(const std::filesystem::path& folder);

// An advisory lock on a file, held until the object goes (the system drops it when the
// process ends, so a crash leaves no stale lock).
class FileLock {
 public:
  enum class State { Held, Taken, Failed };  // ours; another process's; no lock possible
  explicit FileLock(const std::filesystem::path& file);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  State state() const { return state_; }

 private:
  int fd_ = -1;
  State state_ = State::Failed;
};

}  // namespace zuvra::platform
