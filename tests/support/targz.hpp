#pragma once
// Small .tar.gz archives made in memory with libarchive.
#include <cstdint>
#include <string>
#include <vector>

namespace lumora::testing {

struct TarEntry {
  enum class Kind { File, Folder, Link };
  std::string name;
  std::string content;  // a file's bytes, or a link's target
  Kind kind = Kind::File;
  int mode = 0644;
};

std::vector<std::uint8_t> make_targz(const std::vector<TarEntry>& entries);

}  // namespace lumora::testing
