#include "paths.hpp"

#include <cstdlib>
#include <fstream>

namespace shell {
namespace {

std::filesystem::path env_dir(const char* name, const std::filesystem::path& fallback) {
  const char* v = std::getenv(name);
  // The XDG rules ignore relative values.
  if (v && *v && std::filesystem::path(v).is_absolute()) return v;
  return fallback;
}

std::filesystem::path home() {
  const char* h = std::getenv("HOME");
  return h && *h ? std::filesystem::path(h) : std::filesystem::path("/");
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs, else ~/Documents.
std::filesystem::path documents(const std::filesystem::path& config_home) {
  if (const char* v = std::getenv("XDG_DOCUMENTS_DIR"); v && *v) return v;
  std::ifstream in(config_home / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) return home() / value.substr(value.size() > 5 ? 6 : 5);
    if (!value.empty() && value.front() == '/') return value;
  }
  return home() / "Documents";
}

}  // namespace

Paths Paths::for_identifier(const std::string& identifier) {
  Paths p;
  p.home_dir = home();
  auto data_home = env_dir("XDG_DATA_HOME", p.home_dir / ".local/share");
  auto config_home = env_dir("XDG_CONFIG_HOME", p.home_dir / ".config");
  auto cache_home = env_dir("XDG_CACHE_HOME", p.home_dir / ".cache");
  p.data_dir = data_home / identifier;
  p.config_dir = config_home / identifier;
  p.cache_dir = cache_home / identifier;
  p.document_dir = documents(config_home);
  return p;
}

}  // namespace shell
