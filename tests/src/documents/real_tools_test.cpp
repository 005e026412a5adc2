// The slow group: the real preview helper and LibreOffice on a deck, a document and a workbook
// made here from flat OpenDocument files. Every preview page must pass the invariant checker.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "child.hpp"
#include "invariants.hpp"
#include "office/office.hpp"
#include "quicklook/preview.hpp"
#include "support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
namespace ql = app_lib::quicklook;
using namespace std::chrono_literals;

// The office files, made once for the whole group with LibreOffice itself.
class RealTools : public ::testing::Test {
 protected:
  // Runs once before the group's tests, since starting LibreOffice is slow. The tests therefore
  // share these folders and see the files earlier ones left.
  static void SetUpTestSuite() {
    // Held by pointer so that the folder is deleted when the group ends rather than at program
    // exit.
    home = new lumora::testing::TempHome();
    notes = home->root / "notes" / "Unit 1";
    fs::create_directories(notes);
    auto soffice = app_lib::office::find_soffice();
    ASSERT_TRUE(soffice) << "LibreOffice is not installed";
    for (auto [source, target] : {std::pair{"deck.fodp", "pptx"}, std::pair{"doc.fodt", "docx"},
                                  std::pair{"book.fods", "xlsx"}}) {
      app_lib::child::Spec spec{soffice->string()};
      // A profile inside the temporary home keeps this run apart from the user's own LibreOffice
      // and its settings.
      spec.args = {"-env:UserInstallation=file://" + (home->root / "profile").string(),
                   "--headless",
                   "--norestore",
                   "--convert-to",
                   target,
                   "--outdir",
                   notes.string(),
                   std::string(LUMORA_FIXTURES) + "/" + source};
      spec.reap_group = true;
      ASSERT_TRUE(app_lib::child::run(spec, 60s).ok()) << source;
    }
  }
  static void TearDownTestSuite() { delete home; }

  // Takes one office file through the helper, finds the folder it left and renders that to pages.
  // ASSERT macros need a function returning void, so failures are recorded with EXPECT and an
  // empty preview is returned by hand. The run folder is named after the file, so results never
  // mix.
  static ql::Preview preview(const std::string& name) {
    const fs::path run = home->root / ("run-" + name);
    fs::create_directories(run);
    auto ran = ql::run_helper(LUMORA_HELPER, run, notes / name);
    EXPECT_TRUE(ran) << (ran ? "" : ran.error());
    auto folder = ql::find_preview_dir(run);
    EXPECT_TRUE(folder) << name;
    if (!folder) return {};
    EXPECT_EQ(folder->filename(), name + ".qlpreview");
    auto record = ql::render_dir(*folder, 50'331'648);
    EXPECT_TRUE(record) << (record ? "" : record.error());
    if (!record) return {};
    for (const auto& page : record.value().pages)
      for (const auto& breach : quicklook_test::breaches(page, 3))
        ADD_FAILURE() << name << ": " << breach;
    return record.value();
  }

  static inline lumora::testing::TempHome* home = nullptr;
  static inline fs::path notes;
};

TEST_F(RealTools, PreviewsEachShape) {
  auto deck = preview("deck.pptx");
  EXPECT_EQ(deck.kind, ql::PreviewKind::Slides);
  EXPECT_EQ(deck.pages.size(), 2u);
  EXPECT_EQ(deck.pictures.size(), 2u);
  // Both sizes are optional and are tested before being read; a slide must be wider than it is
  // tall.
  EXPECT_TRUE(deck.width && deck.height && *deck.width > *deck.height);

  auto doc = preview("doc.docx");
  EXPECT_EQ(doc.kind, ql::PreviewKind::Document);
  // Asserted rather than expected, because the next line reads the first page and would run past
  // an empty list.
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_NE(doc.pages[0].find("Essay plan"), std::string::npos);
  EXPECT_EQ(doc.pictures.size(), 1u);

  auto book = preview("book.xlsx");
  EXPECT_EQ(book.kind, ql::PreviewKind::Sheet);
  // The label holds a plain ampersand, not its HTML form, so whoever puts labels into a page must
  // escape them.
  EXPECT_EQ(book.labels, (std::vector<std::string>{"Marks", "Plan & notes"}));
  ASSERT_EQ(book.pages.size(), 2u);
  EXPECT_NE(book.pages[0].find("Quiz"), std::string::npos);
  EXPECT_NE(book.pages[1].find("Read chapter 2"), std::string::npos);
  // nothing of the work is left beside the student's files
  for (const auto& e : fs::directory_iterator(notes))
    EXPECT_FALSE(e.path().filename().string().starts_with(".~lock")) << e.path();
}

TEST_F(RealTools, ConvertsEachFamilyAtOnce) {
  auto soffice = app_lib::office::find_soffice();
  ASSERT_TRUE(soffice);
  // Builds its own converter on each call, so the threads below share none. It refers to soffice,
  // which outlives them: futures from std::async wait for their thread when destroyed, even if an
  // assertion leaves the test early.
  auto convert = [&](const std::string& name) {
    std::vector<std::unique_ptr<app_lib::office::Converter>> converters;
    converters.push_back(std::make_unique<app_lib::office::LibreOffice>(*soffice));
    return app_lib::office::to_pdf(notes / name, home->root / "notes", converters);
  };
  // At once: private profiles and output folders keep the runs apart.
  auto deck = std::async(std::launch::async, convert, "deck.pptx");
  auto doc = std::async(std::launch::async, convert, "doc.docx");
  auto book = std::async(std::launch::async, convert, "book.xlsx");
  for (auto* f : {&deck, &doc, &book}) {
    auto made = f->get();
    ASSERT_TRUE(made) << made.error();
    EXPECT_TRUE(app_lib::office::looks_like_pdf(made.value())) << made.value();
    EXPECT_EQ(made.value().parent_path().filename(), "_converted");
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(notes / "_converted"))
    left.push_back(e.path().filename());
  // Folder entries come in no particular order, so the names are sorted before comparing.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"book.xlsx.pdf", "deck.pptx.pdf", "doc.docx.pdf"}));
  left.clear();

  // a file LibreOffice cannot read answers the sentence and leaves nothing
  std::ofstream(notes / "broken.pptx") << "PK\x03\x04 not a deck";
  auto broken = convert("broken.pptx");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), app_lib::office::kNoApplication);
  for (const auto& e : fs::directory_iterator(notes / "_converted"))
    left.push_back(e.path().filename());
  // The three are the PDFs made above; the failed run must neither add to them nor remove one.
  EXPECT_EQ(left.size(), 3u) << "no partial or temporary file stays";
}

}  // namespace
