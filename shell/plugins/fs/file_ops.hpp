#pragma once
// The file operations of the plugin, each checking its paths against the scope first.
#include <optional>
#include <string>

#include "../../app.hpp"
#include "fs.hpp"

namespace shell::plugins::fs {

/// The forbidden-path error.
std::string forbidden(const stdfs::path& path);

/// A path argument made absolute (against the `baseDir` folder of `opts` when it is relative)
/// and normalised.
Result<stdfs::path> place(const App& app, const Invoke& call, const json& args, const char* key,
                          const json& opts, const char* base_key = "baseDir");

/// Runs one file operation other than `watch`; what a read brings back is left in `bytes`.
Result<json> file_operation(FsPlugin& fs, App& app, Invoke& call, const std::string& operation,
                            std::optional<Bytes>& bytes);

}  // namespace shell::plugins::fs
