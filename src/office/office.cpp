/*
 * Turns an office file from the notes folder into a PDF and answers that PDF's path. The command
 * reads its arguments first, then a blocking task builds the converter list and runs to_pdf, which
 * confines source and output, reuses a PDF that is not older than its source, or tries the
 * converters in turn. A converter fills a temporary file, which is renamed to the final name only
 * after its first bytes have been checked. Modification times on disk are all that links one call
 * to the next.
 */
#include "office/office.hpp"

#include <stdlib.h>

#include <fstream>

#include "args.hpp"
#include "canvas/dest.hpp"
#include "child.hpp"
#include "office/confine.hpp"
#include "shell/app.hpp"
#include "shell/log.hpp"
#include "shell/plugins/atomic_file.hpp"
#include "text.hpp"

namespace app_lib::office {
namespace fs = std::filesystem;
namespace {

using R = shell::Result<fs::path>;

// Gives nothing when the time cannot be read, as for a missing file; to_pdf then converts instead
// of reusing.
std::optional<std::int64_t> mtime_ms(const fs::path& p) {
  std::error_code ec;
  auto t = fs::last_write_time(p, ec);
  if (ec) return std::nullopt;
  auto since = std::chrono::file_clock::to_sys(t).time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

// A private folder in the system's temporary folder, removed with everything in it.
class WorkFolder {
 public:
  WorkFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "lumora-office.XXXXXX").string();
    if (ec) pattern = "/tmp/lumora-office.XXXXXX";
    // mkdtemp fills in the six X characters inside the string's own buffer, so pattern holds the
    // real name afterwards. On failure path_ stays empty, which convert checks before using the
    // folder.
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  // Runs on every return from convert, so the copy, the profile and the output go after a failure
  // or timeout too. The error code form keeps a failed removal from throwing out of the
  // destructor.
  ~WorkFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string first_line(std::string_view text) {
  std::string decoded = text::to_utf8_lossy(text);
  std::string_view t = text::trim(decoded);
  // Without a newline find gives npos and substr keeps the whole text. An empty result makes
  // convert fall back to kNoApplication.
  return std::string(t.substr(0, t.find('\n')));
}

}  // namespace

std::optional<Family> family_of(const fs::path& file) {
  // extension() starts at the last dot: "Talk.v2.PPTX" gives ".pptx" and so a Deck, while a file
  // named just ".pptx" has no extension and gives nothing.
  std::string ext = text::ascii_lower(file.extension().string());
  if (ext == ".ppt" || ext == ".pptx" || ext == ".key") return Family::Deck;
  if (ext == ".doc" || ext == ".docx" || ext == ".pages") return Family::Document;
  if (ext == ".xls" || ext == ".xlsx" || ext == ".xlsm" || ext == ".numbers")
    return Family::Workbook;
  return std::nullopt;
}

std::string_view family_name(Family family) {
  switch (family) {
    case Family::Deck:
      return "Deck";
    case Family::Document:
      return "Document";
    case Family::Workbook:
      return "Workbook";
  }
  return "Document";
}

fs::path output_path(const fs::path& source) {
  // "a/Talk.pptx" becomes "a/_converted/Talk.pptx.pdf"; keeping the old extension stops Talk.pptx
  // and Talk.key from claiming the same PDF.
  return source.parent_path() / "_converted" / (source.filename().string() + ".pdf");
}

bool looks_like_pdf(const fs::path& file) {
  std::error_code ec;
  auto st = fs::symlink_status(file, ec);
  if (ec || st.type() != fs::file_type::regular) return false;
  std::ifstream in(file, std::ios::binary);
  char head[5] = {};
  in.read(head, 5);
  return in.gcount() == 5 && std::string_view(head, 5) == "%PDF-";
}

LibreOffice::LibreOffice(fs::path soffice, std::chrono::milliseconds limit)
    : soffice_(std::move(soffice)), limit_(limit) {}

shell::Status LibreOffice::convert(Family, const fs::path& source, const fs::path& out) {
  using S = shell::Status;
  WorkFolder work;
  if (work.path().empty()) return S::failure("no private folder for the converter");
  std::error_code ec;
  // The converter reads a copy: it never writes a lock file beside the student's document, and
  // its output name cannot clash with another file of the same stem.
  const fs::path in = work.path() / "in";
  const fs::path outdir = work.path() / "out";
  fs::create_directories(in, ec);
  fs::create_directories(outdir, ec);
  // "Talk.PPTX" is copied to in/source.pptx, so the result is expected at out/source.pdf whatever
  // the document was called.
  const fs::path copy = in / ("source" + text::ascii_lower(source.extension().string()));
  fs::copy_file(source, copy, ec);
  if (ec) return S::failure("the document could not be read (" + ec.message() + ")");

  child::Spec spec;
  spec.program = soffice_.string();
  spec.args = {"-env:UserInstallation=" + text::file_url((work.path() / "profile").string()),
               "--headless",
               "--invisible",
               "--norestore",
               "--nologo",
               "--nodefault",
               "--nolockcheck",
               "--convert-to",
               "pdf",
               "--outdir",
               outdir.string(),
               copy.string()};
  spec.capture_stderr = true;
  spec.reap_group = true;
  spec.env = {{"SAL_USE_VCLPLUGIN", "svp"}, {"HOME", work.path().string()}};
  auto ran = child::run(spec, limit_);
  switch (ran.kind) {
    case child::Outcome::Kind::StartFailed:
      return S::failure(std::string(kNoApplication) + " (" + ran.error + ")");
    case child::Outcome::Kind::WaitFailed:
      return S::failure("the converter could not be watched (" + ran.error + ")");
    case child::Outcome::Kind::TimedOut:
      return S::failure("the converter took too long and was stopped");
    case child::Outcome::Kind::Exited:
      break;
  }
  if (ran.status != 0) {
    std::string line = first_line(ran.stderr_text);
    return S::failure(line.empty() ? std::string(kNoApplication) : line);
  }
  const fs::path made = outdir / "source.pdf";
  if (!looks_like_pdf(made)) return S::failure(std::string(kWroteNoPdf));
  // copy_file without options fails when the target exists, so out has to be a free name.
  fs::copy_file(made, out, ec);
  if (ec) return S::failure("the pdf could not be written (" + ec.message() + ")");
  return {};
}

std::optional<fs::path> find_soffice() {
  return child::first_executable({"/usr/lib/libreoffice/program/soffice", "/usr/bin/soffice",
                                  "/usr/bin/libreoffice", "/opt/libreoffice/program/soffice"});
}

std::vector<std::unique_ptr<Converter>> desktop_converters() {
  std::vector<std::unique_ptr<Converter>> out;
  // Without LibreOffice the list is empty; to_pdf can still answer an up-to-date PDF, as it looks
  // for one before going through the converters.
  if (auto soffice = find_soffice()) out.push_back(std::make_unique<LibreOffice>(*soffice));
  return out;
}

R to_pdf(const fs::path& path, const std::optional<fs::path>& notes,
         const std::vector<std::unique_ptr<Converter>>& converters) {
  if (!notes) return R::failure(std::string(kNotInside));
  const std::vector<fs::path> roots = {*notes};
  if (!path.is_absolute()) return R::failure(std::string(kNotInside));
  for (const auto& part : path)
    if (part == "..") return R::failure(std::string(kNotInside));
  if (!family_of(path)) return R::failure(std::string(kOnlyConverts));
  auto source = confine_file(path, roots);
  if (!source) return R::failure(source.error());
  // Asked again of the path that confine_file gives back, since that path, not the requested one,
  // is converted and names the output.
  auto family = family_of(source.value());
  if (!family) return R::failure(std::string(kOnlyConverts));
  // The PDF's name is built from this one and passes through to_utf8_lossy in the answer, where
  // bytes that are not UTF-8 would change and the path would no longer name the file.
  if (!text::is_utf8(source.value().filename().string()))
    return R::failure(std::string(kNotInside));

  // The answer, reused or new, is always the confined place: a "_converted" folder or PDF that
  // is a link out of the notes folder is never answered.
  const fs::path wanted = output_path(source.value());
  auto folder = canvas::confine_dest(wanted.parent_path(), roots);
  if (!folder) return R::failure(folder.error());
  const fs::path final_path = folder.value() / wanted.filename();

  auto source_ms = mtime_ms(source.value());
  auto output_ms = mtime_ms(final_path);
  // Equal times count as fresh: with a PDF at 1000, a source at 1000 reuses it and a source at
  // 1001 converts again. A PDF with a wrong start is never reused, however new.
  if (source_ms && output_ms && *output_ms >= *source_ms && looks_like_pdf(final_path))
    return final_path;

  std::error_code ec;
  auto st = fs::symlink_status(final_path, ec);
  // symlink_status looks at the link itself and remove deletes the link, not its target. A
  // directory of that name stays, and the later rename onto it fails.
  if (!ec && st.type() != fs::file_type::not_found && st.type() != fs::file_type::directory)
    fs::remove(final_path, ec);

  auto log = shell::log::target("app_lib::office");
  std::string last = std::string(kNoApplication);
  for (const auto& converter : converters) {
    // Written under a temporary name and moved into place only once it is a whole PDF, so a
    // failed run never leaves a file that a later call would take for a conversion.
    const fs::path part = shell::plugins::temporary_sibling(final_path);
    auto done = converter->convert(*family, source.value(), part);
    if (done && !looks_like_pdf(part)) done = shell::Status::failure(std::string(kWroteNoPdf));
    if (done) {
      if (::rename(part.c_str(), final_path.c_str()) == 0) {
        log->info("converted a {} to pdf", family_name(*family));
        return final_path;
      }
      done = shell::Status::failure("the pdf could not be moved into place");
    }
    fs::remove(part, ec);
    // The reason goes to the log only; the caller gets kNoApplication whichever converter failed
    // and why.
    last = done.error();
  }
  log->info("no application converted a {}: {}", family_name(*family), last);
  return R::failure(std::string(kNoApplication));
}

void office_to_pdf(shell::Invoke& call) {
  auto path = args::get<std::string>(call, "path");
  if (!path) return call.responder->error(path.error());
  auto notes = notes_root(*call.app);
  // A conversion may last as long as the converter's limit, so it runs on a blocking task. The
  // task holds its own responder, path and notes folder and does not refer to call.
  call.app->runtime().spawn_blocking(
      [responder = call.responder, p = std::move(path.value()), notes = std::move(notes)] {
        try {
          auto converters = desktop_converters();
          auto done = to_pdf(fs::path(p), notes, converters);
          if (!done) return responder->error(done.error());
          responder->json(text::to_utf8_lossy(done.value().string()));
        } catch (const std::exception& e) {
          responder->error(std::string(kNoApplication) + " (" + e.what() + ")");
        }
      });
}

}  // namespace app_lib::office
