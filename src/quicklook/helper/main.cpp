// lumora-qlpreview: writes a preview folder for a deck, document or workbook, the shape the
// preview renderer reads. Called as: lumora-qlpreview -p -o <output folder> -- <file>
//
// Documents come from LibreOffice's Writer HTML export, workbooks from its Calc HTML export
// split into one page per sheet, decks from a PDF export drawn slide by slide with pdftoppm.
// An iWork package that carries its own PDF preview is shown as that PDF. On any failure the
// output folder is left without a preview folder, which is the caller's sign of failure.
#include <archive.h>
#include <archive_entry.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "child.hpp"
#include "text.hpp"

namespace {
namespace fs = std::filesystem;
using app_lib::text::ascii_lower;
using Clock = std::chrono::steady_clock;

// The caller stops a preview after 20 seconds; the helper's own limit lies inside that.
constexpr auto kBudget = std::chrono::seconds(18);
// Set during static initialisation, before main() runs, so the budget covers the whole process. A
// steady clock keeps a change of the system time from stretching or cutting it.
const Clock::time_point kStarted = Clock::now();

enum class Kind { Document, Deck, Workbook };

// Expects the extension in lower case and without its dot, as run() prepares it; anything else,
// the empty string included, gives nullopt and ends in exit code 2.
std::optional<Kind> kind_of(const std::string& ext) {
  if (ext == "doc" || ext == "docx" || ext == "pages") return Kind::Document;
  if (ext == "ppt" || ext == "pptx" || ext == "key") return Kind::Deck;
  if (ext == "xls" || ext == "xlsx" || ext == "numbers") return Kind::Workbook;
  return std::nullopt;
}

std::optional<std::string> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool write_file(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Successive tools share one budget: if a conversion has used 5 s, the next tool gets 13000 ms.
// Past 18 s the result is held at 0 instead of going negative.
std::chrono::milliseconds left() {
  auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - kStarted);
  return std::max(std::chrono::milliseconds(0), std::chrono::milliseconds(kBudget) - spent);
}

// Runs a tool in the helper's own process group; past the helper's time the whole group,
// the helper included, is ended, and the caller finds no preview.
bool run_tool(const std::string& program, std::vector<std::string> args, const fs::path& home) {
  app_lib::child::Spec spec;
  spec.program = program;
  spec.args = std::move(args);
  // The child has to stay in this process group, or the group kill below would miss it.
  spec.own_group = false;
  spec.env = {{"SAL_USE_VCLPLUGIN", "svp"}, {"HOME", home.string()}};
  auto ran = app_lib::child::run(spec, left());
  // Signal target 0 means every process in the group, so the helper must be started in a group
  // separate from its caller's. SIGKILL cannot be caught: nothing after this runs, finish()
  // included, and the preview folder has not been moved out yet.
  if (ran.kind == app_lib::child::Outcome::Kind::TimedOut) ::kill(0, SIGKILL);
  return ran.ok();
}

class Helper {
 public:
  Helper(fs::path out, fs::path file) : out_(std::move(out)), file_(std::move(file)) {}

  // The result is the process exit code, with 2 for an unsupported extension. The iWork types try
  // their embedded PDF first and fall through to a normal conversion when that fails.
  int run() {
    const std::string ext =
        ascii_lower(file_.extension().string().substr(file_.extension().empty() ? 0 : 1));
    auto kind = kind_of(ext);
    if (!kind) return 2;
    std::error_code ec;
    // Everything is made in a private folder inside the output folder and the preview folder
    // moved out of it at the end, so no half-written preview folder is ever seen.
    std::string pattern = (out_ / ".work.XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the pattern must be a writable string and
    // holds the real folder name afterwards. Being inside the output folder lets finish() publish
    // with a rename, which cannot cross file systems.
    if (!::mkdtemp(pattern.data())) return 1;
    work_ = pattern;
    // The full file name is kept, so "notes.docx" becomes "notes.docx.qlpreview".
    preview_ = work_ / (file_.filename().string() + ".qlpreview");
    fs::create_directories(preview_, ec);
    if (ec) return finish(false);

    bool ok = false;
    if (ext == "key" || ext == "pages" || ext == "numbers") ok = embedded_pdf();
    if (!ok && copy_source(ext)) {
      if (*kind == Kind::Deck)
        ok = deck();
      else if (*kind == Kind::Workbook)
        ok = workbook();
      else
        ok = document();
    }
    return finish(ok);
  }

 private:
  int finish(bool ok) {
    std::error_code ec;
    // The move must come before remove_all, because the preview folder lies inside the work
    // folder. When ok is false, a partly built preview is deleted along with the rest.
    if (ok) fs::rename(preview_, out_ / preview_.filename(), ec);
    fs::remove_all(work_, ec);
    return ok && !ec ? 0 : 1;
  }

  // The converter works on a copy, so it never writes a lock file beside the student's file.
  bool copy_source(const std::string& ext) {
    std::error_code ec;
    fs::create_directories(work_ / "in", ec);
    // The fixed base name makes the converter's output predictable: convert() looks for
    // "source.html" or "source.pdf" whatever the original file is called.
    source_ = work_ / "in" / ("source." + ext);
    fs::copy_file(file_, source_, ec);
    return !ec;
  }

  std::optional<std::string> soffice() {
    auto found = app_lib::child::first_executable({"/usr/lib/libreoffice/program/soffice",
                                                   "/usr/bin/soffice", "/usr/bin/libreoffice",
                                                   "/opt/libreoffice/program/soffice"});
    if (!found) return std::nullopt;
    return found->string();
  }

  // Converts the copy with a private profile into a private folder; the converted file.
  std::optional<fs::path> convert(const std::string& to, const std::string& ext) {
    auto program = soffice();
    if (!program) return std::nullopt;
    const fs::path outdir = work_ / "converted";
    std::error_code ec;
    fs::create_directories(outdir, ec);
    // LibreOffice locks its user profile, and a second start on the same profile hands its work to
    // the running instance. A profile inside the work folder keeps this conversion in a process of
    // its own.
    if (!run_tool(
            *program,
            {"-env:UserInstallation=" + app_lib::text::file_url((work_ / "profile").string()),
             "--headless", "--invisible", "--norestore", "--nologo", "--nodefault", "--nolockcheck",
             "--convert-to", to, "--outdir", outdir.string(), source_.string()},
            work_))
      return std::nullopt;
    const fs::path made = outdir / ("source." + ext);
    // A successful exit is not enough; the expected output must exist. symlink_status does not
    // follow links, so a link under that name is refused as well.
    if (fs::symlink_status(made, ec).type() != fs::file_type::regular) return std::nullopt;
    return made;
  }

  // One counter serves pictures, sheet pages, slides and PDFs, so names never collide. A workbook
  // with two adopted pictures has its first sheet in Attachment3.html.
  std::string next_attachment(std::string ext) {
    return "Attachment" + std::to_string(++attachments_) + "." + ext;
  }

  // The pictures an export refers to become attachments, and the references follow them.
  std::string adopt_pictures(const std::string& html, const fs::path& folder) {
    std::string out;
    std::size_t i = 0;
    // Searching is done in the lower-cased copy and cutting in the original, so both must keep the
    // same offsets.
    const std::string lowered = ascii_lower(html);
    while (i < html.size()) {
      std::size_t at = std::string::npos;
      std::size_t skip = 0;
      for (std::string_view attr : {"src=\"", "background=\""}) {
        std::size_t found = lowered.find(attr, i);
        // npos is the largest value, so an attribute that is not found never wins and the nearer
        // of the two matches is taken.
        if (found < at) {
          at = found;
          skip = attr.size();
        }
      }
      if (at == std::string::npos) {
        out.append(html, i);
        break;
      }
      const std::size_t start = at + skip;
      const std::size_t end = html.find('"', start);
      // With no closing quote the rest is copied unchanged.
      if (end == std::string::npos) {
        out.append(html, i);
        break;
      }
      out.append(html, i, start - i);
      std::string name = html.substr(start, end - start);
      out += adopt(name, folder);
      // Resumes on the closing quote, which is copied with the next piece. For <img src="a.png">
      // the text up to and including the opening quote is copied, then the new name, then the rest
      // from the second quote.
      i = end;
    }
    return out;
  }

  // Returns what the reference should say: the attachment's name, or the original name whenever
  // the picture is not taken over.
  std::string adopt(const std::string& name, const fs::path& folder) {
    // Only a plain file name in the export folder qualifies. Web addresses and paths contain a
    // slash and stay as they are, as do names starting with a dot, such as "..".
    if (name.empty() || name.find('/') != std::string::npos || name.starts_with('.')) return name;
    // A picture used several times is copied once, and later references reuse its attachment.
    if (auto it = adopted_.find(name); it != adopted_.end()) return it->second;
    const fs::path file = folder / name;
    std::error_code ec;
    if (fs::symlink_status(file, ec).type() != fs::file_type::regular) return name;
    std::string ext =
        ascii_lower(file.extension().string().substr(file.extension().empty() ? 0 : 1));
    // The extension goes into the new file name and unescaped into the HTML, so it is limited to
    // one to eight lower-case letters or digits.
    if (ext.empty() || ext.size() > 8 || !std::all_of(ext.begin(), ext.end(), [](char c) {
          return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        }))
      return name;
    std::string attachment = next_attachment(ext);
    fs::copy_file(file, preview_ / attachment, ec);
    if (ec) return name;
    adopted_.emplace(name, attachment);
    return attachment;
  }

  bool write_preview(const std::string& html) {
    return write_file(preview_ / "Preview.html", html);
  }

  bool document() {
    auto html = convert("html", "html");
    if (!html) return false;
    auto text = read_file(*html);
    if (!text) return false;
    return write_preview(adopt_pictures(*text, html->parent_path()));
  }

  bool workbook() {
    auto html = convert("html", "html");
    if (!html) return false;
    auto read = read_file(*html);
    if (!read) return false;
    // Pictures are replaced before the page is split, and the lower-cased copy is made from the
    // result, so the offsets found below fit this text.
    const std::string text = adopt_pictures(*read, html->parent_path());
    const std::string lowered = ascii_lower(text);

    std::string styles;
    // Takes the first style block with its tags; 8 is the length of "</style>". Each sheet page
    // gets a copy, since it is a document of its own.
    if (std::size_t open = lowered.find("<style"); open != std::string::npos) {
      std::size_t close = lowered.find("</style>", open);
      if (close != std::string::npos) styles = text.substr(open, close + 8 - open);
    }
    // Without a closing body tag find gives npos, and min turns that into the end of the text.
    const std::size_t body_end = std::min(lowered.find("</body>"), text.size());
    constexpr std::string_view kAnchor = "<a name=\"table";
    std::vector<std::size_t> anchors;
    for (std::size_t at = lowered.find(kAnchor); at != std::string::npos && at < body_end;
         at = lowered.find(kAnchor, at + 1))
      anchors.push_back(at);
    if (anchors.empty()) return false;

    std::string index = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>";
    for (std::size_t k = 0; k < anchors.size(); ++k) {
      const std::size_t from = anchors[k];
      // A sheet runs to the next anchor, and the last one to the end of the body.
      const std::size_t to = k + 1 < anchors.size() ? anchors[k + 1] : body_end;
      const std::size_t anchor_end = lowered.find("</a>", from);
      // The sheet's heading sits inside the anchor, so the content starts after "</a>", 4
      // characters long. If the anchor is not closed within this section, only its opening tag is
      // skipped.
      const std::size_t content = anchor_end != std::string::npos && anchor_end < to
                                      ? anchor_end + 4
                                      : lowered.find('>', from) + 1;
      std::string label = "Sheet " + std::to_string(k + 1);
      // The sheet name is taken from the emphasised part of the heading: <em>Costs</em> gives
      // "Costs". Without one before the content, the label stays "Sheet 1", "Sheet 2" and so on.
      if (std::size_t em = lowered.find("<em>", from); em != std::string::npos && em < content) {
        std::size_t em_end = lowered.find("</em>", em);
        if (em_end != std::string::npos && em_end < content)
          label = text.substr(em + 4, em_end - em - 4);  // already escaped by the export
      }
      std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + styles +
                         "</head><body>" + text.substr(content, to - content) + "</body></html>";
      const std::string name = next_attachment("html");
      if (!write_file(preview_ / name, page)) return false;
      index += "<div class=\"TabHeader\">" + label + "</div><a href=\"" + name + "\"></a>";
    }
    index += "</body></html>";
    return write_preview(index);
  }

  bool deck() {
    auto pdf = convert("pdf", "pdf");
    if (!pdf) return false;
    const fs::path pages = work_ / "pages";
    std::error_code ec;
    fs::create_directories(pages, ec);
    // At 96 dots per inch a slide 10 inches wide is drawn 960 pixels wide.
    const bool drawn =
        run_tool("/usr/bin/pdftoppm",
                 {"-png", "-r", "96", pdf->string(), (pages / "slide").string()}, work_);
    std::vector<fs::path> slides;
    // Testing drawn here leaves the list empty after a failed run, so a partial set of slides is
    // not shown and the whole PDF is used instead.
    for (fs::directory_iterator it(pages, ec), end; drawn && !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".png") slides.push_back(it->path());
    // pdftoppm pads the numbers to one width, so the names sort in page order.
    std::sort(slides.begin(), slides.end());
    if (slides.empty()) return lone_pdf(*pdf);

    // The first slide's size is applied to all of them, and a slide of another shape is stretched
    // to fit. If the size cannot be read, the style is left out.
    auto size = png_size(slides.front());
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">";
    if (size) {
      html += "<meta name=\"viewport\" content=\"width=" + std::to_string(size->first) + "\">";
      html += "<style>div.slide{width:" + std::to_string(size->first) +
              "px;height:" + std::to_string(size->second) +
              "px;overflow:hidden}div.slide img{display:block;width:100%;height:100%}</style>";
    }
    html += "</head><body>";
    for (std::size_t k = 0; k < slides.size(); ++k) {
      const std::string name = next_attachment("png");
      fs::rename(slides[k], preview_ / name, ec);
      if (ec) return false;
      html += "<div class=\"slide\"><img src=\"" + name + "\" alt=\"Slide " +
              std::to_string(k + 1) + "\"></div>";
    }
    html += "</body></html>";
    return write_preview(html);
  }

  bool lone_pdf(const fs::path& pdf) {
    const std::string name = next_attachment("pdf");
    std::error_code ec;
    fs::copy_file(pdf, preview_ / name, ec);
    if (ec) return false;
    return write_preview(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><img src=\"" + name +
        "\"></body></html>");
  }

  // A PNG file starts with an 8-byte signature, then the header chunk's length and type, 4 bytes
  // each, so width is at offset 16 and height at 20, both big-endian. The bytes 00 00 05 00 give
  // 1280.
  static std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size(const fs::path& png) {
    std::ifstream in(png, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (in.gcount() != 24 || head[1] != 'P' || head[2] != 'N' || head[3] != 'G')
      return std::nullopt;
    auto be = [&](int at) {
      return (std::uint32_t(head[at]) << 24) | (std::uint32_t(head[at + 1]) << 16) |
             (std::uint32_t(head[at + 2]) << 8) | std::uint32_t(head[at + 3]);
    };
    return std::pair{be(16), be(20)};
  }

  // Older iWork packages carry the application's own rendering as QuickLook/Preview.pdf.
  bool embedded_pdf() {
    // Reads the original file directly, since this runs before copy_source().
    archive* zip = archive_read_new();
    archive_read_support_format_zip(zip);
    std::string pdf;
    bool found = false;
    if (archive_read_open_filename(zip, file_.c_str(), 65536) == ARCHIVE_OK) {
      archive_entry* entry = nullptr;
      while (archive_read_next_header(zip, &entry) == ARCHIVE_OK) {
        const char* path = archive_entry_pathname(entry);
        if (!path || std::string_view(path) != "QuickLook/Preview.pdf") continue;
        char buffer[65536];
        la_ssize_t n = 0;
        while ((n = archive_read_data(zip, buffer, sizeof buffer)) > 0) {
          pdf.append(buffer, static_cast<std::size_t>(n));
          // Stops above 48 MiB. As n is still positive then, the check below rejects the PDF and
          // normal conversion takes over.
          if (pdf.size() > 50'331'648) break;
        }
        // Zero marks the end of the entry and a negative value a read error, so only a completely
        // read entry with a PDF header counts.
        found = n == 0 && pdf.starts_with("%PDF-");
        break;
      }
    }
    archive_read_free(zip);
    if (!found) return false;
    const fs::path extracted = work_ / "embedded.pdf";
    return write_file(extracted, pdf) && lone_pdf(extracted);
  }

  // run() sets work_ and preview_, and copy_source() sets source_, which convert() needs.
  fs::path out_, file_, work_, preview_, source_;
  int attachments_ = 0;
  // Maps a picture's name in the export to its attachment name; filled only after a successful
  // copy.
  std::map<std::string, std::string> adopted_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 5 || args[0] != "-p" || args[1] != "-o" || args[3] != "--") {
    std::fprintf(stderr, "usage: lumora-qlpreview -p -o <output folder> -- <file>\n");
    return 2;
  }
  std::error_code ec;
  // Absolute paths keep their meaning for the tools whatever folder they run in, and cannot be
  // mistaken for options.
  fs::path out = fs::absolute(args[2], ec);
  fs::path file = fs::absolute(args[4], ec);
  if (ec || !fs::is_directory(out, ec) || !fs::is_regular_file(file, ec)) return 2;
  return Helper(out, file).run();
}
