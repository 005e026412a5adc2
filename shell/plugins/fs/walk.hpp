#pragma once
// Paths resolved by one walk of descriptors, so that what the scope judged is what is touched.
#include <sys/stat.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../../result.hpp"
#include "scope.hpp"

namespace shell::plugins::fs {

/// An owned file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

/// Where a path led: each folder was opened beneath the one before without following a link,
/// and each link was read from the descriptor the walk had opened, so a rename between the
/// judgement and the operation cannot send the operation elsewhere.
struct Place {
  stdfs::path written;  // normalised, as the page wrote it
  stdfs::path real;     // where the walk led
  /// The deepest real folder on the way that exists, open.
  Fd folder;
  /// What lies below `folder`, the target last: one name when the target's folder exists ("."
  /// for the root itself).
  std::vector<std::string> rest;
  /// Why the walk stopped before the target's folder, for the operation's error.
  int stopped = 0;

  bool in_folder() const { return rest.size() == 1; }
  const char* name() const { return rest.back().c_str(); }
};

/// Walks an absolute, normalised path from the root. Nothing when links loop.
Result<Place> resolve(const stdfs::path& written, Follow follow);

/// What the walk of a tree reports for one entry: the folder holding it (open), its name, its
/// lstat, its cursors and its path below the top of the walk.
using Visit =
    std::function<Status(int folder, const std::string& name, const struct stat& st,
                         const std::vector<Matcher::Cursor>& cursors, const std::string& below)>;

/// Whether a folder is visited before its entries (to judge a tree from the top) or after them
/// (to remove it).
enum class Order { FoldersFirst, FoldersLast };

/// Visits every entry below an open folder, never following a link. One folder is held open at
/// a time, whatever the depth; each cursor steps by one component per entry.
Status each_below(int top, const Matcher& matcher, std::vector<Matcher::Cursor> cursors,
                  Order order, const Visit& visit);

}  // namespace shell::plugins::fs
