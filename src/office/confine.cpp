/*
 * Settles which folder counts as the notes folder and whether a path stays inside given roots.
 * notes_root collects the stored folder, the default and the recursive grants, and chosen_root
 * decides over them. confine_file checks a path on disk, while plain_relative judges the text
 * alone.
 */
#include "office/confine.hpp"

#include "canvas/dest.hpp"
#include "settings.hpp"
#include "shell/plugins/fs/fs.hpp"

namespace app_lib::office {
namespace fs = std::filesystem;
namespace {

shell::Result<fs::path> refused() {
  return shell::Result<fs::path>::failure(std::string(kNotInside));
}

// symlink_status looks at the link itself, so a link to a regular file fails, as does a missing
// path.
bool regular_not_followed(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() == fs::file_type::regular && !ec;
}

}  // namespace

std::optional<fs::path> chosen_root(const std::optional<std::string>& stored,
                                    const std::optional<std::string>& fallback,
                                    const std::vector<fs::path>& whole_folders) {
  if (!stored) return std::nullopt;
  auto path = shell::plugins::fs::normalise(*stored);
  if (!path) return std::nullopt;
  // The default folder counts only on an exact match; a folder below it needs a grant.
  if (fallback) {
    if (auto standard = shell::plugins::fs::normalise(*fallback); standard && *standard == *path)
      return path;
  }
  for (const auto& folder : whole_folders)
    if (canvas::is_under(*path, folder)) return path;
  return std::nullopt;
}

std::optional<fs::path> notes_root(const shell::App& app) {
  auto stored = settings::load(app).vaultPath;
  auto fallback = settings::defaults(app).vaultPath;
  std::vector<fs::path> whole;
  if (auto* files = shell::plugins::fs::find(app)) {
    for (const auto& grant : files->scope().grants()) {
      // A grant that is not recursive does not cover a whole folder, so it cannot vouch for the
      // notes folder.
      if (!grant.recursive) continue;
      if (auto p = shell::plugins::fs::normalise(grant.path)) whole.push_back(*p);
    }
  }
  return chosen_root(stored, fallback, whole);
}

shell::Result<fs::path> confine_file(const fs::path& path, const std::vector<fs::path>& roots) {
  if (!path.is_absolute()) return refused();
  for (const auto& part : path)
    if (part == "..") return refused();
  if (!path.has_filename() || !path.has_parent_path()) return refused();
  if (!regular_not_followed(path)) return refused();
  // Only the parent goes through confine_dest; the file name is joined on again unchanged.
  auto folder = canvas::confine_dest(path.parent_path(), roots);
  if (!folder) return refused();
  fs::path confined = folder.value() / path.filename();
  // The confined folder can be spelled differently from the one given, so the type is tested again
  // on the path that is returned.
  if (!regular_not_followed(confined)) return refused();
  return confined;
}

bool plain_relative(std::string_view rel) {
  if (rel.empty() || rel.find('\0') != std::string_view::npos) return false;
  fs::path p{std::string(rel)};
  if (p.is_absolute() || p.has_root_path()) return false;
  bool first = true;
  for (const auto& part : p) {
    if (part.empty()) continue;
    // "a/./b" passes, but "./a" is refused because no name precedes the dot.
    if (part == ".") {
      if (first) return false;
      continue;
    }
    if (part == "..") return false;
    first = false;
  }
  // Still true when no real name was found.
  return !first;
}

}  // namespace app_lib::office
