/*
 * Starts a program with posix_spawn, then polls it with waitpid until it ends, the wait fails or
 * the deadline passes, and reports each of these as one Outcome. Captured standard error is read
 * back only after the polling loop, so it includes what was written before a kill. The lookup of
 * an executable stands apart and lets a caller settle on a program path first.
 */
#include "child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

extern char** environ;

namespace app_lib::child {
namespace {

constexpr std::size_t kStderrKept = 4096;

std::string system_text(int code) { return std::system_category().message(code); }

// The inherited environment, with the variables asked for replacing any of the same name.
std::vector<std::string> environment(const Spec& spec) {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) {
    std::string entry(*e);
    bool replaced = false;
    // The character after the name must be '=', so setting PATH drops "PATH=/bin" but keeps
    // "PATHX=1".
    for (const auto& [name, value] : spec.env)
      if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
          entry[name.size()] == '=')
        replaced = true;
    if (!replaced) out.push_back(std::move(entry));
  }
  for (const auto& [name, value] : spec.env) out.push_back(name + "=" + value);
  return out;
}

// The child's descriptor 2 is a duplicate of this one and shares its file offset, which therefore
// stands at the end of what was written; without the seek nothing would be read. Short reads can
// carry the text past 4096 bytes, hence the final cut.
std::string read_back(int fd) {
  std::string out;
  if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) return out;
  char buffer[1024];
  while (out.size() < kStderrKept) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  if (out.size() > kStderrKept) out.resize(kStderrKept);
  return out;
}

// A child ended by SIGKILL, signal 9, gives 137, which a child exiting with 137 gives too.
int decode_status(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return 1;
}

}  // namespace

Outcome run(const Spec& spec, std::chrono::milliseconds limit, std::chrono::milliseconds poll) {
  Outcome out;
  const auto started = std::chrono::steady_clock::now();
  // Standard error goes to an anonymous file rather than a pipe, so a chatty child never
  // blocks on a full pipe while it is only polled.
  int err_fd = -1;
  if (spec.capture_stderr) {
    // Close-on-exec applies to this descriptor only; the duplicate made at 2 for the child does
    // not inherit the flag and stays open.
    err_fd = ::memfd_create("child-stderr", MFD_CLOEXEC);
    if (err_fd < 0) {
      out.kind = Outcome::Kind::StartFailed;
      out.error = system_text(errno);
      return out;
    }
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (err_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Blocked and ignored signals would otherwise survive the exec, so the child starts with an
  // empty mask and default handling whatever this process has set.
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (spec.own_group) flags |= POSIX_SPAWN_SETPGROUP;
  posix_spawnattr_setflags(&attr, flags);
  // Group 0 means a new group numbered like the child's pid; it takes effect only with
  // POSIX_SPAWN_SETPGROUP.
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);

  std::vector<std::string> argv_text;
  argv_text.push_back(spec.program);
  argv_text.insert(argv_text.end(), spec.args.begin(), spec.args.end());
  std::vector<char*> argv;
  // Pointers are taken once argv_text is complete, since a later push_back could move the strings
  // and leave them dangling.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = environment(spec);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  int spawned =
      ::posix_spawn(&pid, spec.program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns its error code instead of setting errno, so the result itself is turned
  // into text.
  if (spawned != 0) {
    if (err_fd >= 0) ::close(err_fd);
    out.kind = Outcome::Kind::StartFailed;
    out.error = system_text(spawned);
    return out;
  }

  // Only a group of the child's own is killed whole; otherwise the child alone.
  const pid_t target = spec.own_group ? -pid : pid;
  const auto deadline = started + limit;
  for (;;) {
    int raw = 0;
    pid_t done = ::waitpid(pid, &raw, WNOHANG);
    if (done == pid) {
      out.kind = Outcome::Kind::Exited;
      out.status = decode_status(raw);
      // A group lasts as long as one member does, so its number still reaches workers after the
      // leader has been reaped.
      if (spec.reap_group && spec.own_group) ::kill(-pid, SIGKILL);
      break;
    }
    if (done < 0 && errno != EINTR) {
      out.kind = Outcome::Kind::WaitFailed;
      out.error = system_text(errno);
      ::kill(target, SIGKILL);
      ::waitpid(pid, &raw, 0);
      break;
    }
    // Tested after waitpid, so a child found ended at the deadline still counts as Exited. With a
    // poll of 25 ms the kill can come about 25 ms past the limit. The status stays 0 here, so
    // callers must look at the kind or ok().
    if (std::chrono::steady_clock::now() >= deadline) {
      out.kind = Outcome::Kind::TimedOut;
      ::kill(target, SIGKILL);
      // Reaps the killed child so that no zombie remains; an interrupted wait is taken up again.
      while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(poll);
  }
  out.took = std::chrono::steady_clock::now() - started;
  if (err_fd >= 0) {
    out.stderr_text = read_back(err_fd);
    ::close(err_fd);
  }
  return out;
}

std::optional<std::filesystem::path> first_executable(
    const std::vector<std::filesystem::path>& candidates) {
  for (const auto& c : candidates) {
    struct stat st {};
    // Directories can carry execute permission as well, so the file type is tested apart from
    // access; stat follows symbolic links.
    if (!c.is_absolute() || ::stat(c.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::access(c.c_str(), X_OK) == 0) return c;
  }
  return std::nullopt;
}

}  // namespace app_lib::child
