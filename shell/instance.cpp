/*
 * Keeps one running copy per data folder with a file lock, and lets later launches reach that copy
 * over a Unix socket in the same folder. A launch tries the lock; if it is taken, it connects,
 * sends one line and waits for the answer line. The holder answers from a thread that polls the
 * socket together with a pipe, and a byte in that pipe ends the thread. The lock decides who owns
 * the socket's name, so the socket is created and removed only while the lock is held.
 */
#include "instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "log.hpp"

namespace shell {
namespace {

constexpr const char* kLockName = ".lumora-instance.lock";
constexpr const char* kSocketName = ".lumora-instance.sock";
constexpr std::string_view kAsk = "show\n";
constexpr std::string_view kAnswer = "shown\n";

// Through the folder's descriptor the address stays short, however deep the folder is.
sockaddr_un address_in(int folder) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // With descriptor 7 the address is "/proc/self/fd/7/.lumora-instance.sock", well within the
  // small fixed size of sun_path.
  std::snprintf(a.sun_path, sizeof a.sun_path, "/proc/self/fd/%d/%s", folder, kSocketName);
  return a;
}

// Only a process of the same user may ask, or answer.
bool same_user(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::geteuid();
}

void time_limits(int socket, int seconds) {
  timeval limit{seconds, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool send_all(int socket, std::string_view text) {
  while (!text.empty()) {
    // MSG_NOSIGNAL turns a peer that has hung up into an error return, where SIGPIPE would end the
    // process. A short send goes round again: if 2 of the 6 bytes of "shown\n" went out, "own\n"
    // is left.
    ssize_t n = ::send(socket, text.data(), text.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The first line the peer sends, up to a few bytes; empty when it sends none in time.
std::string read_line(int socket) {
  std::string line;
  char c = 0;
  // The newline stays in the result, as the texts it is compared with end in one. The bound of 16
  // stops a peer that never sends a newline, and a timeout ends the loop like a closed connection.
  while (line.size() < 16) {
    ssize_t n = ::recv(socket, &c, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    line += c;
    if (c == '\n') break;
  }
  return line;
}

// Asks the folder's holder to show itself; true once it has said it did.
bool ask_holder(int folder) {
  int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_un a = address_in(folder);
  bool shown = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && same_user(s);
  if (shown) {
    time_limits(s, 5);
    shown = send_all(s, kAsk) && read_line(s) == kAnswer;
  }
  ::close(s);
  return shown;
}

}  // namespace

Instance::Claim Instance::claim(const std::filesystem::path& folder,
                                std::chrono::milliseconds patience) {
  Claim out;
  std::error_code ec;
  // The error code is not looked at: if the folder is missing after this, the open below fails and
  // reports it.
  std::filesystem::create_directories(folder, ec);
  int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    out.error = "couldn't open the data folder " + folder.string() + ": " + std::strerror(errno);
    return out;
  }
  // Close-on-exec matters here: flock belongs to the open file, so a child program that inherited
  // the descriptor would keep the folder locked after this process ends.
  int lock = ::openat(dir, kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock < 0) {
    out.error = "couldn't open the lock of " + folder.string() + ": " + std::strerror(errno);
    ::close(dir);
    return out;
  }
  auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
      out.outcome = Outcome::Running;
      // The new Instance takes over both descriptors, so this path alone skips the closes at the
      // end.
      out.instance.reset(new Instance(dir, lock));
      return out;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      out.error = "couldn't lock " + folder.string() + ": " + std::strerror(errno);
      break;
    }
    if (ask_holder(dir)) {
      out.outcome = Outcome::HandedOver;
      break;
    }
    // Checked after an attempt, so even a patience of zero tries the lock and the holder once. A
    // holder that accepts but stays silent can hold ask_holder for 5 seconds, past a shorter
    // patience.
    if (std::chrono::steady_clock::now() >= deadline) {
      out.error =
          "another copy of the application holds " + folder.string() + " and does not answer";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::close(lock);
  ::close(dir);
  return out;
}

Instance::~Instance() {
  // Must come before the lock is let go: stop_listening removes the socket by name, and by then
  // that name could belong to the next holder.
  stop_listening();
  ::close(lock_);
  ::close(folder_);
}

bool Instance::listen(std::function<void()> on_show) {
  // A repeated call keeps the first callback and drops the new one.
  if (listener_ >= 0) return true;
  auto log = log::target("shell::instance");
  // A socket left by a copy that crashed; the lock says nobody answers on it.
  ::unlinkat(folder_, kSocketName, 0);
  int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a = address_in(folder_);
  // The pipe comes last, so on failure there is only the socket to close. The log line reads errno
  // before that close can change it.
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 8) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0) {
    log->warn("a second launch cannot reach this one: {}", std::strerror(errno));
    if (s >= 0) ::close(s);
    return false;
  }
  ::fchmodat(folder_, kSocketName, 0600, 0);
  listener_ = s;
  on_show_ = std::move(on_show);
  // Started last, since the thread reads listener_, wake_ and on_show_ without a lock. A launch
  // that connects earlier waits in the backlog.
  thread_ = std::thread([this] { serve(); });
  return true;
}

void Instance::serve() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Looked at before the listener, so a stop wins over launches still waiting.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) continue;
    if (same_user(peer)) {
      time_limits(peer, 2);
      if (read_line(peer) == kAsk) {
        // The answer goes out only after the callback returns. Requests are served one by one, so
        // a slow callback delays the others, and an asker gives up after 5 seconds of silence.
        on_show_();
        send_all(peer, kAnswer);
      }
    }
    ::close(peer);
  }
}

void Instance::stop_listening() {
  if (listener_ < 0) return;
  char one = 1;
  while (::write(wake_[1], &one, 1) < 0 && errno == EINTR) {
  }
  // The descriptors may be closed only after the join, as serve still polls them until then. It
  // follows that the callback must not call this: the thread would be joining itself.
  if (thread_.joinable()) thread_.join();
  ::unlinkat(folder_, kSocketName, 0);
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
  // Marks the object as stopped, so the destructor's call after an explicit stop returns at once.
  listener_ = -1;
  wake_[0] = wake_[1] = -1;
}

}  // namespace shell
