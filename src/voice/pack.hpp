#pragma once
// The voice pack: its file table and folder, the completeness test, and the download that
// fetches the missing files with progress on a channel.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/invoke.hpp"
#include "shell/result.hpp"

namespace shell {
class App;
}

namespace app_lib::voice::pack {

/// Asks a running voice-pack download to stop at its next piece of data; the download clears
/// it when it starts.
extern std::atomic<bool> DOWNLOAD_CANCEL;

enum class Source { Model, Lexicon };

struct PackFile {
  /// Relative to the pack folder.
  std::string local;
  /// Relative to the source's base address.
  std::string remote;
  /// 64 lowercase hexadecimal digits.
  std::string digest;
  /// 0 when the size is not known in advance.
  std::uint64_t size = 0;
  Source source = Source::Model;
};

/// Where the pack comes from: the two pinned base addresses, the hosts a download may be sent
/// to, and the table of files in download order.
struct Sources {
  std::string model_base;
  std::string lexicon_base;
  /// The model repository's host, the domain of its file service (any host below it) and the
  /// code repository's raw-file host.
  std::string model_host;
  std::string file_domain;
  std::string raw_host;
  std::vector<PackFile> files;

  /// For tests: the PEM of their own CA and the host names (with ports) that their server on
  /// 127.0.0.1 answers for; shorter waits.
  std::string test_roots;
  std::vector<std::pair<std::string, std::uint16_t>> loopback_hosts;
  /// Refuses every address outside the loopback network.
  bool loopback_only = false;
  std::chrono::milliseconds read_timeout{std::chrono::seconds(60)};
};

/// The sources the application downloads from (`pack_sources.cpp`).
Sources released_sources();

/// The sources in force: the released ones, or those a test handed in.
std::shared_ptr<const Sources> sources();

/// Replaces the sources for the rest of the process; the application never calls it.
void use_test_sources(Sources sources);

/// The application data folder, or "Couldn't find Lumora's data folder (...)".
shell::Result<std::filesystem::path> data_folder(const shell::App& app);

/// The size progress counts for a lexicon, whose real size is not fixed in advance.
inline constexpr std::uint64_t kLexiconEstimate = 3'150'000;
/// The whole pack as progress counts it.
inline constexpr std::uint64_t kPackBytes = 340'743'432;
/// The limit while receiving a file without an expected size.
inline constexpr std::uint64_t kUnsizedLimit = 32ull * 1024 * 1024;

/// True when every file of the table is a regular file in the pack folder (links followed)
/// and each file of known size has exactly that size.
bool ready(const std::filesystem::path& data_dir);

/// The bytes progress counts as already there: each file of its expected size counts that
/// size, an existing file without one counts the lexicon estimate.
std::uint64_t bytes_present(const std::filesystem::path& pack, const std::vector<PackFile>& files);

/// The temporary sibling a file is received into ("model.onnx.part").
std::filesystem::path part_path(const std::filesystem::path& file);

/// Nothing for an address a download may go to, else the refusal sentence.
shell::Status url_ok(const std::string& address, const Sources& sources);

/// Fetches every missing file of the pack, sending progress and then "done" through `send`;
/// the failure's sentence otherwise. One download at a time in the process: a second call
/// while one runs is refused.
shell::Status download(const std::filesystem::path& data_dir,
                       const std::function<void(const shell::json&)>& send);

/// The answer of a download asked for while another one runs.
inline constexpr std::string_view kAlreadyDownloading = "Vessa's voice is already downloading.";

void voice_download(shell::Invoke& call);
void voice_download_cancel(shell::Invoke& call);

}  // namespace app_lib::voice::pack
