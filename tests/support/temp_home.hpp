#pragma once
// A temporary home with its own XDG folders, set in the environment while it lives, so that a
// test never reads or writes a student's real files.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace lumora::testing {

class TempHome {
 public:
  TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumora-test.XXXXXX").string();
    root = mkdtemp(pattern.data());
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
  }
  ~TempHome() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  /// Writes a file below the root, creating its folders.
  void write(const std::filesystem::path& relative, const std::string& bytes) const {
    auto path = root / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::filesystem::path root;
};

}  // namespace lumora::testing
