#pragma once
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "../result.hpp"

namespace shell::plugins {

/// A hidden sibling of `file` that no other writer uses: ".<name>.lumora-<pid>-<n>.tmp", with
/// the writer's process id and a count of its own. Out of the pages' file scope by its dot.
std::filesystem::path temporary_sibling(const std::filesystem::path& file);

/// The writer's process id when `name` is a temporary name made by temporary_sibling.
std::optional<pid_t> temporary_writer(std::string_view name);

/// As write_atomically, answering the system's error number, or 0 when the file was replaced.
int replace_whole(const std::filesystem::path& file, std::string_view text);

/// Replaces a file whole: the text goes to a temporary sibling, reaches the disk, and is renamed
/// over the file, so a crash leaves either the old file or the new one. Missing folders are
/// created.
Status write_atomically(const std::filesystem::path& file, std::string_view text);

struct Leftovers {
  /// Also the fixed "<file>.json.tmp" names that writers used before their names were unique.
  bool fixed_names = false;
  /// Checked between entries; the sweep ends early once it is set.
  const std::atomic<bool>* stop = nullptr;
};

/// Removes, below `folder`, the temporary files whose writer is no longer a running process of
/// this program. Links are never followed and nothing else is touched. Returns how many went.
std::size_t remove_leftovers(const std::filesystem::path& folder, Leftovers options = {});

}  // namespace shell::plugins
