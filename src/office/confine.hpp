#pragma once
// The notes folder that document commands are confined to, and the rule that a path names a
// regular file inside it.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "shell/app.hpp"
#include "shell/result.hpp"

namespace app_lib::office {

inline constexpr std::string_view kNotInside = "That file is not inside your notes folder";

/// The notes folder of the settings, but only when the student chose it in the folder chooser
/// (it lies in a folder granted whole by the open panel) or it is the default folder. A page
/// can write any path into settings.json; it cannot make the student pick one.
std::optional<std::filesystem::path> notes_root(const shell::App& app);

/// The same rule over its inputs: the stored notes folder, the default one and the grants.
std::optional<std::filesystem::path> chosen_root(
    const std::optional<std::string>& stored, const std::optional<std::string>& fallback,
    const std::vector<std::filesystem::path>& whole_folders);

/// A path that names a regular file (not a link, not a folder) whose folder lies inside the
/// roots: the canonical folder joined with the file name, or `kNotInside`.
shell::Result<std::filesystem::path> confine_file(const std::filesystem::path& path,
                                                  const std::vector<std::filesystem::path>& roots);

/// A relative path of plain names only (no root, no "..", no leading "."), without NUL bytes.
bool plain_relative(std::string_view rel);

}  // namespace app_lib::office
