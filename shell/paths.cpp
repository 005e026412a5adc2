#include "paths.hpp"

#include <cstdlib>
#include <fstream>

namespace shell {
namespace {

namespace stdfs = std::filesystem;

// Empty when HOME is unset or relative: nothing is then placed under it, as the folders would
// otherwise land at the root of the disk or in the working folder.
stdfs::path home() {
  const char* h = std::getenv("HOME");
  if (!h || !*h || !stdfs::path(h).is_absolute()) return {};
  return h;
}

// The XDG rules ignore relative values; an empty fallback leaves the folder unknown.
stdfs::path env_dir(const char* name, const stdfs::path& fallback) {
  const char* v = std::getenv(name);
  if (v && *v && stdfs::path(v).is_absolute()) return v;
  return fallback;
}

stdfs::path under(const stdfs::path& base, const stdfs::path& rest) {
  return base.empty() ? stdfs::path() : base / rest;
}

// A user folder set to the home folder itself is switched off, as the file managers read it.
stdfs::path unless_home(const stdfs::path& folder, const stdfs::path& home_dir) {
  if (!home_dir.empty() && (folder / "").lexically_normal() == (home_dir / "").lexically_normal())
    return {};
  return folder;
}

// XDG_DOCUMENTS_DIR, then its line in user-dirs.dirs, then ~/Documents; empty when there is
// none of them.
stdfs::path documents(const stdfs::path& config_home, const stdfs::path& home_dir) {
  if (const char* v = std::getenv("XDG_DOCUMENTS_DIR"); v && *v && stdfs::path(v).is_absolute())
    return unless_home(v, home_dir);
  if (!config_home.empty()) {
    std::ifstream in(config_home / "user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    while (std::getline(in, line)) {
      if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
      std::string value = line.substr(key.size(), line.size() - key.size() - 1);
      if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) {
        if (home_dir.empty()) return {};
        return unless_home(home_dir / value.substr(value.size() > 5 ? 6 : 5), home_dir);
      }
      if (!value.empty() && value.front() == '/') return unless_home(value, home_dir);
    }
  }
  return under(home_dir, "Documents");
}

}  // namespace

Paths Paths::for_identifier(const std::string& identifier) {
  Paths p;
  p.home_dir = home();
  auto data_home = env_dir("XDG_DATA_HOME", under(p.home_dir, ".local/share"));
  auto config_home = env_dir("XDG_CONFIG_HOME", under(p.home_dir, ".config"));
  auto cache_home = env_dir("XDG_CACHE_HOME", under(p.home_dir, ".cache"));
  p.data_dir = under(data_home, identifier);
  p.config_dir = under(config_home, identifier);
  p.cache_dir = under(cache_home, identifier);
  p.document_dir = documents(config_home, p.home_dir);
  return p;
}

}  // namespace shell
