#pragma once
// The preview cache: one key folder per file version under `ql`, the preview tool run up to
// five times into run folders, the most typical run rendered, and the newest 48 kept.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quicklook/render.hpp"
#include "shell/result.hpp"

namespace app_lib::quicklook {

inline constexpr std::string_view kTookTooLong = "Lumora took too long to preview that file";

using Digest = std::array<unsigned char, 32>;

/// SHA-256 of "v2|<path>|<modified ns>|<size>" in lowercase hexadecimal.
std::string cache_key(const std::filesystem::path& path, unsigned __int128 modified_ns,
                      std::uint64_t size);

/// The tool: writes a preview folder into the output folder for the file, or a sentence.
using Tool = std::function<shell::Status(const std::filesystem::path& out,
                                         const std::filesystem::path& file)>;

/// The limits of the stability loop; tests shorten them.
struct Limits {
  std::chrono::milliseconds fast_first_run = std::chrono::seconds(5);
  std::chrono::milliseconds no_new_run_after = std::chrono::seconds(15);
  std::uint64_t largest_repeat_output = 100'663'296;
  std::uint64_t picture_budget = 50'331'648;
  std::size_t kept = 48;
};

/// The cached record of the file, or a render of it under the one process-wide lock.
shell::Result<Preview> preview_cached(const std::filesystem::path& ql, const std::string& key,
                                      const std::filesystem::path& file, const Tool& tool,
                                      const Limits& limits = {});

/// "run" + n inside the key folder, created with its parents.
shell::Result<std::filesystem::path> run_dir(const std::filesystem::path& key_folder, int n);

/// The first folder of the run folder named "*.qlpreview" (not through a link).
std::optional<std::filesystem::path> find_preview_dir(const std::filesystem::path& run);

/// The sizes of the regular files directly inside the folder.
std::uint64_t dir_bytes(const std::filesystem::path& folder);

/// One digest per slide segment of the normalised `Preview.html`; nothing when it is unreadable.
std::optional<std::vector<Digest>> fingerprints(const std::filesystem::path& preview);

/// The index of the run closest to the others.
std::size_t most_typical(const std::vector<std::vector<Digest>>& runs);

/// Keeps the `keep` newest key folders of the cache.
void prune(const std::filesystem::path& ql, std::size_t keep);

}  // namespace app_lib::quicklook
