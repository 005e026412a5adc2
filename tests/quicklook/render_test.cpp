// Building preview records from preview folders, and the cache around the tool's runs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "invariants.hpp"
#include "quicklook/cache.hpp"
#include "quicklook/render.hpp"

namespace ql = app_lib::quicklook;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A temporary directory that lives as long as the object. The destructor deletes the whole tree,
// so a path taken from root must not be used after the Folder leaves scope.
class Folder {
 public:
  Folder() {
    // mkdtemp overwrites the six X characters in place, so it needs the writable buffer of a
    // non-const string.
    std::string pattern = (fs::temp_directory_path() / "lumora-ql.XXXXXX").string();
    root = ::mkdtemp(pattern.data());
  }
  ~Folder() {
    // With an error_code, remove_all reports a failed removal there instead of throwing, and an
    // exception leaving a destructor would end the test program.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void write(const fs::path& rel, const std::string& bytes) const {
    // The stream creates no folders, so the parents come first; that lets a test write "d/sub/b"
    // in one call.
    fs::create_directories((root / rel).parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the code under test reads it. An existing file is truncated, which is how tests replace
    // Preview.html.
    std::ofstream(root / rel, std::ios::binary) << bytes;
  }
  fs::path root;
};

// Renders with a budget of 1,048,576 bytes unless told otherwise. A failure is recorded with its
// error text, and an empty Preview is returned so that the caller never reads the value of a
// failed result.
ql::Preview render(const Folder& f, std::uint64_t budget = 1 << 20) {
  auto r = ql::render_dir(f.root, budget);
  EXPECT_TRUE(r) << (r ? "" : r.error());
  return r ? r.value() : ql::Preview{};
}

// Gives "" when the render succeeds, so comparing the result with an error constant also fails if
// no error came.
std::string error_of(const Folder& f, std::uint64_t budget = 1 << 20) {
  auto r = ql::render_dir(f.root, budget);
  return r ? "" : r.error();
}

// Every page of a record passes the invariant checker: three style elements, nothing live.
void expect_inert(const ql::Preview& p) {
  // Each breach is a separate non-fatal failure, so one run lists them all.
  for (const auto& page : p.pages)
    for (const auto& breach : quicklook_test::breaches(page, 3)) ADD_FAILURE() << breach;
}

TEST(Render, ClassAndSlideSize) {
  using A = app_lib::quicklook::Attr;
  // The double space must not hide the first name, and the comparison is case-sensitive. In the
  // third check the match sits in a second class attribute, so looking at the first one alone is
  // not enough.
  EXPECT_TRUE(ql::class_has(std::vector<A>{{"class", "slide  first"}}, "slide"));
  EXPECT_FALSE(ql::class_has(std::vector<A>{{"class", "Slide"}}, "slide"));
  EXPECT_TRUE(ql::class_has(std::vector<A>{{"class", "a"}, {"class", "slide"}}, "slide"));
  struct Row {
    const char* block;
    const char* name;
    std::optional<std::uint32_t> want;
  };
  // A size is wanted in whole pixels: 959.5 rounds up to 960, and the declaration in pt does not
  // keep the later 800px from being found. Zero, 20000 and a name without a value all give no
  // size.
  const Row rows[] = {
      {"width:960px;height:540px", "width", 960}, {"width:960px;height:540px", "height", 540},
      {"width:10pt;width:800px", "width", 800},   {"width: 959.5 px ", "width", 960},
      {"width:0", "width", std::nullopt},         {"width:20000px", "width", std::nullopt},
      {"nothing;width", "width", std::nullopt}};
  for (const Row& r : rows) EXPECT_EQ(ql::slide_size(r.block, r.name), r.want) << r.block;
}

TEST(Render, Shapes) {
  {  // a document with a style sheet, a picture and a viewport
    Folder f;
    // The \x01 byte between "Hi" and " there" must vanish from the page, and the unquoted class
    // value must come back quoted.
    f.write("Preview.html",
            "<html><head><meta name=viewport content=\"width=800\"><style>p{color:red}</style>"
            "</head><body class=b><p>Hi\x01 there</p><img src=\"Attachment1.png\"></body></html>");
    f.write("Attachment1.png", "\x89PNG....");
    auto p = render(f);
    EXPECT_EQ(p.kind, ql::PreviewKind::Document);
    ASSERT_EQ(p.pages.size(), 1u);
    // There is no slide here, so the width comes from the viewport tag and the height stays
    // unknown.
    EXPECT_EQ(p.width, 800u);
    EXPECT_EQ(p.height, std::nullopt);
    EXPECT_EQ(p.pictures.size(), 1u);
    EXPECT_NE(p.pages[0].find("<body class=\"b\"><p>Hi there</p>"), std::string::npos);
    // The fixed text-size rule has to stand before the document's own styles.
    EXPECT_TRUE(p.pages[0].starts_with(
        "<!DOCTYPE html><html><head><style>html{-webkit-text-size-adjust:none}</style><style>"));
    expect_inert(p);
  }
  {  // slides with nested divisions, text between them belongs to no page
    Folder f;
    // Both slides contain further divisions, so the end of a page can't be taken from the first
    // closing tag; open divisions have to be counted.
    f.write("Preview.html",
            "<style>div.slide{width:960px;height:540px}</style><body><div class=\"slide\"><div>"
            "one</div></div>between<div class=slide><div><div>two</div></div></div></body>");
    auto p = render(f);
    EXPECT_EQ(p.kind, ql::PreviewKind::Slides);
    ASSERT_EQ(p.pages.size(), 2u);
    EXPECT_EQ(p.width, 960u);
    EXPECT_EQ(p.height, 540u);
    EXPECT_EQ(p.pages[0].find("between"), std::string::npos);
    // Three closing tags are expected after "two": two for the inner divisions and one for the
    // slide itself.
    EXPECT_NE(p.pages[1].find("two</div></div></div></body>"), std::string::npos);
    expect_inert(p);
  }
  {  // a width-only rule falls back to the viewport width and no height
    Folder f;
    // The slide rule gives 960 but no height. Half a size is not used, so the result is the
    // viewport's 700 and not 960.
    f.write("Preview.html",
            "<meta name=viewport content=\"width=700\"><style>div.slide{width:960px}</style>"
            "<div class=slide>x</div>");
    auto p = render(f);
    EXPECT_EQ(p.width, 700u);
    EXPECT_EQ(p.height, std::nullopt);
  }
  {  // a lone PDF with white space around it
    Folder f;
    // The line breaks around the image do not count as content, and the spaces inside src are
    // trimmed before the attachment is looked up.
    f.write("Preview.html", "<body>\n  <img src=\" Attachment3.pdf \">\n</body>");
    f.write("Attachment3.pdf", "%PDF-1.4 x");
    auto p = render(f);
    EXPECT_EQ(p.kind, ql::PreviewKind::Pdf);
    EXPECT_TRUE(p.pages.empty());
    // The base64 form of the ten bytes of the file; one byte is left after three groups of three,
    // hence the two padding signs.
    EXPECT_EQ(p.pdf, "JVBERi0xLjQgeA==");
    // the same PDF larger than the budget
    EXPECT_EQ(error_of(f, 8), ql::kCouldNotPreview);
  }
  {  // two PDFs, or one beside a slide, are no lone PDF
    Folder f;
    f.write("Preview.html", "<img src=Attachment1.pdf><img src=Attachment2.pdf>");
    f.write("Attachment1.pdf", "%PDF-");
    f.write("Attachment2.pdf", "%PDF-");
    EXPECT_EQ(render(f).kind, ql::PreviewKind::Document);
    // Only Preview.html is replaced, so the PDF is still on disk and the slide alone changes the
    // kind.
    f.write("Preview.html", "<img src=Attachment1.pdf><div class=slide>s</div>");
    EXPECT_EQ(render(f).kind, ql::PreviewKind::Slides);
  }
  {  // sheets: labels from the tab headers, a missing sub-page drops its page and label
    Folder f;
    // Labels and links pair up in order. Attachment2.html is never written, so "Gone" must leave
    // together with its page; otherwise "Plan" would be the third label beside the second page.
    f.write("Preview.html",
            "<div class=TabHeader>Marks &amp; more</div><a href=\"Attachment1.html\"></a>"
            "<div class=TabHeader>Gone</div><a href=\"Attachment2.html\"></a>"
            "<div class=TabHeader>Plan</div><a href=\"Attachment3.html\"></a>");
    f.write("Attachment1.html", "<style>td{width:10}</style><body><table><tr><td>80</td></table>");
    f.write("Attachment3.html", "<body bgcolor=white><p>Read</p>");
    auto p = render(f);
    EXPECT_EQ(p.kind, ql::PreviewKind::Sheet);
    EXPECT_EQ(p.labels, (std::vector<std::string>{"Marks & more", "Plan"}));
    ASSERT_EQ(p.pages.size(), 2u);
    // The style sheet said width:10 without a unit, and the rewrite adds px.
    EXPECT_NE(p.pages[0].find("td{width:10px}"), std::string::npos);
    expect_inert(p);
    // Once the last sub-pages are gone there is no page left, and that is an error rather than an
    // empty sheet.
    fs::remove(f.root / "Attachment1.html");
    fs::remove(f.root / "Attachment3.html");
    EXPECT_EQ(error_of(f), ql::kCouldNotPreview);
  }
  {  // nothing to show, a missing page, and a record too large
    Folder f;
    // The folder exists but holds no Preview.html yet.
    EXPECT_EQ(error_of(f), ql::kCouldNotPreview);
    // A body of nothing but white space is treated like a missing page.
    f.write("Preview.html", "<body>  \n </body>");
    EXPECT_EQ(error_of(f), ql::kCouldNotPreview);
    ql::Preview big;
    // The two halves together fill the limit and must still pass. The one byte added next goes
    // into pictures, so the total has to span both lists to notice it.
    big.pages = {std::string(ql::kRecordLimit / 2, 'a'), std::string(ql::kRecordLimit / 2, 'b')};
    EXPECT_TRUE(ql::finish(big));
    big.pictures = {"x"};
    EXPECT_EQ(ql::finish(big).error(), ql::kPreviewTooLarge);
  }
}

TEST(Record, WritesAndReadsStrictly) {
  ql::Preview p;
  p.kind = ql::PreviewKind::Slides;
  p.pages = {"<p>"};
  p.width = 960;
  p.height = 540;
  // Pins the exact text: the order of the keys, empty lists written as [] and a missing PDF
  // written as null.
  EXPECT_EQ(ql::to_json(p),
            "{\"kind\":\"slides\",\"pages\":[\"<p>\"],\"pictures\":[],\"width\":960,"
            "\"height\":540,\"labels\":[],\"pdf\":null,\"omitted\":0}");
  auto back = ql::from_json(ql::to_json(p));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 960u);

  // Reading is more lenient than writing: pictures, pdf, width and height may be absent, and the
  // unknown key "x" is ignored.
  auto loose = ql::from_json(R"({"kind":"sheet","pages":[],"labels":[],"omitted":2,"x":1})");
  ASSERT_TRUE(loose);
  EXPECT_TRUE(loose->pictures.empty());
  EXPECT_EQ(loose->pdf, std::nullopt);
  // Refused in turn: text that is no JSON, a missing omitted count, an unknown kind, a page that
  // is a number, a negative count and a repeated key.
  for (const char* bad : {"not json", R"({"kind":"sheet","pages":[],"labels":[]})",
                          R"({"kind":"film","pages":[],"labels":[],"omitted":0})",
                          R"({"kind":"pdf","pages":[1],"labels":[],"omitted":0})",
                          R"({"kind":"pdf","pages":[],"labels":[],"omitted":-1})",
                          R"({"kind":"pdf","kind":"pdf","pages":[],"labels":[],"omitted":0})"})
    EXPECT_FALSE(ql::from_json(bad)) << bad;
}

// A digest filled with one repeated character, so rows can spell out which digests are equal.
ql::Digest d(char c) {
  ql::Digest out{};
  out.fill(static_cast<unsigned char>(c));
  return out;
}

TEST(Cache, KeyAndMostTypical) {
  const unsigned __int128 t = static_cast<unsigned __int128>(1'700'000'000'500'000'000ull);
  // Path and time are the same; a different last number alone must give another key.
  EXPECT_NE(ql::cache_key("/n/a.docx", t, 10), ql::cache_key("/n/a.docx", t, 11));
  struct Row {
    std::vector<std::vector<ql::Digest>> runs;
    std::size_t want;
  };
  // The wanted value is an index into runs, and 0 also covers an empty list. In the third row runs
  // 1 and 2 agree, and the earlier wins. In the fourth, runs 1 and 2 share three of four digests.
  // In the last, runs of one digest differ only in length, and a longer one must not beat the
  // first.
  const Row rows[] = {
      {{}, 0},
      {{{d('a')}}, 0},
      {{{d('a')}, {d('b')}, {d('b')}}, 1},
      {{{d('a'), d('a'), d('a')},
        {d('a'), d('b'), d('c'), d('d')},
        {d('a'), d('b'), d('c'), d('e')}},
       1},
      {{{d('1'), d('1'), d('1')},
        {d('1'), d('1'), d('1'), d('1')},
        std::vector<ql::Digest>(5, d('1')),
        std::vector<ql::Digest>(6, d('1')),
        std::vector<ql::Digest>(7, d('1'))},
       0},
  };
  for (const Row& r : rows) EXPECT_EQ(ql::most_typical(r.runs), r.want);
}

TEST(Cache, KeyText) {
  // The SHA-256 of "v2|/n/a.docx|1700000000500000000|10".
  const unsigned __int128 t = static_cast<unsigned __int128>(1'700'000'000'500'000'000ull);
  // Any change in how the parts are joined gives other keys, and records stored under the old keys
  // would no longer be found.
  EXPECT_EQ(ql::cache_key("/n/a.docx", t, 10),
            "2f41c2ec532317fa83c78a54c34ca769d30e5dd8d3ed93bd97ac467f5258ff37");
}

TEST(Cache, FingerprintsIgnoreNumberingAndPdfDates) {
  Folder a, b;
  // The numbers rise from 7 to 8 here but fall from 12 to 3 in the other folder, so fingerprints
  // must follow the order on the page and not that of the file names.
  a.write("Preview.html",
          "<div class=\"slide\"><img src=\"Attachment7.png\"></div>"
          "<div class=\"slide\"><img src=\"Attachment8.pdf\"></div>");
  b.write("Preview.html",
          "<div class=\"slide\"><img src=\"Attachment12.png\"></div>"
          "<div class=\"slide\"><img src=\"Attachment3.pdf\"></div>");
  a.write("Attachment7.png", "same");
  b.write("Attachment12.png", "same");
  // The two PDFs differ only in their dates and their ID; all other bytes are equal.
  a.write("Attachment8.pdf", "%PDF /CreationDate (D:2024) /ModDate (D:2024) /ID [<1><2>] x");
  b.write("Attachment3.pdf", "%PDF /CreationDate (D:2025) /ModDate (D:2026) /ID [<3><4>] x");
  auto fa = ql::fingerprints(a.root), fb = ql::fingerprints(b.root);
  ASSERT_TRUE(fa && fb);
  // One fingerprint for each slide.
  EXPECT_EQ(fa->size(), 2u);
  EXPECT_EQ(*fa, *fb);
  // New bytes under the same name must change the result, so the content of a picture counts even
  // though its number does not.
  b.write("Attachment12.png", "other");
  EXPECT_NE(*fa, *ql::fingerprints(b.root));
  Folder empty;
  EXPECT_FALSE(ql::fingerprints(empty.root));
}

// A tool that writes a preview folder, scripted per run.
struct Script {
  std::vector<std::string> pages;  // Preview.html of each run; "" writes no folder
  std::chrono::milliseconds first_delay{0};
  int runs = 0;
  // The lambda captures this, so the Script must outlive the tool and stay in place. The tests
  // read runs from the same object afterwards.
  ql::Tool tool() {
    return [this](const fs::path& out, const fs::path&) -> shell::Status {
      const std::size_t n = static_cast<std::size_t>(runs++);
      if (n == 0) std::this_thread::sleep_for(first_delay);
      // Runs beyond the list repeat its last page, so a single entry describes a tool with
      // identical output each time. The list must hold at least one entry.
      const std::string& html = pages[std::min(n, pages.size() - 1)];
      // The word "timeout" in place of a page makes the run fail with the time-out error.
      if (html == "timeout") return shell::Status::failure(std::string(ql::kTookTooLong));
      // Reports success although nothing was written, unlike the failed run above.
      if (html.empty()) return {};
      fs::create_directories(out / "a.docx.qlpreview");
      std::ofstream(out / "a.docx.qlpreview" / "Preview.html") << html;
      return {};
    };
  }
};

TEST(Cache, StabilityLoop) {
  const std::string A = "<div class=\"slide\">A</div>", B = "<div class=\"slide\">B</div>";
  struct Row {
    std::vector<std::string> pages;
    std::chrono::milliseconds first_delay;
    int runs;
    const char* shown;
  };
  ql::Limits fast;
  // Divides the rows below: a first run without delay counts as fast and is followed by a second,
  // while one of 300 ms is over the limit.
  fast.fast_first_run = 200ms;
  const Row rows[] = {
      {{A, A}, 0ms, 2, ">A<"},          // identical second run: stop at two, render run 1
      {{A, B, B}, 0ms, 3, ">B<"},       // A, B, B: stop at three, render run 2
      {{A, "timeout"}, 0ms, 2, ">A<"},  // a second run that times out ends the loop
      {{A, ""}, 0ms, 2, ">A<"},         // a second run without a folder ends the loop
      {{A, B}, 300ms, 1, ">A<"},        // a slow first run is rendered at once
  };
  for (const Row& r : rows) {
    // All rows use the same key, so each needs a new cache; otherwise the record of an earlier row
    // would be a hit and no tool would run.
    Folder cache;
    Script s{r.pages, r.first_delay};
    auto p = ql::preview_cached(cache.root, std::string(64, 'a'), "/x/a.docx", s.tool(), fast);
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(s.runs, r.runs);
    EXPECT_NE(p.value().pages[0].find(r.shown), std::string::npos);
    // only the record is left in the key folder
    std::vector<std::string> left;
    // The output folders of the single runs must be gone by now.
    for (const auto& e : fs::directory_iterator(cache.root / std::string(64, 'a')))
      left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"preview.json"});
  }
  // no new run after the loop's time: runs 3 to 5 are not started
  {
    Folder cache;
    ql::Limits cut = fast;
    // With no time at all the second run still takes place, and only the third is held back.
    cut.no_new_run_after = 0ms;
    // All five pages differ, so the loop can't end because two runs agree; the time limit has to
    // stop it.
    Script s{{A, B, A + A, B + B, A + B}};
    ASSERT_TRUE(ql::preview_cached(cache.root, std::string(64, 'b'), "/x/a.docx", s.tool(), cut));
    EXPECT_EQ(s.runs, 2);
  }
}

TEST(Cache, HitsFailuresAndPruning) {
  Folder cache;
  const std::string key(64, 'c');
  Script s{{"<p>doc</p>"}};
  ASSERT_TRUE(ql::preview_cached(cache.root, key, "/x/a.docx", s.tool()));
  // Saved rather than compared with a fixed number: what matters below is whether the count grows.
  const int after_first = s.runs;
  ASSERT_TRUE(ql::preview_cached(cache.root, key, "/x/a.docx", s.tool()));
  EXPECT_EQ(s.runs, after_first);  // a hit starts no tool

  // an unreadable record is rendered again
  std::ofstream(cache.root / key / "preview.json") << R"({"kind":"document","pages":[]})";
  // The record just written lacks labels and omitted, which from_json requires, so it must count
  // as a miss and not as an error.
  ASSERT_TRUE(ql::preview_cached(cache.root, key, "/x/a.docx", s.tool()));
  EXPECT_GT(s.runs, after_first);

  // a tool that leaves no folder fails, and leaves no key folder
  Script none{{""}};
  auto failed = ql::preview_cached(cache.root, std::string(64, 'd'), "/x/a.docx", none.tool());
  EXPECT_EQ(failed.error(), ql::kCouldNotPreview);
  EXPECT_FALSE(fs::exists(cache.root / std::string(64, 'd')));
  Script slow{{"timeout"}};
  // The key is the one that failed above with another error. Getting the time-out here shows that
  // the tool ran again and that its own message is passed on.
  EXPECT_EQ(ql::preview_cached(cache.root, std::string(64, 'd'), "/x", slow.tool()).error(),
            ql::kTookTooLong);

  // 49 documents leave the 48 newest; a folder of another name is never removed
  Folder many;
  fs::create_directories(many.root / "not-a-key");
  for (int i = 0; i < 49; ++i) {
    char name[65];
    // Pads the number to 64 hexadecimal digits, the length of a cache key; the 65th character
    // holds the closing zero.
    std::snprintf(name, sizeof name, "%064x", i);
    fs::create_directories(many.root / name);
    // Ages are set by hand because folders made in a quick loop would be nearly equally old.
    // Folder 0 becomes 100 hours old and folder 48 only 52, so 0 is the one to go.
    fs::last_write_time(many.root / name,
                        fs::file_time_type::clock::now() - std::chrono::hours(100 - i));
  }
  ql::prune(many.root, 48);
  int keys = 0;
  for (const auto& e : fs::directory_iterator(many.root))
    keys += e.path().filename() != "not-a-key";
  // The folder with the other name is the newest of all. If it took up one of the 48 places, only
  // 47 keys would be left.
  EXPECT_EQ(keys, 48);
  EXPECT_TRUE(fs::exists(many.root / "not-a-key"));
  char oldest[65];
  std::snprintf(oldest, sizeof oldest, "%064x", 0);
  EXPECT_FALSE(fs::exists(many.root / oldest));
}

TEST(Cache, FolderHelpers) {
  Folder f;
  // The parent "k" does not exist beforehand; run_dir has to create the whole path.
  auto run = ql::run_dir(f.root / "k", 3);
  ASSERT_TRUE(run);
  EXPECT_EQ(run.value().filename(), "run3");
  EXPECT_FALSE(ql::find_preview_dir(run.value()));
  // Neither of the next two entries may match: the first has the extension in capitals, the second
  // is a file and not a folder.
  fs::create_directories(run.value() / "x.QLPREVIEW");
  std::ofstream(run.value() / "y.qlpreview") << "a file";
  EXPECT_FALSE(ql::find_preview_dir(run.value()));
  fs::create_directories(run.value() / "z.qlpreview");
  EXPECT_EQ(ql::find_preview_dir(run.value())->filename(), "z.qlpreview");
  f.write("d/a", "12345");
  f.write("d/sub/b", "123456789");
  // Only files directly in the folder count: the five bytes of "a", not the nine in the subfolder.
  EXPECT_EQ(ql::dir_bytes(f.root / "d"), 5u);
}

}  // namespace
