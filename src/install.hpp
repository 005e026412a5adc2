#pragma once
// Where the running copy lies, whether it can update itself, and the move into Applications.
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/app.hpp"

namespace app_lib::install {

namespace fs = std::filesystem;

struct InstallLocation {
  std::optional<fs::path> bundle;
  std::string kind;  // unbundled, translocated, disk_image, other_disk, applications, elsewhere
  bool can_self_update = true;
};

/// What the install logic needs of the system; tests replace it.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual std::optional<fs::path> executable() const = 0;
  /// The device number of a path; nothing when its metadata cannot be read.
  virtual std::optional<dev_t> device(const fs::path& p) const = 0;
  virtual fs::path temp_dir() const = 0;
  virtual std::optional<std::string> env(const char* name) const = 0;
  /// The root of the mounted volume a path lies on, when it is not the system's own disk.
  virtual std::optional<fs::path> volume_root(const fs::path& p) const = 0;
  /// Mount points of attached disk images (loop-mounted image files here).
  virtual std::vector<fs::path> image_mounts() const = 0;
  /// The system-wide Applications folder ("/Applications").
  virtual fs::path system_applications() const = 0;
  virtual std::error_code rename(const fs::path& from, const fs::path& to) = 0;
  virtual int pid() const = 0;
  /// Starts a program detached, with standard streams on the null device; the error text or "".
  virtual std::string spawn_detached(const std::vector<std::string>& argv) = 0;
};

/// The real system: /proc for the executable and the mount table, stat(2) for devices.
Platform& system_platform();
/// Replaces the platform (tests); null restores the real one.
void set_platform(Platform* platform);

using VersionKey = std::array<std::uint64_t, 3>;
VersionKey version_key(const std::string& text);

/// "/Volumes/<volume>" for a path inside a mounted volume, else nothing.
std::optional<fs::path> volumes_root(const fs::path& p);
/// Mount points of loop-mounted images in a mount table (the format of /proc/self/mountinfo).
std::vector<fs::path> parse_image_mounts(const std::string& mountinfo);
/// One string value of the bundle's Contents/Info.plist.
std::optional<std::string> plist_value(const fs::path& bundle, const std::string& key);

/// The program folder of a copy installed into a prefix (make install): an executable in
/// "<prefix>/lib/lumora/" with the desktop entry in "<prefix>/share/applications/"; else nothing.
std::optional<fs::path> installed_folder(const fs::path& exe);

/// Where the running copy lies: on Linux an installed prefix counts as the Applications folder.
InstallLocation locate(const Platform& platform);
/// Copies the bundle beside the destination and swaps it into place; an error sentence or "".
std::string install_copy(Platform& platform, const fs::path& source, const fs::path& dest);
/// The move: copies into the first writable Applications folder, relaunches and asks to exit.
std::string move_to_applications(shell::App& app, Platform& platform);

/// The three lines the relaunch runs through /bin/sh.
extern const char* const kRelaunchScript;

void install_location_command(shell::Invoke& call);
void move_to_applications_command(shell::Invoke& call);

}  // namespace app_lib::install
