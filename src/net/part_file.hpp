#pragma once
// The temporary sibling a download streams into: removed unless it was moved into place.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <utility>

namespace app_lib::net {

class PartFile {
 public:
  explicit PartFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~PartFile() { discard(); }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  /// Creates the file new; the errno of a failure, else 0. With `replace`, an earlier file is
  /// removed first, so a link left in its place is removed, never written through.
  int create(bool replace = false, mode_t mode = 0666) {
    discard();
    if (replace && ::unlink(path_.c_str()) != 0 && errno != ENOENT) return errno;
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    return fd_ < 0 ? errno : 0;
  }
  int write(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return EIO;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
  }
  int flush() { return ::fsync(fd_) == 0 ? 0 : errno; }
  /// Flushes, closes and renames onto the final path; the errno of a failure, else 0.
  int commit(const std::filesystem::path& final_path) {
    int fd = std::exchange(fd_, -1);
    bool flushed = ::fsync(fd) == 0;
    int err = flushed ? 0 : errno;
    if (::close(fd) != 0 && flushed) err = errno;
    if (err == 0 && ::rename(path_.c_str(), final_path.c_str()) != 0) err = errno;
    if (err) ::unlink(path_.c_str());
    return err;
  }
  void discard() {
    if (fd_ < 0) return;
    ::close(std::exchange(fd_, -1));
    ::unlink(path_.c_str());
  }
  bool created() const { return fd_ >= 0; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace app_lib::net
