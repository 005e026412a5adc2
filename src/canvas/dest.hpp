#pragma once
// Where a file the back end writes for the web layer may land, and what it may be called.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace app_lib::canvas {

/// The one answer of every confinement failure.
inline constexpr std::string_view kOutsideRoots =
    "Download destination must be inside your notes folder or the app data folder";

/// The canonical form of a destination folder that lies under one of the roots, created with
/// its missing parents.
shell::Result<std::filesystem::path> confine_dest(const std::filesystem::path& dest,
                                                  const std::vector<std::filesystem::path>& roots);

/// Refuses a target that is a symbolic link or a folder; nothing there, or a file, is fine.
shell::Status refuse_symlink_or_dir(const std::filesystem::path& path);

/// A safe, never empty, file name for a name from the platform or the web layer.
std::string sanitize_filename(std::string_view name, std::uint64_t file_id);

/// True when the path is the root or lies below it, compared component by component.
bool is_under(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace app_lib::canvas
