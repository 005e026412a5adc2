/*
 * Turns a written path into an open folder plus the names left below it, and walks trees from such
 * a folder, using descriptors instead of whole path strings. resolve keeps a stack of descriptors
 * beside the list of real components, and the difference in their lengths shows how much of the
 * path could not be opened. each_below goes depth first with an explicit stack of frames and a
 * single current descriptor. It lists a folder completely before entering its subfolders, and
 * compares device and inode on the way down and back up.
 */
#include "walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>

namespace shell::plugins::fs {
namespace {

constexpr int kMaxLinks = 40;  // the kernel's own limit on links in one lookup

Status failure(int error) { return Status::failure(std::strerror(error)); }

// An inode number is unique only within its filesystem, so the device has to match too.
bool same(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

struct Entry {
  std::string name;
  struct stat st;
  std::vector<Matcher::Cursor> cursors;
};

// The names of an open folder, read to the end before anything in it changes.
Result<std::vector<std::string>> names_in(int folder) {
  // Opening "." gives the listing a descriptor and read position of its own, so closedir leaves
  // the caller's folder open.
  int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Result<std::vector<std::string>>::failure(std::strerror(errno));
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    // close may overwrite errno, so the cause is saved first.
    int e = errno;
    ::close(fd);
    return Result<std::vector<std::string>>::failure(std::strerror(e));
  }
  std::vector<std::string> out;
  // readdir returns null both at the end and on an error. Only errno tells them apart, so it is
  // cleared before each call.
  errno = 0;
  while (auto* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      out.emplace_back(e->d_name);
    errno = 0;
  }
  int e = errno;
  ::closedir(dir);
  if (e) return Result<std::vector<std::string>>::failure(std::strerror(e));
  return out;
}

}  // namespace

// Closes whatever is held before taking the new descriptor, so the argument must not be the one
// already held. With the default of -1 it only closes.
void Fd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

Result<Place> resolve(const stdfs::path& written, Follow follow) {
  Place out;
  out.written = written;
  std::deque<std::string> todo;
  for (auto& c : components(written)) todo.push_back(std::move(c));
  std::string last;
  // With NotLast the final name is set aside and never opened, so a link there is named rather
  // than followed.
  bool hold = follow == Follow::NotLast && !todo.empty();
  if (hold) {
    last = std::move(todo.back());
    todo.pop_back();
  }
  // One descriptor per opened component, with the root at index 0. It is never longer than
  // done.size() + 1.
  std::vector<Fd> fds;
  fds.emplace_back(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fds.back()) return Result<Place>::failure(std::strerror(errno));
  std::vector<std::string> done;  // the real components so far
  // Every component so far was opened; past a missing one the rest is kept as written.
  auto opened_all = [&] { return done.size() + 1 == fds.size(); };
  int links = 0, stopped = 0;
  while (!todo.empty()) {
    std::string part = std::move(todo.front());
    todo.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (done.empty()) continue;
      // A component past a missing one has no descriptor, so only its name goes. In /a/gone/../b,
      // dropping "gone" makes the lengths agree again and b is opened beneath a.
      if (opened_all()) fds.pop_back();
      done.pop_back();
      continue;
    }
    if (!opened_all()) {
      done.push_back(std::move(part));
      continue;
    }
    // O_PATH with O_NOFOLLOW opens a link itself, so fstat sees the link and not its target.
    Fd fd(::openat(fds.back().get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0) {
      stopped = errno;
      done.push_back(std::move(part));
      continue;
    }
    if (S_ISLNK(st.st_mode)) {
      // The count covers the whole walk, not one component: the 41st link fails it, which also
      // ends loops.
      if (++links > kMaxLinks) return Result<Place>::failure("too many levels of links");
      // Read from the link the walk opened, not by name again.
      std::string target(PATH_MAX, '\0');
      ssize_t n = ::readlinkat(fd.get(), "", target.data(), target.size());
      if (n < 0) return Result<Place>::failure(std::strerror(errno));
      // readlinkat writes no terminating null; its result is the only length.
      target.resize(static_cast<std::size_t>(n));
      if (!target.empty() && target[0] == '/') {
        // An absolute target starts again from the root, so only the root descriptor is kept.
        done.clear();
        fds.resize(1);
      }
      auto parts = components("/" + target);
      // The target goes ahead of what is left: if /a/l/c has l pointing to x/y, the queue becomes
      // x, y, c and continues from /a.
      todo.insert(todo.begin(), parts.begin(), parts.end());
      continue;
    }
    done.push_back(std::move(part));
    fds.push_back(std::move(fd));
  }
  if (hold)
    done.push_back(std::move(last));
  else if (!done.empty() && opened_all())
    fds.pop_back();  // the target itself: the operation works on it through its folder
  out.real = stdfs::path("/");
  for (const auto& d : done) out.real /= d;
  // Counts the components that have a descriptor. For /a/b/c with b missing, fds holds the root
  // and a, so depth is 1, folder is a, and rest is b, c.
  std::size_t depth = fds.size() - 1;
  out.rest.assign(done.begin() + static_cast<std::ptrdiff_t>(depth), done.end());
  if (out.rest.empty()) out.rest.push_back(".");
  out.folder = std::move(fds.back());
  out.stopped = stopped ? stopped : ENOENT;
  return out;
}

Status each_below(int top, const Matcher& matcher, std::vector<Matcher::Cursor> cursors,
                  Order order, const Visit& visit) {
  // One level of the descent. It holds no descriptor, only the identity needed to recognise the
  // folder when the walk comes back.
  struct Frame {
    struct stat st;
    std::string name;  // in the folder above
    std::vector<Matcher::Cursor> cursors;
    std::vector<Entry> folders;  // still to enter
    std::size_t next = 0;
    std::size_t below = 0;  // the length of the path to it
  };
  Fd here(::openat(top, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!here) return failure(errno);
  std::vector<Frame> frames(1);
  if (::fstat(here.get(), &frames[0].st) != 0) return failure(errno);
  frames[0].cursors = std::move(cursors);
  std::string below;

  // Reports the entries of the folder open in `here` (its folders only when they come first) and
  // keeps the folders to enter.
  auto list = [&]() -> Status {
    auto names = names_in(here.get());
    if (!names) return Status::failure(names.error());
    Frame& f = frames.back();
    for (auto& name : names.value()) {
      Entry e{std::move(name), {}, {}};
      if (::fstatat(here.get(), e.name.c_str(), &e.st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;  // gone meanwhile
        return failure(errno);
      }
      // Each child's cursors are derived from its folder's, so no path is matched again from the
      // top.
      for (const auto& c : f.cursors) e.cursors.push_back(matcher.child(c, e.name));
      bool folder = S_ISDIR(e.st.st_mode);
      if (!folder || order == Order::FoldersFirst)
        if (auto s = visit(here.get(), e.name, e.st, e.cursors, below); !s) return s;
      // With FoldersLast a folder is only kept here; its visit comes once the walk has left it.
      if (folder) f.folders.push_back(std::move(e));
    }
    return {};
  };
  if (auto s = list(); !s) return s;
  while (true) {
    Frame& f = frames.back();
    if (f.next < f.folders.size()) {
      Entry e = std::move(f.folders[f.next++]);
      Fd inner(
          ::openat(here.get(), e.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      struct stat st;
      if (!inner || ::fstat(inner.get(), &st) != 0) return failure(errno);
      // The name may have been given to another folder between the listing and this open, so the
      // opened one must be the one that was listed.
      if (!same(st, e.st)) return Status::failure("the folder changed while it was walked");
      Frame next;
      next.st = e.st;
      next.name = std::move(e.name);
      next.cursors = std::move(e.cursors);
      // The old length undoes the append later: from "/a" entering b stores 2 and makes "/a/b",
      // and resizing to 2 restores "/a".
      next.below = below.size();
      below += "/" + next.name;
      here = std::move(inner);
      frames.push_back(std::move(next));
      // list reads both here and frames.back(), so both must already stand for the new folder. The
      // push may also have moved the frames, leaving f unusable.
      if (auto s = list(); !s) return s;
      continue;
    }
    if (frames.size() == 1) return {};
    // Back up through "..", which must still be the folder the walk came down from.
    Frame done = std::move(frames.back());
    // Popped first, so that frames.back() is the parent that ".." is compared with.
    frames.pop_back();
    Fd outer(::openat(here.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (!outer || ::fstat(outer.get(), &st) != 0) return failure(errno);
    if (!same(st, frames.back().st)) return Status::failure("the folder moved while it was walked");
    here = std::move(outer);
    below.resize(done.below);
    if (order == Order::FoldersLast)
      if (auto s = visit(here.get(), done.name, done.st, done.cursors, below); !s) return s;
  }
}

}  // namespace shell::plugins::fs
