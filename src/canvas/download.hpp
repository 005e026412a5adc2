#pragma once
// Copies one file of the student's courses into a folder: looked up through the API with the
// token, fetched from the file host without it, written beside its place and moved in.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/url.hpp"
#include "shell/app.hpp"

namespace app_lib::canvas {

/// The answer of `canvas_download`.
struct DownloadResult {
  std::string path;
  std::uint64_t bytes = 0;
  std::string content_type;

  /// {path, bytes, content_type}, in that order.
  nlohmann::ordered_json to_json() const;
};

inline constexpr std::uint64_t kMaxDownloadBytes = 200ull * 1024 * 1024;

/// The folder of the application data folder that downloads may go to; the rest of that
/// folder holds the back end's and the web layer's own files.
inline constexpr std::string_view kDownloadsFolder = "downloads";

/// Where a download may land: under one of `allowed`, in order; and never inside `data_dir`
/// outside of its downloads folder, whatever the allowed roots say.
struct DownloadRoots {
  std::vector<std::filesystem::path> allowed;
  std::optional<std::filesystem::path> data_dir;
};

/// The notes folder and the downloads folder of the application data folder (created), each
/// when it is known.
DownloadRoots download_roots(const shell::App& app);

/// Looks the file up, follows the file host's redirects and writes the file.
shell::Result<DownloadResult> download(const Address& base, const std::string& token,
                                       std::uint64_t file_id, const std::filesystem::path& dest_dir,
                                       const std::optional<std::string>& filename,
                                       const DownloadRoots& roots);

/// Success when a hop may be fetched: https, no credentials, an allowed host.
shell::Status download_url_ok(const Address& url, std::string_view site_host);

/// The site itself, a learning-platform host, or a host of the platform's file delivery.
bool allowed_download_host(std::string_view host, std::string_view site_host);

/// `canvas_download`: the file id, the destination folder and an optional file name.
void canvas_download(shell::Invoke& call);

}  // namespace app_lib::canvas
