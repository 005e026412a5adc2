#pragma once
// Putting a verified update archive in place of the installed program.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "shell/result.hpp"

namespace shell::plugins::updater {

/// Unpacks the .tar.gz (the program folder's contents at its top level) into a fresh folder
/// beside `program_dir`, checks that it holds `executable`, then swaps the two folders in one
/// atomic rename and removes the old one. Until the swap nothing in `program_dir` changes; any
/// failure before it leaves no trace beside it either.
Status install_archive(const std::filesystem::path& program_dir, const std::string& executable,
                       std::span<const std::uint8_t> archive);

}  // namespace shell::plugins::updater
