/*
 * Decides where a downloaded file may land and what it may be called. confine_dest() first rejects
 * a destination by its spelling, then resolves links and compares the real location with the real
 * roots, both before and after it creates folders. sanitize_filename() reduces any name to a
 * single path component. The folder and the name are checked apart, so a caller joins them and
 * then asks refuse_symlink_or_dir() about the result.
 */
#include "canvas/dest.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "text.hpp"

namespace app_lib::canvas {
namespace fs = std::filesystem;
namespace {

// Both limits count bytes of UTF-8, not characters; the extension's includes its dot.
constexpr std::size_t kMaxNameBytes = 150;
constexpr std::size_t kMaxExtensionBytes = 12;

constexpr std::array<std::string_view, 22> kReservedNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

shell::Result<fs::path> refused() {
  return shell::Result<fs::path>::failure(std::string(kOutsideRoots));
}

bool inside_any(const fs::path& path, const std::vector<fs::path>& roots) {
  return std::any_of(roots.begin(), roots.end(),
                     [&](const fs::path& root) { return is_under(path, root); });
}

// The error_code overload keeps a failed lookup from throwing; it reads as "not a folder".
bool is_folder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// Strips code points that match from both ends of UTF-8 text.
template <typename Pred>
std::string trim_if(const std::string& s, Pred matches) {
  // Decoded forwards once, as the trim from the end needs to know where each code point starts.
  std::vector<std::pair<char32_t, std::size_t>> points;  // code point, byte offset
  for (std::size_t i = 0; i < s.size();) {
    auto [c, n] = text::decode(s, i);
    points.emplace_back(c, i);
    i += n;
  }
  std::size_t first = 0, last = points.size();
  while (first < last && matches(points[first].first)) ++first;
  while (last > first && matches(points[last - 1].first)) --last;
  // When nothing is left, first equals last and the result is empty; an index past the last point
  // stands for the end of the text.
  std::size_t from = first < points.size() ? points[first].second : s.size();
  std::size_t to = last < points.size() ? points[last].second : s.size();
  return s.substr(from, to - from);
}

std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

// Works on the spelling alone, so links are only accounted for when both paths are canonical.
// Comparing components keeps "/notes-old" from counting as under "/notes".
bool is_under(const fs::path& path, const fs::path& root) {
  auto r = root.begin(), p = path.begin();
  for (; r != root.end(); ++r, ++p) {
    if (r->empty() && std::next(r) == root.end()) break;  // a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

shell::Result<fs::path> confine_dest(const fs::path& dest, const std::vector<fs::path>& roots) {
  if (!dest.is_absolute()) return refused();
  fs::path clean = dest.root_path();
  // ".." is refused rather than folded away, because after a link it would lead somewhere else
  // than the text suggests.
  for (const auto& part : dest.relative_path()) {
    if (part == "..") return refused();
    if (part.empty() || part == ".") continue;
    clean /= part;
  }

  std::vector<fs::path> allowed;
  for (const auto& root : roots) {
    std::error_code ec;
    // Roots are resolved too, or a root reached through a link would never match a canonical
    // destination. One that doesn't exist is dropped.
    fs::path canonical = fs::canonical(root, ec);
    if (!ec) allowed.push_back(std::move(canonical));
  }
  if (allowed.empty()) return refused();

  // Climbs to the deepest part that exists, since only that can be resolved. With only /notes
  // present, /notes/a/b leaves ancestor "/notes" and missing {b, a}.
  fs::path ancestor = clean;
  std::vector<fs::path> missing;  // innermost first
  for (;;) {
    std::error_code ec;
    if (fs::exists(fs::status(ancestor, ec))) break;
    if (!ancestor.has_relative_path()) return refused();
    missing.push_back(ancestor.filename());
    ancestor = ancestor.parent_path();
  }
  std::error_code ec;
  fs::path base = fs::canonical(ancestor, ec);
  // Checked before anything is created, so a link inside a root that points elsewhere can't cause
  // folders to be made there.
  if (ec || !is_folder(base) || !inside_any(base, allowed)) return refused();

  fs::path target = base;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) target /= *it;
  if (!missing.empty()) {
    fs::create_directories(target, ec);
    if (ec) {
      return shell::Result<fs::path>::failure("Couldn't create the download folder (" +
                                              ec.message() + ")");
    }
  }
  // Again after creating: a link swapped in meanwhile must not lead outside.
  fs::path made = fs::canonical(target, ec);
  if (ec || !is_folder(made) || !inside_any(made, allowed)) return refused();
  return made;
}

shell::Status refuse_symlink_or_dir(const fs::path& path) {
  std::error_code ec;
  // Looks at the entry itself; fs::status() would follow a link and report its target.
  fs::file_status st = fs::symlink_status(path, ec);
  if (ec || st.type() == fs::file_type::not_found) return {};
  if (fs::is_symlink(st) || fs::is_directory(st))
    return shell::Status::failure(std::string(kOutsideRoots));
  return {};
}

// Steps run in a fixed order: drop control characters and separators, collapse dots, trim,
// shorten, then handle device names and the empty name. "../../etc/passwd" becomes
// "....etcpasswd", then ".etcpasswd", then "etcpasswd".
std::string sanitize_filename(std::string_view raw, std::uint64_t file_id) {
  std::string name = text::to_utf8_lossy(raw);
  std::string kept;
  for (std::size_t i = 0; i < name.size();) {
    auto [c, n] = text::decode(name, i);
    if (!is_control(c) && c != U'/' && c != U'\\') kept.append(name, i, n);
    i += n;
  }
  std::string single;
  for (char c : kept)
    if (!(c == '.' && !single.empty() && single.back() == '.')) single += c;
  name = trim_if(single, [](char32_t c) { return c == U'.' || text::is_white_space(c); });

  if (name.size() > kMaxNameBytes) {
    std::string stem = name, extension;
    std::size_t dot = name.rfind('.');
    // A dot at the start or too far from the end isn't taken as an extension; the name is then cut
    // as a whole.
    if (dot != std::string::npos && dot != 0 && name.size() - dot <= kMaxExtensionBytes) {
      stem = name.substr(0, dot);
      extension = name.substr(dot);
    }
    // A 200-byte stem with ".pdf" is cut at 146, for 150 in all. The loop below backs up over
    // UTF-8 continuation bytes so that no character is split.
    std::size_t cut = std::min(stem.size(), kMaxNameBytes - extension.size());
    while (cut > 0 && cut < stem.size() && (static_cast<unsigned char>(stem[cut]) >> 6) == 2) --cut;
    stem.resize(cut);
    // The stem begins with a visible character, so trimming both ends only trims its end.
    name = std::string(text::trim(stem)) + extension;
  }

  // Windows reserves these names with any extension and in any case, so "con.txt" becomes
  // "_con.txt".
  std::string device = ascii_upper(name.substr(0, name.find('.')));
  if (std::find(kReservedNames.begin(), kReservedNames.end(), device) != kReservedNames.end())
    name = "_" + name;
  // Reached by names such as "..", of which nothing survives; file 7 becomes "file-7".
  if (name.empty()) name = "file-" + std::to_string(file_id);
  return name;
}

}  // namespace app_lib::canvas
