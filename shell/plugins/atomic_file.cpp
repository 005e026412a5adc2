#include "atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace shell::plugins {

Status write_atomically(const std::filesystem::path& file, std::string_view text) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec)
    return Status::failure("couldn't create " + file.parent_path().string() + ": " + ec.message());
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  auto fail = [&](const char* what) {
    std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return Status::failure(std::string("couldn't ") + what + " " + file.string() + ": " + why);
  };
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("write");
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      errno = e;
      return fail("write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    int e = errno;
    ::close(fd);
    errno = e;
    return fail("write");
  }
  if (::close(fd) != 0) return fail("write");
  if (::rename(tmp.c_str(), file.c_str()) != 0) return fail("replace");
  // The rename itself reaches the disk with the folder.
  int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace shell::plugins
