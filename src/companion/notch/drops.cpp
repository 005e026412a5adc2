#include "companion/notch/drops.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "args.hpp"
#include "canvas/dest.hpp"
#include "shell/log.hpp"
#include "text.hpp"

namespace app_lib::notch {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kMaxNameBytes = 200;
constexpr int kMaxNumber = 9999;

constexpr const char* kNotAFile = "Only files can be filed, not folders";
constexpr const char* kNoName = "That file has no usable name";
constexpr const char* kNoRoot = "Choose a notes folder in Settings first, then drop it again";
constexpr const char* kOutside =
    "That unit folder leads outside your notes folder, so nothing was copied";
constexpr const char* kNoFreeName =
    "That folder already has too many files of that name, so nothing was copied";

using Filed = shell::Result<std::string>;

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// A descriptor closed when it goes out of scope.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  explicit operator bool() const { return fd >= 0; }
};

std::string system_error(int code) {
  return std::error_code(code, std::system_category()).message();
}

// Twelve bytes of the system's entropy, in lower-case hexadecimal.
std::optional<std::string> random_token() {
  unsigned char bytes[12];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += std::size_t(n);
  }
  if (got < sizeof bytes) {
    // A token that can be guessed would let a page take a file it was never given.
    try {
      std::random_device device;
      for (auto& b : bytes) b = static_cast<unsigned char>(device());
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Opens a file to read without waiting on a pipe or device, and keeps it only when it is an
// ordinary file: a named pipe would hang the read, a device would never end it. The descriptor,
// or -1 with `error` set (EINVAL for anything but an ordinary file).
int open_regular(const fs::path& path, struct stat& st, int& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  error = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
  if (error != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::pair<std::string, std::string> stem_and_extension(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

// Writes everything the source holds to the target; the error number on failure.
int copy_all(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(to, buffer + done, std::size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return errno;
      done += w;
    }
  }
}

std::string relative_answer(const fs::path& root, const fs::path& target) {
  std::error_code ec;
  fs::path base = fs::canonical(root, ec);
  if (ec) base = root;
  fs::path shown = canvas::is_under(target, base) ? target.lexically_relative(base) : target;
  return text::to_utf8_lossy(shown.native());
}

}  // namespace

json to_json(const std::optional<DropSide>& side) {
  if (!side) return nullptr;
  return *side == DropSide::Ask ? "ask" : "file";
}

json Held::to_json() const {
  json out = json::object();
  out["token"] = token;
  out["name"] = name;
  return out;
}

std::optional<std::string> safe_name(std::string_view name) {
  std::string kept;
  for (std::size_t at = 0; at < name.size();) {
    auto [c, n] = text::decode(name, at);
    if (c != '/' && c != ':' && !is_control(c)) kept.append(name.substr(at, n));
    at += n;
  }
  std::string out(text::trim(kept));
  // Repeated until stable, so ". ." cannot come out as "." (the folder itself).
  for (;;) {
    std::size_t dots = out.find_first_not_of('.');
    std::string next(text::trim(dots == std::string::npos ? "" : out.substr(dots)));
    if (next == out) break;
    out = std::move(next);
  }
  if (out.empty() || out == "." || out == ".." || out.size() > kMaxNameBytes) return std::nullopt;
  return out;
}

std::optional<Held> hold(const fs::path& path) {
  std::string last = path.filename().native();
  if (last.empty() || !text::is_utf8(last)) return std::nullopt;
  auto name = safe_name(last);
  if (!name) return std::nullopt;
  auto token = random_token();
  if (!token) {
    shell::log::target("app_lib::notch")->warn("no random token for a dropped file");
    return std::nullopt;
  }
  with_shared([&](Shared& s) {
    auto same = std::find_if(s.held.begin(), s.held.end(),
                             [&](const auto& entry) { return entry.first == *token; });
    if (same != s.held.end()) {
      same->second = {*name, path};
      return;
    }
    // The popover drops its oldest chip for a fifth file; the record forgets the same one.
    while (s.held.size() >= kMaxHeld) s.held.erase(s.held.begin());
    s.held.emplace_back(*token, HeldFile{*name, path});
  });
  return Held{*token, *name};
}

Filed file_into(const fs::path& root, const std::optional<std::string>& unit,
                const fs::path& source) {
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0) return Filed::failure(kUnreadable);
  if (!S_ISREG(st.st_mode)) return Filed::failure(kNotAFile);
  int error = 0;
  // Copied from this descriptor, so the file checked is the file copied.
  Fd from(open_regular(source, st, error));
  if (!from) return Filed::failure(error == EINVAL ? kNotAFile : kUnreadable);

  std::string last = source.filename().native();
  if (last.empty() || !text::is_utf8(last)) return Filed::failure(kNoName);
  auto name = safe_name(last);
  if (!name) return Filed::failure(kNoName);

  std::optional<std::string> code = unit ? unit_code(*unit) : std::nullopt;
  std::string folder = code ? *code : "Inbox";

  std::error_code ec;
  if (!fs::is_directory(root, ec)) return Filed::failure(kNoRoot);
  auto dest = canvas::confine_dest(root / folder, {root});
  if (!dest) return Filed::failure(kOutside);

  Fd dir(::open(dest.value().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir) return Filed::failure("The copy failed (" + system_error(errno) + ")");

  auto [stem, extension] = stem_and_extension(*name);
  std::string chosen;
  Fd to(-1);
  for (int number = 1; number <= kMaxNumber && !to; ++number) {
    chosen = number == 1 ? *name : stem + " " + std::to_string(number) + extension;
    // Created here or not at all: never through a link planted at the name, never over a file
    // another drop made a moment ago.
    int fd = ::openat(dir.fd, chosen.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      st.st_mode & 0777);
    if (fd >= 0) {
      to.fd = fd;
    } else if (errno != EEXIST) {
      return Filed::failure("The copy failed (" + system_error(errno) + ")");
    }
  }
  if (!to) return Filed::failure(kNoFreeName);

  int copied = copy_all(from.fd, to.fd);
  if (copied != 0) {
    ::unlinkat(dir.fd, chosen.c_str(), 0);
    return Filed::failure("The copy failed (" + system_error(copied) + ")");
  }
  return relative_answer(root, dest.value() / chosen);
}

void vessa_notch_drop_take(shell::Invoke& call) {
  if (call.label != "main") return call.responder->error(kTakeRefused);
  auto token = args::get<std::string>(call, "token");
  if (!token) return call.responder->error(token.error());
  auto held = with_shared([&](Shared& s) -> std::optional<HeldFile> {
    auto it = std::find_if(s.held.begin(), s.held.end(),
                           [&](const auto& entry) { return entry.first == token.value(); });
    if (it == s.held.end()) return std::nullopt;
    HeldFile file = std::move(it->second);
    s.held.erase(it);
    return file;
  });
  if (!held) return call.responder->error(kNoLongerAttached);

  auto too_big = [&](std::uint64_t size) {
    std::uint64_t mib = (size + 1'048'575) / 1'048'576;
    call.responder->error("That file is " + std::to_string(mib) +
                          " MB. Attachments can be up to 30 MB each.");
  };
  struct stat st {};
  int error = 0;
  Fd fd(open_regular(held->path, st, error));
  if (!fd) return call.responder->error(kUnreadable);
  if (std::uint64_t(st.st_size) > kMaxAttachmentBytes) return too_big(std::uint64_t(st.st_size));
  // Read to the end rather than to the size seen, so a file that grew since is refused
  // rather than cut.
  shell::Bytes bytes;
  bytes.reserve(std::size_t(st.st_size));
  std::vector<std::uint8_t> chunk(1 << 16);
  for (;;) {
    ssize_t n = ::read(fd.fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return call.responder->error(kUnreadable);
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    if (bytes.size() > kMaxAttachmentBytes) return too_big(bytes.size());
  }
  call.responder->bytes(std::move(bytes));
}

void vessa_notch_drop_forget(shell::Invoke& call) {
  auto token = args::get<std::string>(call, "token");
  if (!token) return call.responder->error(token.error());
  with_shared([&](Shared& s) {
    std::erase_if(s.held, [&](const auto& entry) { return entry.first == token.value(); });
  });
  call.responder->null();
}

}  // namespace app_lib::notch
