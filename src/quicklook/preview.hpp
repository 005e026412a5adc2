#pragma once
// The `quicklook_preview` command: a deck, document or workbook of the notes folder as safe,
// self-contained preview pages, rendered by the preview helper shipped beside the program.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "quicklook/cache.hpp"
#include "shell/invoke.hpp"
#include "shell/result.hpp"

namespace app_lib::quicklook {

inline constexpr std::string_view kOnlyPreviews =
    "Lumora only previews decks, documents and workbooks";
inline constexpr std::string_view kFileTooLarge = "That file is too large to preview";

/// The largest file previewed.
inline constexpr std::uint64_t kFileLimit = 67'108'864;

/// The helper's name; it lies in the same folder as the running program.
inline constexpr std::string_view kHelperName = "lumora-qlpreview";

/// A relative path of plain names with one of the nine office extensions, confined to a
/// regular file in the first root.
shell::Result<std::filesystem::path> confine_rel(std::string_view rel,
                                                 const std::vector<std::filesystem::path>& roots);

/// Runs the helper as the tool: "-p", "-o", the output folder, "--", the file; its whole
/// process group is killed once the limit has passed.
shell::Status run_helper(const std::filesystem::path& helper, const std::filesystem::path& out,
                         const std::filesystem::path& file,
                         std::chrono::milliseconds limit = std::chrono::seconds(20));

/// The helper beside the running program.
std::filesystem::path helper_path();

/// The whole request for a confined file: size limit, cache key and the cached render.
shell::Result<Preview> preview_file(std::string_view rel,
                                    const std::optional<std::filesystem::path>& notes,
                                    const std::filesystem::path& ql, const Tool& tool,
                                    const Limits& limits = {});

/// The `quicklook_preview` command.
void quicklook_preview(shell::Invoke& call);

}  // namespace app_lib::quicklook
