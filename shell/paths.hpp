#pragma once
#include <filesystem>
#include <string>

namespace shell {

/// The application's own folders: the XDG base folders joined with the bundle identifier. A
/// folder that cannot be placed (no HOME and no XDG variable naming it, or no Documents folder)
/// is empty.
struct Paths {
  std::filesystem::path data_dir;
  std::filesystem::path config_dir;
  std::filesystem::path cache_dir;
  std::filesystem::path home_dir;
  std::filesystem::path document_dir;

  static Paths for_identifier(const std::string& identifier);
};

}  // namespace shell
