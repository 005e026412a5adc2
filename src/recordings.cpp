/*
 * Keeps each recording in a folder of its own, with a meta.json and numbered chunk files, and
 * lists, reads, deletes and sweeps them. The command functions at the end read their arguments,
 * and `with_root` then runs the work on the blocking pool; functions taking a root do the actual
 * work. An id's form is checked before its folder is read or removed. Removal holds the folder
 * lock and looks at the active list under it, so a live recording keeps its folder. At exit,
 * `settle_for_exit` waits for `recording_quit_done` through an atomic flag.
 */
#include "recordings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "args.hpp"
#include "speech.hpp"
#include "speech/linux/platform.hpp"

namespace app_lib::recordings {
namespace {

using ordered = nlohmann::ordered_json;

// The empty case is refused explicitly, because `all_of` answers true for an empty range.
bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A path under the root, built from parts checked by the callers, that still must not climb out.
bool confined(const fs::path& base, const fs::path& path) {
  // Any ".." is refused, even one that would stay inside, because the comparison below looks at
  // the names alone and resolves nothing.
  for (const auto& part : path)
    if (part == "..") return false;
  fs::path root = base.has_filename() ? base : base.parent_path();  // no trailing separator
  // Comparing part by part, not as strings, keeps "/data/recordings2" from counting as inside
  // "/data/recordings".
  auto r = root.begin(), p = path.begin();
  for (; r != root.end(); ++r, ++p)
    if (p == path.end() || *p != *r) return false;
  // Something must follow the root; the root itself is refused.
  return p != path.end();
}

// The parser stores whole numbers from zero up as unsigned, so -1, 1.0 and "1" all give nothing.
std::optional<std::uint64_t> unsigned_of(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_unsigned()) return std::nullopt;
  return it->get<std::uint64_t>();
}

std::optional<std::string> string_of(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::string> read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), {});
  if (in.bad()) return std::nullopt;
  return text;
}

std::mutex& active_lock() {
  static std::mutex lock;
  return lock;
}

// Touched only with `active_lock` held, as `mark_active`, `mark_inactive` and `is_active` do.
std::vector<std::string>& active() {
  static std::vector<std::string> ids;
  return ids;
}

std::optional<std::uint64_t> modified_ms(const fs::path& folder) {
  std::error_code ec;
  auto when = fs::last_write_time(folder, ec);
  if (ec) return std::nullopt;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::file_clock::to_sys(when).time_since_epoch())
                .count();
  // A time before 1970 becomes 0, since a negative count would turn into a huge unsigned one.
  return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

// Runs a store operation on the blocking pool once the root is known.
template <typename Work>
void with_root(shell::Invoke& call, Work work) {
  // A missing root is answered right here. Otherwise the job holds its own copies of the responder
  // and the root and does not refer to `call`, because it runs later on another thread.
  auto r = root(*call.app);
  if (!r) return call.responder->error(r.error());
  auto responder = call.responder;
  call.app->runtime().spawn_blocking(
      [responder, work = std::move(work), at = r.value()]() mutable { work(*responder, at); });
}

}  // namespace

// The ordered type writes keys as inserted, where the plain one would sort them. `parse_meta`
// reads these same names, so both must change together.
std::string to_json(const Meta& meta) {
  ordered chunks = ordered::array();
  for (const auto& c : meta.chunks)
    chunks.push_back(
        ordered{{"file", c.file}, {"startMs", c.start_ms}, {"durationMs", c.duration_ms}});
  return ordered{{"id", meta.id}, {"startedAt", meta.started_at}, {"chunks", std::move(chunks)}}
      .dump();
}

// Builds on the other form so that the shared fields are written in one place; "live" is appended
// last.
std::string to_json(const ChunkList& list) {
  ordered out = ordered::parse(to_json(list.meta));
  out["live"] = list.live;
  return out.dump();
}

// One missing or mistyped field refuses the whole text, chunks included. Unknown keys are ignored,
// but a repeated one is refused whatever its name.
std::optional<Meta> parse_meta(std::string_view text) {
  // The parser keeps the last of two equal keys; a file holding both is not ours, so refuse it.
  bool duplicate = false;
  // One set of names per open object, so "file" may appear in each chunk but not twice in the same
  // one.
  std::vector<std::set<std::string>> keys;
  auto watch = [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using E = nlohmann::json::parse_event_t;
    if (event == E::object_start) keys.emplace_back();
    if (event == E::object_end && !keys.empty()) keys.pop_back();
    if (event == E::key && !keys.empty() && !keys.back().insert(parsed.get<std::string>()).second)
      duplicate = true;
    return true;
  };
  // The last argument turns exceptions off: malformed text gives a discarded value, which is not
  // an object and is refused on the next line.
  nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), watch, false);
  if (duplicate || !doc.is_object()) return std::nullopt;
  Meta meta;
  auto id = string_of(doc, "id");
  auto started = unsigned_of(doc, "startedAt");
  auto chunks = doc.find("chunks");
  if (!id || !started || chunks == doc.end() || !chunks->is_array()) return std::nullopt;
  meta.id = *id;
  meta.started_at = *started;
  for (const auto& c : *chunks) {
    if (!c.is_object()) return std::nullopt;
    auto file = string_of(c, "file");
    auto start = unsigned_of(c, "startMs");
    auto duration = unsigned_of(c, "durationMs");
    if (!file || !start || !duration) return std::nullopt;
    meta.chunks.push_back({*file, *start, *duration});
  }
  return meta;
}

// Only builds the path; the folder is neither created nor looked for.
shell::Result<fs::path> root(const shell::App& app) {
  const fs::path& data = app.paths().data_dir;
  if (data.empty())
    return shell::Result<fs::path>::failure("the application data folder could not be found");
  return data / "recordings";
}

// Accepts the form rec-12345678-123456: 4 + 8 + 1 + 6 = 19 characters. The digits are not checked
// as a date. A valid id holds no separator or dot, so it names one entry directly under the root.
bool valid_id(std::string_view id) {
  if (id.size() != 19 || id.substr(0, 4) != "rec-" || id[12] != '-') return false;
  return digits(id.substr(4, 8)) && digits(id.substr(13));
}

bool valid_chunk_name(std::string_view name) {
  constexpr std::string_view head = "chunk-", tail = ".m4a";
  // Ensures that head and tail do not overlap and that at least three digits lie between them;
  // longer numbers are allowed.
  if (name.size() < head.size() + 3 + tail.size()) return false;
  if (name.substr(0, head.size()) != head || name.substr(name.size() - tail.size()) != tail)
    return false;
  return digits(name.substr(head.size(), name.size() - head.size() - tail.size()));
}

// Pads but never cuts: 7 gives chunk-007.m4a and 1000 gives chunk-1000.m4a, both of which
// `valid_chunk_name` accepts.
std::string chunk_name(std::uint64_t index) {
  std::string n = std::to_string(index);
  if (n.size() < 3) n.insert(0, 3 - n.size(), '0');
  return "chunk-" + n + ".m4a";
}

std::optional<fs::path> folder_in(const fs::path& root, std::string_view id) {
  fs::path folder = root / fs::path(std::string(id));
  // Joining an absolute path would replace the root altogether; this check refuses the result.
  if (!confined(root, folder)) return std::nullopt;
  return folder;
}

std::optional<Meta> read_meta(const fs::path& folder) {
  auto text = read_file(folder / "meta.json");
  if (!text) return std::nullopt;
  return parse_meta(*text);
}

// Writes a second file and renames it over the first, so a reader finds either the old record or
// the new one, not a half-written mix.
shell::Status write_meta(const fs::path& folder, const Meta& meta) {
  std::string text = to_json(meta);
  fs::path tmp = folder / "meta.json.tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return shell::Status::failure("meta.json.tmp could not be created");
    out << text;
    // Flushing here brings a write error to light while it can still stop the rename; in the
    // stream's destructor it would go unnoticed.
    out.flush();
    if (!out) return shell::Status::failure("meta.json.tmp could not be written");
  }
  std::error_code ec;
  fs::rename(tmp, folder / "meta.json", ec);
  if (ec) return shell::Status::failure(ec.message());
  return {};
}

shell::Result<Meta> chunks_in(const fs::path& root, std::string_view id) {
  if (!valid_id(id)) return shell::Result<Meta>::failure(kBadId);
  auto folder = folder_in(root, id);
  if (!folder) return shell::Result<Meta>::failure(kBadPath);
  // A missing or unreadable meta.json is no error here: the caller gets an empty list.
  Meta meta = read_meta(*folder).value_or(Meta{});
  // The id asked for replaces whatever the file says.
  meta.id = std::string(id);
  // Drops entries with a malformed name or without a file. Later indexes count what is left: if
  // the second of three files is gone, index 1 means the third.
  std::erase_if(meta.chunks, [&](const Chunk& c) {
    std::error_code ec;
    return !valid_chunk_name(c.file) || !fs::is_regular_file(*folder / c.file, ec);
  });
  return meta;
}

shell::Result<ChunkList> listing_in(const fs::path& root, std::string_view id) {
  auto meta = chunks_in(root, id);
  if (!meta) return shell::Result<ChunkList>::failure(meta.error());
  return ChunkList{std::move(meta.value()), is_active(id)};
}

shell::Result<std::vector<std::uint8_t>> chunk_bytes(const fs::path& root, std::string_view id,
                                                     std::uint64_t index) {
  using R = shell::Result<std::vector<std::uint8_t>>;
  auto meta = chunks_in(root, id);
  if (!meta) return R::failure(meta.error());
  if (index >= meta.value().chunks.size()) return R::failure(kNoSuchChunk);
  // The id was checked in `chunks_in` and the file name survived its filter, so both parts have a
  // known form.
  fs::path path = root / fs::path(std::string(id)) / meta.value().chunks[index].file;
  if (!confined(root, path)) return R::failure(kBadPath);
  std::error_code ec;
  // Looks at the entry itself. `chunks_in` follows links when it tests for a file, so a linked
  // chunk gets this far and is refused here.
  auto status = fs::symlink_status(path, ec);
  if (ec || !fs::is_regular_file(status)) return R::failure(kNoSuchChunk);
  // The file is opened without following a link, so one swapped in after the look is refused.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return R::failure(errno == ELOOP ? kNoSuchChunk : kUnreadable);
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[65536];
  for (;;) {
    ssize_t n = ::read(fd, block, sizeof block);
    // A signal can interrupt the read before any data arrives; that is no failure, so it is tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    // The comma operator closes the descriptor before the failure is returned.
    if (n < 0) return ::close(fd), R::failure(kUnreadable);
    if (n == 0) break;
    bytes.insert(bytes.end(), block, block + n);
  }
  ::close(fd);
  return bytes;
}

shell::Status delete_in(const fs::path& root, std::string_view id) {
  if (!valid_id(id)) return shell::Status::failure(kBadId);
  // Held from the active check to the end of the removal, so code that takes the same lock before
  // marking an id active cannot slip in between.
  std::lock_guard claim(folder_lock());
  if (is_active(id)) return shell::Status::failure(kInProgress);
  auto folder = folder_in(root, id);
  if (!folder) return shell::Status::failure(kBadPath);
  std::error_code ec;
  fs::remove_all(*folder, ec);
  // A folder that is already gone counts as deleted.
  if (ec && ec != std::errc::no_such_file_or_directory) return shell::Status::failure(kUnreadable);
  return {};
}

// No value for `keep_days` keeps everything, and 0 removes recordings of whatever age unless they
// are active. With 7, those older than 7 * 86,400,000 = 604,800,000 ms go. Returns how many
// folders were removed.
std::uint32_t sweep_in(const fs::path& root, std::optional<std::uint32_t> keep_days,
                       std::uint64_t now) {
  if (!keep_days) return 0;
  // Widened before multiplying: 50 days are 4,320,000,000 ms, more than 32 bits hold.
  std::uint64_t keep = std::uint64_t{*keep_days} * 86'400'000;
  std::error_code ec;
  fs::directory_iterator it(root, ec);
  // A root that does not exist yet ends up here: there is nothing to sweep.
  if (ec) return 0;
  std::uint32_t removed = 0;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& path = it->path();
    std::string name = path.filename().string();
    std::error_code type_ec;
    // The entry's own type: a link to a folder is not a recording of ours.
    if (!valid_id(name) || !fs::is_directory(it->symlink_status(type_ec)) || is_active(name))
      continue;
    // The start comes from meta.json, or from the folder's modification time when the record is
    // unreadable or says 0. A folder that gives neither is left alone, as its age is unknown.
    std::uint64_t start = 0;
    if (auto meta = read_meta(path); meta && meta->started_at != 0)
      start = meta->started_at;
    else if (auto mtime = modified_ms(path))
      start = *mtime;
    else
      continue;
    if (!confined(root, path)) continue;
    // A start later than `now`, as after a clock change, gives age 0; the unsigned subtraction
    // would wrap to an enormous age.
    std::uint64_t age = now > start ? now - start : 0;
    // An age of exactly `keep` is still kept. With 0 days the age is not consulted, so a recording
    // dated ahead goes too.
    if (*keep_days != 0 && age <= keep) continue;
    // Taken for each folder rather than for the whole sweep, so others can get the lock between
    // removals.
    std::lock_guard claim(folder_lock());
    if (is_active(name)) continue;  // a start claimed it since the look above
    std::error_code rm;
    fs::remove_all(path, rm);
    // A folder that could not be removed is not counted, and the sweep goes on to the next.
    if (!rm) ++removed;
  }
  return removed;
}

// Marks are not counted: marking an id twice leaves one entry, and a single `mark_inactive` ends
// it.
void mark_active(const std::string& id) {
  std::lock_guard lock(active_lock());
  auto& ids = active();
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

void mark_inactive(const std::string& id) {
  std::lock_guard lock(active_lock());
  std::erase(active(), id);
}

bool is_active(std::string_view id) {
  std::lock_guard lock(active_lock());
  const auto& ids = active();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Guards the folders on disk, not the active list. `delete_in` and `sweep_in` call `is_active`
// while holding it, so code needing both locks must take this one first or risk a deadlock.
std::mutex& folder_lock() {
  static std::mutex lock;
  return lock;
}

void recording_chunks(shell::Invoke& call) {
  auto id = args::get<std::string>(call, "id");
  if (!id) return call.responder->error(id.error());
  // The id is captured by value because the job runs after this function has returned.
  with_root(call, [id = id.value()](shell::Responder& answer, const fs::path& at) {
    auto list = listing_in(at, id);
    if (!list) return answer.error(list.error());
    answer.json(shell::json::parse(to_json(list.value())));
  });
}

void recording_chunk(shell::Invoke& call) {
  auto id = args::get<std::string>(call, "id");
  if (!id) return call.responder->error(id.error());
  auto index = args::get<std::uint64_t>(call, "index");
  if (!index) return call.responder->error(index.error());
  with_root(call,
            [id = id.value(), n = index.value()](shell::Responder& answer, const fs::path& at) {
              auto bytes = chunk_bytes(at, id, n);
              if (!bytes) return answer.error(bytes.error());
              answer.bytes(std::move(bytes.value()));
            });
}

void recording_delete(shell::Invoke& call) {
  auto id = args::get<std::string>(call, "id");
  if (!id) return call.responder->error(id.error());
  with_root(call, [id = id.value()](shell::Responder& answer, const fs::path& at) {
    auto done = delete_in(at, id);
    if (!done) return answer.error(done.error());
    answer.null();
  });
}

void recording_sweep(shell::Invoke& call) {
  // Two layers: the result reports a bad argument, while an empty optional inside a good one tells
  // the sweep to remove nothing.
  auto keep = args::get<std::optional<std::uint32_t>>(call, "keepDays");
  if (!keep) return call.responder->error(keep.error());
  with_root(call, [keep = keep.value()](shell::Responder& answer, const fs::path& at) {
    answer.json(sweep_in(at, keep, speech::linux::now_ms()));
  });
}

std::atomic<bool> QUIT_BEGUN{false};
// Cleared and polled by `settle_for_exit`, set by `recording_quit_done`.
std::atomic<bool> QUIT_FILED{false};

// Blocks the calling thread until the page reports back or the limit passes; with no live
// recording it returns at once.
void settle_for_exit(shell::App& app, SettleTiming timing) {
  if (!speech::RECORDING_LIVE.load(std::memory_order_acquire)) return;
  // Must precede the event: cleared afterwards, it could wipe out a quick answer and leave the
  // wait to run to its limit.
  QUIT_FILED.store(false, std::memory_order_release);
  app.emit_to("main", "recording://quit", nullptr);  // a failure to send still waits
  // The steady clock ignores changes to the system time, which could otherwise stretch or cut the
  // wait.
  auto sent = std::chrono::steady_clock::now();
  for (;;) {
    if (std::chrono::steady_clock::now() - sent >= timing.limit) return;
    if (QUIT_FILED.load(std::memory_order_acquire)) return;
    std::this_thread::sleep_for(timing.poll);
  }
}

// The page's answer to the quit event. The release store pairs with the acquire load in the
// waiting loop, so what was written before it is visible there.
void recording_quit_done(shell::Invoke& call) {
  QUIT_FILED.store(true, std::memory_order_release);
  call.responder->null();
}

}  // namespace app_lib::recordings
