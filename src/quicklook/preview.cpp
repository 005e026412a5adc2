/*
 * Answers a preview request by checking the path, measuring the file and handing it to
 * `preview_cached` with a tool that starts the helper program. The extension is tested before the
 * file system is asked about the file, and the cache key is made from the confined path, never
 * from the caller's text. Failures travel as sentences in a result up to `quicklook_preview`,
 * which logs them and passes them to the responder. The file work runs on a blocking thread, so
 * everything it uses is captured by value.
 */
#include "quicklook/preview.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "args.hpp"
#include "child.hpp"
#include "office/confine.hpp"
#include "shell/app.hpp"
#include "shell/log.hpp"
#include "text.hpp"

namespace app_lib::quicklook {
namespace fs = std::filesystem;
namespace {

// Entries must be lower case, because `previewable` lowers the extension before comparing. The
// count is part of the type and has to change with the list.
constexpr std::array<std::string_view, 9> kExtensions = {"ppt",   "pptx", "key",  "doc",    "docx",
                                                         "pages", "xls",  "xlsx", "numbers"};

shell::Result<fs::path> refuse(std::string_view sentence) {
  return shell::Result<fs::path>::failure(std::string(sentence));
}

// Only the text after the last dot counts: "Plan.v2.PPTX" gives "pptx" and passes, while ".key"
// and "deck." are refused.
bool previewable(const fs::path& rel) {
  const std::string name = rel.filename().string();
  const std::size_t dot = name.rfind('.');
  // A name whose only dot is its first character has no extension.
  if (dot == std::string::npos || dot == 0) return false;
  const std::string ext = name.substr(dot + 1);
  if (ext.empty() || !text::is_utf8(ext)) return false;
  const std::string lowered = text::ascii_lower(ext);
  for (auto allowed : kExtensions)
    if (lowered == allowed) return true;
  return false;
}

}  // namespace

shell::Result<fs::path> confine_rel(std::string_view rel, const std::vector<fs::path>& roots) {
  if (!office::plain_relative(rel)) return refuse(office::kNotInside);
  const fs::path relative{std::string(rel)};
  // Iterating a path yields an empty part for a trailing slash and keeps ".", so both are skipped
  // to find the name whose extension counts. For "a/deck.key/." that is "deck.key".
  fs::path last;
  for (const auto& part : relative)
    if (!part.empty() && part != ".") last = part;
  if (!previewable(last)) return refuse(kOnlyPreviews);
  // Must come before `front()`, which is undefined on an empty vector.
  if (roots.empty()) return refuse(office::kNotInside);
  return office::confine_file(roots.front() / relative, roots);
}

shell::Status run_helper(const fs::path& helper, const fs::path& out, const fs::path& file,
                         std::chrono::milliseconds limit) {
  child::Spec spec;
  spec.program = helper.string();
  // By the usual convention "--" ends the options, so a file path after it is not taken for one.
  spec.args = {"-p", "-o", text::to_utf8_lossy(out.string()), "--",
               text::to_utf8_lossy(file.string())};
  spec.reap_group = true;
  auto ran = child::run(spec, limit);
  switch (ran.kind) {
    case child::Outcome::Kind::StartFailed:
    case child::Outcome::Kind::WaitFailed:
      return shell::Status::failure(std::string(kCouldNotPreview) + " (" + ran.error + ")");
    case child::Outcome::Kind::TimedOut:
      return shell::Status::failure(std::string(kTookTooLong));
    case child::Outcome::Kind::Exited:
      // Any exit status: what the folder holds is the answer.
      return {};
  }
  return {};
}

fs::path helper_path() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (ec ? fs::path() : self.parent_path()) / std::string(kHelperName);
}

shell::Result<Preview> preview_file(std::string_view rel, const std::optional<fs::path>& notes,
                                    const fs::path& ql, const Tool& tool, const Limits& limits) {
  using R = shell::Result<Preview>;
  if (!notes) return R::failure(std::string(office::kNotInside));
  auto file = confine_rel(rel, {*notes});
  if (!file) return R::failure(file.error());
  struct stat st {};
  // The file may vanish after it was confined; the caller then gets the same sentence as for a
  // path outside the folder.
  if (::stat(file.value().c_str(), &st) != 0) return R::failure(std::string(office::kNotInside));
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > kFileLimit) return R::failure(std::string(kFileTooLarge));
  // Nanoseconds since 1970, in 128 bits so that the multiplication cannot overflow for any 64-bit
  // second count. 5 s and 7 ns give 5,000,000,007; times before 1970 count as 0.
  unsigned __int128 modified = 0;
  if (st.st_mtim.tv_sec >= 0)
    modified = static_cast<unsigned __int128>(st.st_mtim.tv_sec) * 1'000'000'000u +
               static_cast<unsigned __int128>(st.st_mtim.tv_nsec);
  const std::string key = cache_key(file.value(), modified, size);
  // An empty path means that no cache folder is known, as `quicklook_preview` passes it. Joining
  // "ql" to an empty path there would have given a folder relative to the working directory.
  if (ql.empty()) return R::failure(std::string(kCouldNotPreview) + " (no cache folder)");
  return preview_cached(ql, key, file.value(), tool, limits);
}

void quicklook_preview(shell::Invoke& call) {
  auto rel = args::get<std::string>(call, "rel");
  if (!rel) return call.responder->error(rel.error());
  auto notes = office::notes_root(*call.app);
  const fs::path cache = call.app->paths().cache_dir;
  call.app->runtime().spawn_blocking([responder = call.responder, rel = std::move(rel.value()),
                                      notes = std::move(notes), cache] {
    auto log = shell::log::target("app_lib::quicklook");
    shell::Result<Preview> done = shell::Result<Preview>::failure(std::string(kCouldNotPreview));
    try {
      const fs::path helper = helper_path();
      // The tool receives only the two paths, so `run_helper` uses its default limit of 20
      // seconds.
      Tool tool = [helper](const fs::path& out, const fs::path& file) {
        return run_helper(helper, out, file);
      };
      done = preview_file(rel, notes, cache.empty() ? fs::path() : cache / "ql", tool);
    } catch (const std::exception& e) {
      done = shell::Result<Preview>::failure(std::string(kCouldNotPreview) + " (" + e.what() + ")");
    }
    if (!done) {
      log->info("quicklook preview failed: {}", done.error());
      return responder->error(done.error());
    }
    log->info("quicklook preview: {}, {} pages", kind_display(done.value().kind),
              done.value().pages.size());
    responder->json(shell::json::parse(to_json(done.value())));
  });
}

}  // namespace app_lib::quicklook
