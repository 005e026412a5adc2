#pragma once
// The recordings store: one folder of AAC chunk files and a `meta.json` per recording under the
// application data folder, the list of recordings still being written, the commands that list,
// read, delete and sweep them, and the recordings' side of the quit handshake.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app.hpp"
#include "shell/result.hpp"

namespace app_lib::recordings {

namespace fs = std::filesystem;

struct Chunk {
  std::string file;
  std::uint64_t start_ms = 0;
  std::uint64_t duration_ms = 0;
  bool operator==(const Chunk&) const = default;
};

/// The content of `meta.json`: the finished chunks, in the order they were recorded.
struct Meta {
  std::string id;
  std::uint64_t started_at = 0;
  std::vector<Chunk> chunks;
  bool operator==(const Meta&) const = default;
};

/// The answer of `recording_chunks`.
struct ChunkList {
  Meta meta;
  bool live = false;
};

/// Compact JSON, keys in the order id, startedAt, chunks (file, startMs, durationMs).
std::string to_json(const Meta& meta);
std::string to_json(const ChunkList& list);
/// Strict: every key present once with its type; unknown keys are ignored.
std::optional<Meta> parse_meta(std::string_view text);

/// The folder `recordings` in the application data folder; it is not created here.
shell::Result<fs::path> root(const shell::App& app);

/// The shape of a recording id, "rec-YYYYMMDD-HHMMSS"; the digits are not read as a date.
bool valid_id(std::string_view id);
/// "chunk-" with at least three digits and ".m4a".
bool valid_chunk_name(std::string_view name);
/// The file name of chunk `index`: chunk-000.m4a, chunk-001.m4a, … chunk-1000.m4a.
std::string chunk_name(std::uint64_t index);
/// The folder of `id` under `root`, or nothing when the path would leave the root.
std::optional<fs::path> folder_in(const fs::path& root, std::string_view id);

std::optional<Meta> read_meta(const fs::path& folder);
/// Writes `meta.json.tmp` and renames it over `meta.json`; readers see the old or the new file.
shell::Status write_meta(const fs::path& folder, const Meta& meta);

/// The failure codes of the store's commands.
inline constexpr const char* kBadId = "bad_id";
inline constexpr const char* kNoSuchChunk = "no_such_chunk";
inline constexpr const char* kBadPath = "bad_path";
inline constexpr const char* kUnreadable = "unreadable";
inline constexpr const char* kInProgress = "recording_in_progress";

/// The recording's metadata with only the chunks whose files are there.
shell::Result<Meta> chunks_in(const fs::path& root, std::string_view id);
shell::Result<ChunkList> listing_in(const fs::path& root, std::string_view id);
shell::Result<std::vector<std::uint8_t>> chunk_bytes(const fs::path& root, std::string_view id,
                                                     std::uint64_t index);
shell::Status delete_in(const fs::path& root, std::string_view id);
/// Removes the recordings older than `keep_days` (all but live ones for 0, none when absent).
std::uint32_t sweep_in(const fs::path& root, std::optional<std::uint32_t> keep_days,
                       std::uint64_t now);

/// The recordings being written, from their first chunk until they finish.
void mark_active(const std::string& id);
void mark_inactive(const std::string& id);
bool is_active(std::string_view id);

/// Starting a recording claims its id and creates its folder while holding this lock; removing a
/// folder checks the id and removes it under the same lock, so a start racing a delete or a sweep
/// never writes into a folder that is then taken away. Held only for those steps.
std::mutex& folder_lock();

void recording_chunks(shell::Invoke& call);
void recording_chunk(shell::Invoke& call);
void recording_delete(shell::Invoke& call);
void recording_sweep(shell::Invoke& call);

/// An exit has been held back for the quit handshake; set once, never cleared.
extern std::atomic<bool> QUIT_BEGUN;
/// The main window has answered the quit event.
extern std::atomic<bool> QUIT_FILED;

/// How long the main window gets to file its recording, and how often we look.
struct SettleTiming {
  std::chrono::milliseconds limit{4000};
  std::chrono::milliseconds poll{50};
};

/// Tells the main window to file a live recording and waits for its answer, at most the limit.
void settle_for_exit(shell::App& app, SettleTiming timing = {});

/// The command the main window answers the quit event with.
void recording_quit_done(shell::Invoke& call);

}  // namespace app_lib::recordings
