/*
 * Replaces files whole by writing a temporary sibling, syncing it and renaming it over the target,
 * so a reader sees the old text or the new and never a part. The temporary name carries the
 * writer's process id. The clean-up walks a folder tree, parses that id back out of the names and
 * deletes files whose writer no longer runs, so building and parsing the name must change
 * together.
 */
#include "atomic_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

namespace shell::plugins {
namespace {

constexpr std::string_view kMark = ".lumora-";
constexpr std::string_view kSuffix = ".tmp";
// Deeper than any notes folder; each level holds one descriptor while the sweep is in it.
constexpr int kMaxDepth = 128;

template <typename T>
bool whole_number(std::string_view text, T& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// The file name of the program a process runs; nothing when it cannot be read (another user's).
std::optional<std::string> program_of(const std::string& proc_exe) {
  std::error_code ec;
  auto target = std::filesystem::read_symlink(proc_exe, ec);
  if (ec) return std::nullopt;
  std::string name = target.filename().string();
  // An update may have replaced the program folder under a running copy.
  constexpr std::string_view kDeleted = " (deleted)";
  if (name.ends_with(kDeleted)) name.resize(name.size() - kDeleted.size());
  return name;
}

// A process id outlives its process: after a crash or a reboot it may name something else.
bool writer_running(pid_t pid) {
  if (pid == ::getpid()) return true;
  // Signal 0 only tests for existence; a refusal such as EPERM still means the process is there.
  if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
  static const std::optional<std::string> self = program_of("/proc/self/exe");
  auto theirs = program_of("/proc/" + std::to_string(pid) + "/exe");
  // When either program is unknown, the writer counts as running, so its file is kept.
  if (!theirs || !self) return true;
  return *theirs == *self;
}

bool is_leftover(std::string_view name, const Leftovers& options) {
  if (auto pid = temporary_writer(name)) return !writer_running(*pid);
  // The fixed suffix has 9 characters, so a bare ".json.tmp" stays.
  return options.fixed_names && name.ends_with(".json.tmp") && name.size() > 9;
}

std::size_t sweep(int dir, int depth, const Leftovers& options) {
  // The listing takes over the descriptor: closedir closes it, and a direct close is needed only
  // when this call fails.
  DIR* listing = ::fdopendir(dir);
  if (!listing) {
    ::close(dir);
    return 0;
  }
  std::size_t removed = 0;
  while (dirent* entry = ::readdir(listing)) {
    if (options.stop && options.stop->load()) break;
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    // Links are not followed, so they count as neither folder nor file and are skipped.
    if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (depth >= kMaxDepth) continue;
      int sub = ::openat(dir, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) removed += sweep(sub, depth + 1, options);
    } else if (S_ISREG(st.st_mode) && is_leftover(name, options)) {
      if (::unlinkat(dir, entry->d_name, 0) == 0) ++removed;
    }
  }
  ::closedir(listing);
  return removed;
}

}  // namespace

std::filesystem::path temporary_sibling(const std::filesystem::path& file) {
  static std::atomic<unsigned long> counter{0};
  // For "notes.json" in process 4120 the first name is ".notes.json.lumora-4120-1.tmp"; the same
  // folder keeps the rename within one file system.
  std::string name = "." + file.filename().string() + std::string(kMark) +
                     std::to_string(::getpid()) + "-" + std::to_string(++counter) +
                     std::string(kSuffix);
  return file.parent_path() / name;
}

std::optional<pid_t> temporary_writer(std::string_view name) {
  if (!name.starts_with('.') || !name.ends_with(kSuffix)) return std::nullopt;
  name.remove_suffix(kSuffix.size());
  auto mark = name.rfind(kMark);
  // Index 0 is the leading dot, so a mark below 2 leaves no file name.
  if (mark == std::string_view::npos || mark < 2) return std::nullopt;
  std::string_view numbers = name.substr(mark + kMark.size());
  auto dash = numbers.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  pid_t pid = 0;
  unsigned long count = 0;
  // Zero and negative ids would address process groups in kill.
  if (!whole_number(numbers.substr(0, dash), pid) || pid <= 0) return std::nullopt;
  if (!whole_number(numbers.substr(dash + 1), count)) return std::nullopt;
  return pid;
}

int replace_whole(const std::filesystem::path& file, std::string_view text) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return ec.value();
  const std::filesystem::path tmp = temporary_sibling(file);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int err = 0;
  std::size_t done = 0;
  while (!err && done < text.size()) {
    // A write may take only part of the text, so the next one starts where it stopped.
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      err = errno;
    else
      done += static_cast<std::size_t>(n);
  }
  // Synced before the rename, or a power loss could leave the final name on incomplete contents.
  if (!err && ::fsync(fd) != 0) err = errno;
  // Closed even after an error, and the first error is the one returned.
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(tmp.c_str(), file.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(tmp.c_str());
    return err;
  }
  // The rename itself reaches the disk with the folder.
  int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The file is already replaced, so a failure to sync the folder is not reported.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

Status write_atomically(const std::filesystem::path& file, std::string_view text) {
  if (int err = replace_whole(file, text))
    return Status::failure("couldn't write " + file.string() + ": " + std::strerror(err));
  return {};
}

std::size_t remove_leftovers(const std::filesystem::path& folder, Leftovers options) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return 0;
  return sweep(dir, 0, options);
}

}  // namespace shell::plugins
