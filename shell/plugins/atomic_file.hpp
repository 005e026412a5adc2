#pragma once
#include <filesystem>
#include <string_view>

#include "../result.hpp"

namespace shell::plugins {

/// Replaces a file whole: the text goes to a "<name>.tmp" sibling, reaches the disk, and is
/// renamed over the file, so a crash leaves either the old file or the new one. Missing folders
/// are created.
Status write_atomically(const std::filesystem::path& file, std::string_view text);

}  // namespace shell::plugins
