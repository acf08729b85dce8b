#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

namespace zuvra::platform {
namespace fs = std::filesystem;
namespace {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A name no other writer picks: the process, a counter and a random part.
std::string temporary_name(std::string_view stem) {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  return "." + std::string(stem) + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(salt) + ".tmp";
}

enum class Place { Done, Taken, Failed };

// Moves `from` to `to` unless `to` exists. Filesystems without the no-replace rename get a hard
// link; those without hard links (FAT) a check and a plain rename.
Place place(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Place::Done;
  if (errno == EEXIST) return Place::Taken;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return Place::Failed;
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return Place::Done;
  }
  if (errno == EEXIST) return Place::Taken;
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return Place::Failed;
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return Place::Taken;
  if (errno != ENOENT) return Place::Failed;
  return ::rename(from.c_str(), to.c_str()) == 0 ? Place::Done : Place::Failed;
}

// `bytes` in a new temporary file in `folder`, flushed to disk: ready to take its real name.
// Nothing (and no file left) after any failure.
std::optional<fs::path> write_beside(const fs::path& folder, std::string_view name, std::string_view bytes) {
  fs::path tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = folder / temporary_name(name);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return std::nullopt;
  }
  if (fd < 0) return std::nullopt;
  bool ok = write_all(fd, bytes);
  ok = ok && ::fsync(fd) == 0;  // on disk before it takes the real name
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(tmp.c_str());
    return std::nullopt;
  }
  return tmp;
}

void sync_folder(const fs::path& folder) {
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);  // the new name too; a failure here loses nothing already written
    ::close(dir);
  }
}

}  // namespace

std::optional<std::string> read_small_file(const fs::path& path, std::size_t cap) {
  // Non-blocking: a FIFO in the file's place must not hang the start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> out;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) <= cap) {
    std::string text(cap + 1, '\0');
    std::size_t got = 0;
    for (;;) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      got += static_cast<std::size_t>(n);
      if (n == 0 || got > cap) {
        // The file may have grown since fstat: more than the cap is refused all the same.
        if (got <= cap) {
          text.resize(got);
          out = std::move(text);
        }
        break;
      }
    }
  }
  ::close(fd);
  return out;
}

std::optional<fs::path> write_new_file(const fs::path& folder, std::string_view stem, std::string_view ext,
                                       std::string_view bytes) {
  const auto tmp = write_beside(folder, std::string(stem) + std::string(ext), bytes);
  if (!tmp) return std::nullopt;
  for (int n = 1; n <= 1000; ++n) {
    const fs::path target =
        folder / (std::string(stem) + (n == 1 ? std::string() : "-" + std::to_string(n)) + std::string(ext));
    const Place p = place(*tmp, target);
    if (p == Place::Done) {
      sync_folder(folder);
      return target;
    }
    if (p == Place::Failed) break;
  }
  ::unlink(tmp->c_str());
  return std::nullopt;
}

bool replace_file(const fs::path& folder, std::string_view name, std::string_view bytes) {
  const fs::path target = folder / std::string(name);
  const auto regular_or_none = [&target] {
    struct stat st;
    return ::lstat(target.c_str(), &st) == 0 ? S_ISREG(st.st_mode) : errno == ENOENT;
  };
  if (!regular_or_none()) return false;
  const auto tmp = write_beside(folder, name, bytes);
  if (!tmp) return false;
  // rename() replaces a name and never follows it: whatever took the name since the look
  // above is replaced too, never written through.
  if (!regular_or_none() || ::rename(tmp->c_str(), target.c_str()) != 0) {
    ::unlink(tmp->c_str());
    return false;
  }
  sync_folder(folder);
  return true;
}

std::optional<std::string> unwritable_reason(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return ec.message();
  if (!fs::is_directory(folder, ec)) return std::string(std::strerror(ENOTDIR));
  const fs::path probe = folder / temporary_name("yazma-denemesi");
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::string(std::strerror(errno));
  ::close(fd);
  ::unlink(probe.c_str());
  return std::nullopt;
}

FileLock::FileLock(const fs::path& file) {
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd_ < 0) return;
  int r;
  do r = ::flock(fd_, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r == 0) {
    state_ = State::Held;
    return;
  }
  state_ = errno == EWOULDBLOCK ? State::Taken : State::Failed;
  ::close(fd_);
  fd_ = -1;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

}  // namespace zuvra::platform
