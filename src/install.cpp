/*
 * Works out where the running executable lies and, on request, copies its bundle into an
 * Applications folder and restarts it from there; the source bundle is left in place. `locate`
 * classifies the path by device numbers and the mount table. `move_to_applications` picks a
 * folder, has `install_copy` swap the copy in, then starts a shell helper that waits for this
 * process to end before opening the installed one. `Platform` supplies what tests need to replace,
 * while copying, deleting and probing use the file system directly. The steps of the move return
 * an error sentence, or "" for success.
 */
#include "install.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "config/app_config.hpp"
#include "shell/log.hpp"
#include "text.hpp"

extern char** environ;

namespace app_lib::install {
namespace {

std::string lossy(const fs::path& p) { return text::to_utf8_lossy(p.string()); }

// Compares whole components, not characters: "/Applications/Lumora.app" begins with
// "/Applications", but "/Applications2/Lumora.app" doesn't. An empty prefix matches.
bool begins_with(const fs::path& path, const fs::path& prefix) {
  auto p = path.begin(), q = prefix.begin();
  for (; q != prefix.end(); ++p, ++q) {
    if (q->empty() && std::next(q) == prefix.end()) return true;  // a trailing separator
    if (p == path.end() || *p != *q) return false;
  }
  return true;
}

std::string os_error(const std::error_code& ec) { return ec.message(); }

class SystemPlatform : public Platform {
 public:
  std::optional<fs::path> executable() const override {
    std::error_code ec;
    auto p = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return p;
  }
  std::optional<dev_t> device(const fs::path& p) const override {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    return st.st_dev;
  }
  fs::path temp_dir() const override {
    std::error_code ec;
    auto t = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : t;
  }
  std::optional<std::string> env(const char* name) const override {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
  }
  std::optional<fs::path> volume_root(const fs::path& p) const override {
    if (auto v = volumes_root(p)) return v;
    // The longest mount point that holds the path, other than the root file system.
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    std::optional<fs::path> best;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string id, parent, devno, root, mount;
      fields >> id >> parent >> devno >> root >> mount;
      // Any absolute path lies under "/", so the root mount is skipped; a path with no other mount
      // above it then gives nothing.
      if (mount.empty() || mount == "/") continue;
      fs::path m = mount;
      if (begins_with(p, m) && (!best || m.string().size() > best->string().size())) best = m;
    }
    return best;
  }
  std::vector<fs::path> image_mounts() const override {
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream ss;
    ss << in.rdbuf();
    return parse_image_mounts(ss.str());
  }
  fs::path system_applications() const override { return "/Applications"; }
  std::error_code rename(const fs::path& from, const fs::path& to) override {
    std::error_code ec;
    fs::rename(from, to, ec);
    return ec;
  }
  int pid() const override { return static_cast<int>(::getpid()); }
  std::string spawn_detached(const std::vector<std::string>& argv) override {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session, so it outlives us and our terminal.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    int rc = posix_spawn(&child, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? std::string() : std::string(std::strerror(rc));
  }
};

Platform*& current() {
  static Platform* p = nullptr;
  return p;
}

// Copies a tree: files, folders and links as they are, keeping permission bits.
std::string copy_tree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  // Without copy_symlinks the links inside a bundle would be followed and their targets copied. A
  // failure part-way can leave a partial tree, which `install_copy` removes.
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) return os_error(ec);
  return {};
}

// The download marker that would make the desktop distrust the copy.
void clear_quarantine(const fs::path& root) {
  std::error_code ec;
  ::lremovexattr(root.c_str(), "user.com.apple.quarantine");
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec))
    ::lremovexattr(it->path().c_str(), "user.com.apple.quarantine");
}

void remove_all_quietly(const fs::path& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
}

// Decodes the five named XML entities and numeric references below 128: "A&#38;B" and "A&#x26;B"
// both give "A&B". Anything else, such as "&foo;" or "&#233;", stays as written, since only its
// ampersand is emitted and the scan goes on from the next character. It is a single pass, so
// "&amp;lt;" gives "&lt;" and is not decoded again.
std::string decode_entities(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    auto semi = s.find(';', i);
    if (semi == std::string::npos) {
      out += s[i];
      continue;
    }
    std::string ent = s.substr(i + 1, semi - i - 1);
    std::string rep;
    if (ent == "amp")
      rep = "&";
    else if (ent == "lt")
      rep = "<";
    else if (ent == "gt")
      rep = ">";
    else if (ent == "quot")
      rep = "\"";
    else if (ent == "apos")
      rep = "'";
    else if (ent.size() > 1 && ent[0] == '#') {
      char32_t cp = 0;
      try {
        cp = ent[1] == 'x' ? std::stoul(ent.substr(2), nullptr, 16) : std::stoul(ent.substr(1));
      } catch (...) {
        cp = 0;
      }
      if (cp > 0 && cp < 0x80) rep = std::string(1, char(cp));
    }
    if (rep.empty()) {
      out += s[i];
      continue;
    }
    out += rep;
    i = semi;
  }
  return out;
}

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(b, e - b + 1);
}

}  // namespace

// Arguments: $1 is the process to wait for, $2 the installed bundle, $3 a mount to release or "",
// $4 the executable's name. `kill -0` sends no signal and only tests that the process still
// exists, so the new copy starts after the old one has ended and doesn't meet its instance claim.
// The app is started in the background, so the unmount doesn't wait for it to quit.
const char* const kRelaunchScript =
    "while /bin/kill -0 \"$1\" 2>/dev/null; do /bin/sleep 0.2; done\n"
    "\"$2/Contents/MacOS/$4\" </dev/null >/dev/null 2>&1 &\n"
    "if [ -n \"$3\" ]; then /bin/umount \"$3\" 2>/dev/null; fi";

Platform& system_platform() {
  static SystemPlatform p;
  return current() ? *current() : p;
}

void set_platform(Platform* platform) { current() = platform; }

// Reads up to three numeric pieces split at '.', '-' or '+', to be ordered as an array: "1.10.2"
// gives {1, 10, 2}, which is above "1.9" as {1, 9, 0}. A piece that is empty, not all digits or
// too large counts as 0. Later pieces are ignored, so "1.2.3-beta" and "1.2.3" compare equal.
VersionKey version_key(const std::string& text) {
  VersionKey key{0, 0, 0};
  std::size_t piece = 0, start = 0;
  for (std::size_t i = 0; i <= text.size() && piece < 3; ++i) {
    if (i < text.size() && text[i] != '.' && text[i] != '-' && text[i] != '+') continue;
    std::string part = text.substr(start, i - start);
    start = i + 1;
    std::size_t at = part.size() > 0 && part[0] == '+' ? 1 : 0;
    std::uint64_t value = 0;
    bool ok = part.size() > at;
    // The overflow test comes before the multiplication: value * 10 + digit fits just when value
    // is at most (UINT64_MAX - digit) / 10.
    for (std::size_t k = at; ok && k < part.size(); ++k) {
      if (part[k] < '0' || part[k] > '9')
        ok = false;
      else if (value > (UINT64_MAX - (part[k] - '0')) / 10)
        ok = false;
      else
        value = value * 10 + (part[k] - '0');
    }
    key[piece++] = ok ? value : 0;
  }
  return key;
}

std::optional<fs::path> volumes_root(const fs::path& p) {
  auto it = p.begin();
  if (it == p.end() || *it != "/") return std::nullopt;
  if (++it == p.end() || *it != "Volumes") return std::nullopt;
  if (++it == p.end() || it->empty()) return std::nullopt;
  return fs::path("/Volumes") / *it;
}

std::vector<fs::path> parse_image_mounts(const std::string& mountinfo) {
  // mountinfo: "id parent major:minor root mount-point options ... - fstype source super-options"
  std::vector<fs::path> out;
  std::istringstream lines(mountinfo);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream head(line.substr(0, dash)), tail(line.substr(dash + 3));
    std::string id, parent, devno, root, mount, fstype, source;
    head >> id >> parent >> devno >> root >> mount;
    tail >> fstype >> source;
    if (mount.empty() || source.rfind("/dev/loop", 0) != 0) continue;
    // The table writes spaces and tabs in paths as octal escapes.
    std::string decoded;
    // A backslash with three octal digits becomes one byte: "\040" takes v through 0, 4 and 32, a
    // space. A backslash followed by anything else is kept as it stands.
    for (std::size_t i = 0; i < mount.size(); ++i) {
      if (mount[i] == '\\' && i + 3 < mount.size()) {
        int v = 0;
        bool ok = true;
        for (int k = 1; ok && k <= 3; ++k) {
          char c = mount[i + k];
          ok = c >= '0' && c <= '7';
          v = v * 8 + (c - '0');
        }
        if (ok) {
          decoded += static_cast<char>(v);
          i += 3;
          continue;
        }
      }
      decoded += mount[i];
    }
    out.emplace_back(decoded);
  }
  return out;
}

// Searches the text rather than parsing it: the first matching key counts, and only whitespace may
// stand between it and its string element. A missing file, key or string gives nothing, while an
// empty element gives "", so callers can tell the two apart.
std::optional<std::string> plist_value(const fs::path& bundle, const std::string& key) {
  std::ifstream in(bundle / "Contents" / "Info.plist", std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  std::string marker = "<key>" + key + "</key>";
  auto at = text.find(marker);
  if (at == std::string::npos) return std::nullopt;
  auto open = text.find_first_not_of(" \t\r\n", at + marker.size());
  if (open == std::string::npos || text.compare(open, 8, "<string>") != 0) {
    if (open != std::string::npos && text.compare(open, 9, "<string/>") == 0) return std::string();
    return std::nullopt;
  }
  auto close = text.find("</string>", open + 8);
  if (close == std::string::npos) return std::nullopt;
  return trim(decode_entities(text.substr(open + 8, close - open - 8)));
}

// For "/usr/lib/lumora/x" the desktop entry is looked for in "/usr/share/applications". The folder
// names alone could match by chance; the entry is what confirms an install.
std::optional<fs::path> installed_folder(const fs::path& exe) {
  fs::path folder = exe.parent_path();
  if (folder.filename() != "lumora" || folder.parent_path().filename() != "lib")
    return std::nullopt;
  fs::path entry = folder.parent_path().parent_path() / "share" / "applications" /
                   (std::string(config::kIdentifier) + ".desktop");
  std::error_code ec;
  if (!fs::is_regular_file(entry, ec)) return std::nullopt;
  return folder;
}

InstallLocation locate(const Platform& platform) {
  InstallLocation unbundled{std::nullopt, "unbundled", true};
  auto exe = platform.executable();
  if (!exe) return unbundled;
  if (auto folder = installed_folder(*exe)) return {*folder, "applications", true};
  fs::path bundle = *exe;
  // From "Lumora.app/Contents/MacOS/lumora" three steps up pass MacOS and Contents and reach the
  // bundle. A path with too few levels is unbundled.
  for (int i = 0; i < 3; ++i) {
    if (!bundle.has_parent_path() || bundle.parent_path() == bundle) return unbundled;
    bundle = bundle.parent_path();
  }
  if (bundle.extension() != ".app" || bundle.filename() == ".app") return unbundled;

  auto bundle_dev = platform.device(bundle);
  auto temp_dev = platform.device(platform.temp_dir());
  // The temporary folder's device is the reference. An unreadable device number counts as the same
  // device, so a failed stat doesn't by itself mark a copy as lying on another disk, unable to
  // update itself.
  bool same_device = !bundle_dev || !temp_dev || *bundle_dev == *temp_dev;
  std::optional<fs::path> root;
  std::vector<fs::path> mounts;
  if (!same_device) {
    root = platform.volume_root(bundle);
    if (root) mounts = platform.image_mounts();
  }

  InstallLocation loc{bundle, "elsewhere", false};
  auto home = platform.env("HOME");
  // The order matters: a translocated copy is named so even when it also lies on another device,
  // and the Applications tests are reached only on the temporary folder's device.
  if (lossy(bundle).find("/AppTranslocation/") != std::string::npos)
    loc.kind = "translocated";
  else if (!same_device) {
    bool image = root && std::find(mounts.begin(), mounts.end(), *root) != mounts.end();
    loc.kind = image ? "disk_image" : "other_disk";
  } else if (begins_with(bundle, platform.system_applications()))
    loc.kind = "applications";
  else if (home && begins_with(bundle, fs::path(*home) / "Applications"))
    loc.kind = "applications";
  loc.can_self_update = same_device && loc.kind != "translocated";
  return loc;
}

std::string install_copy(Platform& platform, const fs::path& source, const fs::path& dest) {
  if (!dest.has_parent_path()) return "Applications has no parent";
  if (!dest.has_filename()) return "no app name";
  fs::path folder = dest.parent_path();
  std::string name = dest.filename().string();
  std::string pid = std::to_string(platform.pid());
  // The copy is built in the destination's own folder so that the swap can be a rename within one
  // file system. The process id keeps the names of two running movers apart.
  fs::path incoming = folder / ("." + name + ".incoming-" + pid);
  remove_all_quietly(incoming);

  if (std::string err = copy_tree(source, incoming); !err.empty()) {
    remove_all_quietly(incoming);
    return "Could not copy Lumora into Applications";
  }
  clear_quarantine(incoming);

  std::error_code ec;
  struct stat st {};
  if (::stat(dest.c_str(), &st) != 0) {
    ec = platform.rename(incoming, dest);
    if (ec) {
      remove_all_quietly(incoming);
      return "Could not put Lumora in Applications: " + os_error(ec);
    }
    return {};
  }
  // A rename can't replace a folder that has contents, so the present bundle steps aside first. It
  // is deleted only after the new one is in place; if the second rename fails, the old one is
  // renamed back.
  fs::path old = folder / ("." + name + ".old-" + pid);
  ec = platform.rename(dest, old);
  if (ec) {
    remove_all_quietly(incoming);
    return "Could not replace the Lumora already in Applications: " + os_error(ec);
  }
  ec = platform.rename(incoming, dest);
  if (ec) {
    platform.rename(old, dest);
    remove_all_quietly(incoming);
    return "Could not put Lumora in Applications: " + os_error(ec);
  }
  remove_all_quietly(old);
  return {};
}

std::string move_to_applications(shell::App& app, Platform& platform) {
  InstallLocation loc = locate(platform);
  if (!loc.bundle) return "Lumora is not running from an app, so there is nothing to move";
  if (loc.kind == "applications") return {};

  std::vector<fs::path> candidates = {platform.system_applications()};
  if (auto home = platform.env("HOME")) candidates.push_back(fs::path(*home) / "Applications");
  std::optional<fs::path> chosen;
  std::string pid = std::to_string(platform.pid());
  for (const auto& folder : candidates) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) continue;
    fs::path probe = folder / (".lumora-write-check-" + pid);
    // Creating a real file settles whether the folder is writable; permission bits alone would not
    // reveal a read-only mount.
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) continue;
    ::close(fd);
    fs::remove(probe, ec);
    chosen = folder;
    break;
  }
  if (!chosen) return "This computer would not let Lumora write to Applications";
  if (!loc.bundle->has_filename()) return "no app name";
  fs::path dest = *chosen / loc.bundle->filename();

  struct stat st {};
  if (::stat(dest.c_str(), &st) != 0) {
    if (auto err = install_copy(platform, *loc.bundle, dest); !err.empty()) return err;
  } else {
    // A bundle with another identifier, or with none that can be read, is not overwritten.
    auto id = plist_value(dest, "CFBundleIdentifier");
    if (!id || *id != config::kIdentifier)
      return "Applications already has something called " + lossy(dest.filename()) +
             " that is not Lumora. Move it and try again";
    auto installed = plist_value(dest, "CFBundleShortVersionString").value_or("");
    // Only an older copy is replaced. With {1, 4, 0} installed and {1, 3, 9} running nothing is
    // copied, and the relaunch opens the installed one. A version that can't be read becomes "",
    // hence {0, 0, 0}, and gives way to any version above that.
    if (version_key(installed) < version_key(config::kVersion)) {
      if (auto err = install_copy(platform, *loc.bundle, dest); !err.empty()) return err;
    }
  }

  // Stays "" for the other kinds, which makes the script skip the unmount; an ordinary disk may be
  // in use for more than this app.
  std::string detach;
  if (loc.kind == "disk_image")
    if (auto root = platform.volume_root(*loc.bundle)) detach = root->string();
  std::string exe_name = platform.executable()->filename().string();
  // The "sh" after the script fills $0, so `pid` becomes $1. The helper starts before the exit is
  // requested; if it can't start, the app stays open and the student learns that the copy exists.
  auto err = platform.spawn_detached(
      {"/bin/sh", "-c", kRelaunchScript, "sh", pid, dest.string(), detach, exe_name});
  if (!err.empty())
    return "Copied, but could not reopen Lumora: " + err + ". Open it from Applications";
  shell::log::target("app_lib::install")->info("moved to {}, relaunching", chosen->string());
  app.exit(0);
  return {};
}

void install_location_command(shell::Invoke& call) {
  auto loc = locate(system_platform());
  shell::json answer = shell::json::object();
  answer["kind"] = loc.kind;
  answer["canSelfUpdate"] = loc.can_self_update;
  call.responder->json(std::move(answer));
}

// An empty string also covers a copy already in Applications, so a null answer doesn't prove that
// anything was moved.
void move_to_applications_command(shell::Invoke& call) {
  auto err = move_to_applications(*call.app, system_platform());
  if (!err.empty()) return call.responder->error(err);
  call.responder->null();
}

}  // namespace app_lib::install
