/*
 * Returns a stored preview record when there is one, and otherwise runs the tool, renders its
 * output and stores the result as `preview.json` in the key folder. The tool's output can differ
 * between runs, so preview_cached() turns each run into a list of digests with fingerprints() and
 * repeats until two runs agree or a limit is reached. most_typical() then picks the run to render.
 * The run folders are deleted afterwards, and prune() drops the oldest key folders. All of
 * preview_cached() runs under one process-wide lock.
 */
#include "quicklook/cache.hpp"

#include <sodium.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "quicklook/pictures.hpp"
#include "quicklook/text.hpp"

namespace app_lib::quicklook {
namespace fs = std::filesystem;
namespace {

using R = shell::Result<Preview>;
using Clock = std::chrono::steady_clock;

// Renders one at a time across the process, cache look-ups included. A holder that threw
// leaves it unlocked, as the guard releases it on the way out.
std::mutex& rendering() {
  // The mutex is not recursive, so a tool called while it is held must not call preview_cached()
  // itself.
  static std::mutex lock;
  return lock;
}

std::string hex(const unsigned char* bytes, std::size_t n) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

Digest sha256(std::string_view bytes) {
  Digest d{};
  crypto_hash_sha256(d.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return d;
}

std::string sha256_hex(std::string_view bytes) {
  Digest d = sha256(bytes);
  return hex(d.data(), d.size());
}

// std::to_string has no overload for 128-bit integers. Digits come out lowest first and are
// reversed at the end; zero needs its own case, as the loop would give an empty string.
std::string decimal(unsigned __int128 n) {
  if (n == 0) return "0";
  std::string out;
  while (n > 0) {
    out += static_cast<char>('0' + static_cast<int>(n % 10));
    n /= 10;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

bool token_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
}

// Every attachment name in a text replaced by one letter, so renumbering changes nothing.
std::string without_names(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t at = text.find("Attachment", i);
    if (at == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, at - i));
    std::size_t end = at;
    while (end < text.size() && token_char(text[end])) ++end;
    while (end > at && text[end - 1] == '.') --end;
    // A token that is no attachment name is copied only up to the end of the word "Attachment" (10
    // characters), so the search moves forward and the rest is scanned normally.
    if (is_attachment_name(text.substr(at, end - at))) {
      out += 'A';
      i = end;
    } else {
      out += "Attachment";
      i = at + 10;
    }
  }
  return out;
}

// A PDF without the entries that differ from one export to the next.
std::string without_volatile(std::string_view pdf) {
  std::string out;
  out.reserve(pdf.size());
  std::size_t i = 0;
  // Skips from a key at `i` through its closing character, as in "/ModDate (D:2024)". When that
  // character is not within 200 bytes of the key, `i` stays put and the text is copied like any
  // other. The result is only hashed, so it need not remain a valid PDF.
  auto drop_through = [&](std::string_view key, char close) {
    if (pdf.compare(i, key.size(), key) != 0) return false;
    const std::size_t window = std::min(pdf.size(), i + key.size() + 200);
    for (std::size_t j = i + key.size(); j < window; ++j) {
      if (pdf[j] == close) {
        i = j + 1;
        return true;
      }
    }
    return false;
  };
  while (i < pdf.size()) {
    if (drop_through("/CreationDate", ')') || drop_through("/ModDate", ')') ||
        drop_through("/ID", ']'))
      continue;
    out += pdf[i++];
  }
  return out;
}

// Two runs that both lack an attachment still match, since both get "missing". Sheets and pages
// can mention other attachments by number, so those names are masked before hashing; the
// attachments they mention are not followed from here.
std::string content_digest(const DirAttachments& attachments, std::string_view name) {
  std::optional<std::string> bytes = attachments.read(name);
  if (!bytes) return "missing";
  const std::size_t dot = name.rfind('.');
  const std::string_view ext = name.substr(dot + 1);
  if (ext == "css" || ext == "html") return sha256_hex(without_names(to_text(*bytes)));
  if (ascii_lower(ext) == "pdf") return sha256_hex(without_volatile(*bytes));
  return sha256_hex(*bytes);
}

bool same_runs(const std::vector<Digest>& a, const std::vector<Digest>& b) { return a == b; }

bool any_pair_equal(const std::vector<std::vector<Digest>>& runs) {
  for (std::size_t i = 0; i < runs.size(); ++i)
    for (std::size_t j = i + 1; j < runs.size(); ++j)
      if (same_runs(runs[i], runs[j])) return true;
  return false;
}

// Errors are dropped on purpose of the signature: callers go on whether or not the path could be
// removed, and a path that does not exist is no error.
void remove_quietly(const fs::path& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
}

// Matches the shape of a cache_key() result, 32 bytes as 64 digits, so that prune() leaves other
// entries in the folder alone.
bool hex64(const std::string& name) {
  return name.size() == 64 && std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

}  // namespace

// A file that changes its time or size gets a new key, so its old record is no longer found and
// stays until prune() removes it.
std::string cache_key(const fs::path& path, unsigned __int128 modified_ns, std::uint64_t size) {
  std::string text =
      "v2|" + to_text(path.string()) + "|" + decimal(modified_ns) + "|" + std::to_string(size);
  return sha256_hex(text);
}

shell::Result<fs::path> run_dir(const fs::path& key_folder, int n) {
  const fs::path run = key_folder / ("run" + std::to_string(n));
  std::error_code ec;
  fs::create_directories(run, ec);
  if (ec)
    return shell::Result<fs::path>::failure(std::string(kCouldNotPreview) + " (" + ec.message() +
                                            ")");
  return run;
}

// Directory order is unspecified, so with several matching folders any of them may come first. A
// folder that cannot be listed gives nothing.
std::optional<fs::path> find_preview_dir(const fs::path& run) {
  std::error_code ec;
  for (fs::directory_iterator it(run, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string ext = p.extension().string();
    if (ext != ".qlpreview" || !text::is_utf8(p.filename().string())) continue;
    std::error_code st_ec;
    if (fs::symlink_status(p, st_ec).type() == fs::file_type::directory) return p;
  }
  return std::nullopt;
}

std::uint64_t dir_bytes(const fs::path& folder) {
  std::uint64_t total = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code st_ec;
    auto st = fs::symlink_status(it->path(), st_ec);
    if (st_ec || st.type() != fs::file_type::regular) continue;
    auto size = fs::file_size(it->path(), st_ec);
    if (!st_ec) total += size;
  }
  return total;
}

std::optional<std::vector<Digest>> fingerprints(const fs::path& preview) {
  const fs::path file = preview / "Preview.html";
  std::error_code ec;
  if (fs::symlink_status(file, ec).type() != fs::file_type::regular || ec) return std::nullopt;
  auto size = fs::file_size(file, ec);
  if (ec || size > kTextLimit) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The size is checked again after reading because the file may have grown since it was measured.
  if (in.bad() || bytes.size() > kTextLimit) return std::nullopt;
  const std::string text = to_text(bytes);

  DirAttachments attachments(preview);
  // Each attachment is read and hashed once per run, however often the page names it. std::less<>
  // lets the map be searched with a string_view.
  std::map<std::string, std::string, std::less<>> digests;
  std::string normal;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t at = text.find("Attachment", i);
    if (at == std::string::npos) {
      normal.append(text, i);
      break;
    }
    normal.append(text, i, at - i);
    std::size_t end = at;
    while (end < text.size() && token_char(text[end])) ++end;
    while (end > at && text[end - 1] == '.') --end;
    const std::string_view token = std::string_view(text).substr(at, end - at);
    if (is_attachment_name(token)) {
      auto it = digests.find(token);
      if (it == digests.end())
        it = digests.emplace(std::string(token), content_digest(attachments, token)).first;
      // The content's digest stands in for the name, so a picture called Attachment1.png in one
      // run and Attachment2.png in the next gives the same text.
      normal += it->second;
      i = end;
    } else {
      normal += "Attachment";
      i = at + 10;
    }
  }

  // The text before the first slide is a segment of its own. Slides at 100 and 250 in a text of
  // 400 bytes give the bounds 0, 100, 250, 400 and so three digests. A slide at 0 is not added
  // again, which would make an empty segment.
  std::vector<std::size_t> bounds = {0};
  constexpr std::string_view kSlide = "<div class=\"slide\"";
  for (std::size_t at = normal.find(kSlide); at != std::string::npos;
       at = normal.find(kSlide, at + 1))
    if (at != 0) bounds.push_back(at);
  bounds.push_back(normal.size());
  std::vector<Digest> out;
  if (normal.empty()) return out;
  for (std::size_t k = 0; k + 1 < bounds.size(); ++k)
    out.push_back(sha256(std::string_view(normal).substr(bounds[k], bounds[k + 1] - bounds[k])));
  return out;
}

// Votes twice: first on the number of segments, then on the digest at each position among runs of
// that length. Runs [A,B], [A,C] and [D,C] give the consensus [A,C] and the scores 1, 2 and 1, so
// index 1 wins. Ties go to the earlier run.
std::size_t most_typical(const std::vector<std::vector<Digest>>& runs) {
  if (runs.empty()) return 0;
  // The length most runs share; the earliest such length on a tie.
  std::size_t typical = runs[0].size();
  std::size_t best_count = 0;
  for (const auto& run : runs) {
    std::size_t count = std::count_if(runs.begin(), runs.end(),
                                      [&](const auto& r) { return r.size() == run.size(); });
    if (count > best_count) {
      best_count = count;
      typical = run.size();
    }
  }
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < runs.size(); ++i)
    if (runs[i].size() == typical) candidates.push_back(i);
  if (candidates.size() == 1) return candidates[0];

  std::vector<Digest> consensus;
  for (std::size_t pos = 0; pos < typical; ++pos) {
    const Digest* best = nullptr;
    std::size_t best_seen = 0;
    for (std::size_t c : candidates) {
      const Digest& d = runs[c][pos];
      std::size_t seen = std::count_if(candidates.begin(), candidates.end(),
                                       [&](std::size_t o) { return runs[o][pos] == d; });
      if (seen > best_seen) {
        best_seen = seen;
        best = &d;
      }
    }
    // `best` is set here: there is at least one candidate, and each digest equals itself, so
    // `seen` is at least 1.
    consensus.push_back(*best);
  }
  std::size_t winner = candidates[0];
  std::size_t best_score = 0;
  bool scored = false;
  for (std::size_t c : candidates) {
    std::size_t score = 0;
    for (std::size_t pos = 0; pos < typical; ++pos)
      if (runs[c][pos] == consensus[pos]) ++score;
    if (!scored || score > best_score) {
      best_score = score;
      winner = c;
      scored = true;
    }
  }
  return winner;
}

// Age is the entry's modification time, which a cache hit does not renew because it only reads the
// record. With 50 entries and `keep` at 48, the two oldest go. A listing that fails part-way
// removes nothing.
void prune(const fs::path& ql, std::size_t keep) {
  struct Entry {
    fs::path path;
    fs::file_time_type time;
  };
  std::vector<Entry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(ql, ec), end; !ec && it != end; it.increment(ec)) {
    if (!hex64(it->path().filename().string())) continue;
    std::error_code t_ec;
    // The entry's own time, not through a link.
    if (fs::symlink_status(it->path(), t_ec).type() == fs::file_type::symlink) {
      struct stat st {};
      if (::lstat(it->path().c_str(), &st) != 0) continue;
      entries.push_back({it->path(), fs::file_time_type::clock::from_sys(
                                         std::chrono::system_clock::from_time_t(st.st_mtime))});
      continue;
    }
    auto t = fs::last_write_time(it->path(), t_ec);
    if (t_ec) continue;
    entries.push_back({it->path(), t});
  }
  if (ec || entries.size() <= keep) return;
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.time > b.time; });
  for (std::size_t i = keep; i < entries.size(); ++i) {
    std::error_code rm;
    if (fs::symlink_status(entries[i].path, rm).type() == fs::file_type::symlink)
      fs::remove(entries[i].path, rm);
    else
      fs::remove_all(entries[i].path, rm);
  }
}

shell::Result<Preview> preview_cached(const fs::path& ql, const std::string& key,
                                      const fs::path& file, const Tool& tool,
                                      const Limits& limits) {
  // Held through the whole render, so a second caller for the same key waits and then finds the
  // finished record.
  std::lock_guard hold(rendering());
  const fs::path key_folder = ql / key;
  const fs::path record_file = key_folder / "preview.json";
  {
    std::ifstream in(record_file, std::ios::binary);
    if (in) {
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!in.bad() && text::is_utf8(text))
        if (auto hit = from_json(text)) return std::move(*hit);
    }
  }
  // A record that is absent, not UTF-8 or not accepted by from_json() is a miss. Leftovers are
  // cleared first, or find_preview_dir() could pick up output from an earlier, interrupted run.
  remove_quietly(key_folder);
  std::error_code ec;
  fs::create_directories(key_folder, ec);
  if (ec) return R::failure(std::string(kCouldNotPreview) + " (" + ec.message() + ")");

  // The lambda lets every early return pass through the clean-up that follows it.
  auto result = [&]() -> R {
    auto run1 = run_dir(key_folder, 1);
    if (!run1) return R::failure(run1.error());
    const auto t0 = Clock::now();
    if (auto ran = tool(run1.value(), file); !ran) return R::failure(ran.error());
    const auto d1 = Clock::now() - t0;
    auto first = find_preview_dir(run1.value());
    if (!first) return R::failure(std::string(kCouldNotPreview));

    fs::path chosen = *first;
    std::optional<std::vector<Digest>> prints;
    // Repeats happen only when the first run was quick, small and readable; otherwise that run is
    // rendered as it is. Fingerprinting comes last because it reads and hashes the files.
    if (d1 < limits.fast_first_run && dir_bytes(*first) <= limits.largest_repeat_output &&
        (prints = fingerprints(*first))) {
      std::vector<fs::path> folders = {*first};
      std::vector<std::vector<Digest>> runs = {std::move(*prints)};
      for (int n = 2; n <= 5; ++n) {
        // The second run is not subject to this check, and a run already started is not cut short
        // by it. At 4 seconds a run, the fourth starts at 12 seconds and ends at 16, so there is
        // no fifth.
        if (n >= 3 && Clock::now() - t0 > limits.no_new_run_after) break;
        auto run = run_dir(key_folder, n);
        // From here on a failure only ends the loop, since the first run already gives something
        // to render.
        if (!run) break;
        if (auto ran = tool(run.value(), file); !ran) break;
        auto folder = find_preview_dir(run.value());
        if (!folder) break;
        auto more = fingerprints(*folder);
        if (!more) break;
        folders.push_back(*folder);
        runs.push_back(std::move(*more));
        if (any_pair_equal(runs)) break;
      }
      // Folders and digests are added in pairs, so an index into one fits the other.
      chosen = folders[most_typical(runs)];
    }
    return render_dir(chosen, limits.picture_budget);
  }();

  for (int n = 1; n <= 5; ++n) remove_quietly(key_folder / ("run" + std::to_string(n)));
  if (!result) {
    remove_quietly(key_folder);
    return result;
  }
  // The record is written under another name and then renamed, so an interrupted write cannot
  // leave half a record under the name that look-ups read. Closing before the test brings out
  // errors from the final flush. If storing fails, the preview is still returned and a later call
  // renders it again.
  const fs::path part = key_folder / "preview.json.part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << to_json(result.value());
    out.close();
    if (out) {
      fs::rename(part, record_file, ec);
    } else {
      fs::remove(part, ec);
    }
  }
  // Pruning comes after the record is stored and still under the lock, so it cannot remove a key
  // folder that another thread of this process is filling.
  prune(ql, limits.kept);
  return result;
}

}  // namespace app_lib::quicklook
