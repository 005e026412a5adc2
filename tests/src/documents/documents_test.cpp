// The document commands with stand-ins for the outside tools: scripts for the converter, the
// preview helper and the launcher, real folders for the confinement.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "child.hpp"
#include "office/confine.hpp"
#include "office/office.hpp"
#include "quicklook/preview.hpp"
#include "reveal.hpp"
#include "support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using app_lib::office::kNotInside;

// Gives an empty string for a file that cannot be opened, which alive() relies on once a process
// has gone.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A shell script made executable, standing in for an outside program.
fs::path script(const fs::path& at, const std::string& body) {
  fs::create_directories(at.parent_path());
  // The stream is a temporary and closes at the end of this statement. A script still open for
  // writing could not be executed.
  std::ofstream(at) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(at, fs::perms::owner_all);
  return at;
}

// Running, not merely a zombie waiting for whoever adopted it.
bool alive(pid_t pid) {
  // The line looks like "42 (sleep) S 1 ...". The name may itself hold parentheses, so the last
  // one is sought: here it is at index 9, and the state letter is two further on, at 11. An ended
  // process gives empty text and counts as not alive.
  std::string stat = read("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

class Documents : public ::testing::Test {
 protected:
  Documents() {
    fs::create_directories(notes / "Unit" / "Lectures");
    fs::create_directories(outside);
    home.write("notes/Unit/Lectures/Week 3.pptx", "deck");
    home.write("notes/Unit/essay.docx", "doc");
    home.write("outside/x.docx", "doc");
  }
  // Declared before the two paths because they are initialised from its root, in declaration
  // order.
  lumora::testing::TempHome home;
  fs::path notes = home.root / "notes";
  fs::path outside = home.root / "outside";
};

TEST_F(Documents, ChildProcessGroupIsKilledPastItsLimit) {
  // The script's own child would outlive a kill of the script alone.
  const fs::path pidfile = home.root / "grandchild.pid";
  // The script puts a sleep in the background, notes its process id, and waits, so both processes
  // are running when the limit strikes.
  auto slow = script(home.root / "slow.sh", "sleep 30 & echo $! > " + pidfile.string() + "\nwait");
  app_lib::child::Spec spec{slow.string()};
  auto started = std::chrono::steady_clock::now();
  auto ran = app_lib::child::run(spec, 300ms);
  EXPECT_EQ(ran.kind, app_lib::child::Outcome::Kind::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  // Needs the script to have written the id within its 300 ms; stoi throws on empty text.
  pid_t grandchild = std::stoi(read(pidfile));
  // A killed process may take a moment to disappear, so this polls for up to a second (100 times
  // 10 ms) before the check below decides.
  for (int i = 0; i < 100 && alive(grandchild); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(alive(grandchild));

  // The quoted text holds a real line break and echo adds the last one, hence two full lines in
  // the captured text.
  auto fails = script(home.root / "fails.sh", "echo 'first line\nsecond' >&2; exit 3");
  app_lib::child::Spec f{fails.string()};
  f.capture_stderr = true;
  auto out = app_lib::child::run(f, 5s);
  EXPECT_EQ(out.status, 3);
  EXPECT_EQ(out.stderr_text, "first line\nsecond\n");
  // A program that cannot be started is an outcome of its own, distinct from one that ran and
  // returned a non-zero status.
  EXPECT_EQ(app_lib::child::run({(home.root / "none").string()}, 1s).kind,
            app_lib::child::Outcome::Kind::StartFailed);
  // programs are never looked up on the search path
  EXPECT_FALSE(app_lib::child::first_executable({"sh", home.root / "none"}));
  EXPECT_EQ(app_lib::child::first_executable({home.root / "none", slow}), slow);
}

// The folder a page wrote into settings.json is no root unless the student chose it.
TEST(NotesRoot, OnlyAChosenFolderConfines) {
  struct Row {
    std::optional<std::string> stored;
    std::vector<fs::path> chosen;
    std::optional<fs::path> want;
  };
  const std::optional<std::string> standard = "/home/s/Documents/Lumora";
  // The standard folder needs no choosing, and a trailing slash does not change it. Any other
  // folder must equal a chosen one or lie beneath it. Dots are resolved before comparing, so
  // "Notes/../.ssh" does not pass as a child of Notes, and whole path parts are compared, so
  // "NotesX" does not match "Notes". A choice alone, with nothing stored, gives no root.
  const Row rows[] = {
      {"/home/s/Documents/Lumora", {}, "/home/s/Documents/Lumora"},
      {"/home/s/Documents/Lumora/", {}, "/home/s/Documents/Lumora"},
      {"/", {}, std::nullopt},
      {"/home/s/.ssh", {"/home/s/Notes"}, std::nullopt},
      {"/home/s/Notes", {"/home/s/Notes"}, "/home/s/Notes"},
      {"/home/s/Notes/Uni", {"/home/s/Notes"}, "/home/s/Notes/Uni"},
      {"/home/s/Notes/../.ssh", {"/home/s/Notes"}, std::nullopt},
      {"/home/s/NotesX", {"/home/s/Notes"}, std::nullopt},
      {std::nullopt, {"/home/s/Notes"}, std::nullopt},
  };
  for (const Row& r : rows)
    EXPECT_EQ(app_lib::office::chosen_root(r.stored, standard, r.chosen), r.want)
        << r.stored.value_or("(none)");
}

TEST_F(Documents, ConfinementTable) {
  // Two ways out through links: the file itself, and a folder on the way to it. The directory
  // below has an accepted ending but is not a file.
  fs::create_symlink(outside / "x.docx", notes / "link.docx");
  fs::create_symlink(outside, notes / "away");
  fs::create_directories(notes / "folder.docx");
  struct Row {
    std::string rel;
    std::string want;  // "" for a confined file
  };
  // The ending is judged before existence: essay.pdf is not there, yet it gets the answer about
  // file types. ESSAY.DOCX passes that test and then fails as missing, which needs a file system
  // that tells case apart. A name that is only ".docx" has no ending. The row with a length of 17
  // keeps a zero byte after the 15 characters of the path; without the length the string would
  // stop there and be accepted.
  const Row rows[] = {
      {"Unit/essay.docx", ""},
      {"Unit//./essay.docx", ""},
      {"Unit/ESSAY.DOCX", std::string(kNotInside)},  // not there
      {"../outside/x.docx", std::string(kNotInside)},
      {"Unit/../../outside/x.docx", std::string(kNotInside)},
      {"./Unit/essay.docx", std::string(kNotInside)},
      {(notes / "Unit/essay.docx").string(), std::string(kNotInside)},
      {"link.docx", std::string(kNotInside)},
      {"away/x.docx", std::string(kNotInside)},
      {"folder.docx", std::string(kNotInside)},
      {std::string("Unit/essay.docx\0x", 17), std::string(kNotInside)},
      {"", std::string(kNotInside)},
      {"Unit/essay.pdf", std::string(app_lib::quicklook::kOnlyPreviews)},
      {"Unit/essay", std::string(app_lib::quicklook::kOnlyPreviews)},
      {"Unit/.docx", std::string(app_lib::quicklook::kOnlyPreviews)},
  };
  for (const Row& r : rows) {
    auto got = app_lib::quicklook::confine_rel(r.rel, {notes});
    EXPECT_EQ(got ? "" : got.error(), r.want) << r.rel;
    // Both accepted spellings must come back as the same canonical path. The root is made
    // canonical here too, since the temporary folder may itself be reached through a link.
    if (got) EXPECT_EQ(got.value(), fs::canonical(notes) / "Unit" / "essay.docx");
  }
  home.write("notes/Unit/Upper.DOCX", "doc");
  EXPECT_TRUE(app_lib::quicklook::confine_rel("Unit/Upper.DOCX", {notes}));
}

// Writes a PDF, an empty file, a partial file, or nothing, and counts its runs.
class FakeConverter : public app_lib::office::Converter {
 public:
  explicit FakeConverter(std::string writes, shell::Status answer = {})
      : writes_(std::move(writes)), answer_(std::move(answer)) {}
  // What is written and what is answered are independent, so a run can claim success with a bad
  // file or none at all. An empty text still creates an empty file; only "nothing" creates none.
  shell::Status convert(app_lib::office::Family, const fs::path&, const fs::path& out) override {
    ++runs;
    if (writes_ != "nothing") std::ofstream(out, std::ios::binary) << writes_;
    return answer_;
  }
  int runs = 0;

 private:
  std::string writes_;
  shell::Status answer_;
};

using Converters = std::vector<std::unique_ptr<app_lib::office::Converter>>;

TEST_F(Documents, ConvertsReusesAndNeverLeavesABadPdf) {
  using app_lib::office::to_pdf;
  const fs::path deck = notes / "Unit/Lectures/Week 3.pptx";
  // The PDF goes into a "_converted" folder beside its source, under the canonical form of the
  // notes folder.
  const fs::path out = fs::canonical(notes) / "Unit/Lectures/_converted/Week 3.pptx.pdf";
  Converters good;
  good.push_back(std::make_unique<FakeConverter>("%PDF-1.7 deck"));
  // Borrowed from the vector, so it is valid only as long as the vector keeps that converter.
  auto& counter = static_cast<FakeConverter&>(*good[0]);

  auto made = to_pdf(deck, notes, good);
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(made.value(), out);
  EXPECT_EQ(read(out), "%PDF-1.7 deck");
  ASSERT_TRUE(to_pdf(deck, notes, good));
  EXPECT_EQ(counter.runs, 1);  // reused while current
  // Moving the source's time ahead makes it newer than the PDF without waiting for the clock to
  // advance.
  fs::last_write_time(deck, fs::file_time_type::clock::now() + 2s);
  ASSERT_TRUE(to_pdf(deck, notes, good));
  EXPECT_EQ(counter.runs, 2);  // touched: converted again

  // Failed runs of every kind: the answer is the sentence and no file is left to reuse.
  const char* bad[] = {"", "%PDF", "garbage", "nothing"};
  for (const char* writes : bad) {
    // Keeps the source newer than any PDF already there; otherwise the earlier result could be
    // reused and no converter would run.
    fs::last_write_time(deck, fs::file_time_type::clock::now() + 10s);
    Converters both;
    both.push_back(std::make_unique<FakeConverter>(writes));
    // The first converter reports success and the second failure, both with the same bad output.
    // Neither the status nor the presence of a file is enough to be accepted.
    both.push_back(std::make_unique<FakeConverter>(writes, shell::Status::failure("exit 1")));
    auto failed = to_pdf(deck, notes, both);
    EXPECT_EQ(failed.error(), app_lib::office::kNoApplication) << writes;
    EXPECT_EQ(static_cast<FakeConverter&>(*both[1]).runs, 1) << "the second is tried";
    std::vector<std::string> left;
    // The folder must be completely empty, so the good PDF from the earlier conversion has to be
    // gone as well as any partial file.
    for (const auto& e : fs::directory_iterator(out.parent_path()))
      left.push_back(e.path().filename());
    EXPECT_TRUE(left.empty()) << writes << ": " << (left.empty() ? "" : left[0]);
  }
  // the first fails, the second converts
  Converters fallback;
  fallback.push_back(std::make_unique<FakeConverter>("", shell::Status::failure("no")));
  fallback.push_back(std::make_unique<FakeConverter>("%PDF-1.4"));
  EXPECT_TRUE(to_pdf(deck, notes, fallback));
}

TEST_F(Documents, ConversionRefusals) {
  using app_lib::office::to_pdf;
  // With no converters, a request that passes every check ends in kNoApplication. That answer for
  // b.KEY therefore shows that its capital ending was accepted.
  Converters none;
  fs::create_symlink(outside / "x.docx", notes / "link.docx");
  home.write("notes/a.csv", "x");
  home.write("notes/b.KEY", "x");
  struct Row {
    fs::path path;
    std::string_view want;
  };
  // A path with ".." is refused even where it leads back to a file inside, and so is a relative
  // one. x.rtf and x.pdf do not exist, so their answer shows that the ending is judged before the
  // file is looked for.
  const Row rows[] = {
      {notes / "Unit/../Unit/essay.docx", kNotInside},
      {"Unit/essay.docx", kNotInside},
      {notes / "link.docx", kNotInside},
      {outside / "x.docx", kNotInside},
      {notes / "a.csv", app_lib::office::kOnlyConverts},
      {notes / "x.rtf", app_lib::office::kOnlyConverts},
      {notes / "x.pdf", app_lib::office::kOnlyConverts},
      {notes / "b.KEY", app_lib::office::kNoApplication},  // a deck, with no converter here
  };
  for (const Row& r : rows) EXPECT_EQ(to_pdf(r.path, notes, none).error(), r.want) << r.path;
  EXPECT_EQ(to_pdf(notes / "Unit/essay.docx", std::nullopt, none).error(), kNotInside);
  // The source's own ending stays in the name, so "Week 3.pptx" and "Week 3.docx" in one folder do
  // not share a PDF.
  EXPECT_EQ(app_lib::office::output_path("/n/Week 3.pptx"), "/n/_converted/Week 3.pptx.pdf");
}

TEST_F(Documents, ReuseIsConfined) {
  // A "_converted" folder that leads out of the notes folder is never answered.
  fs::create_directories(outside / "conv");
  std::ofstream(outside / "conv/essay.docx.pdf") << "%PDF-1.4 old";
  fs::create_symlink(outside / "conv", notes / "Unit/_converted");
  // The old PDF has a proper header and is newer than its source, so being stale or malformed
  // cannot be what rules it out. Only its place outside the notes folder can.
  fs::last_write_time(outside / "conv/essay.docx.pdf", fs::file_time_type::clock::now() + 60s);
  Converters good;
  good.push_back(std::make_unique<FakeConverter>("%PDF-1.7"));
  auto got = app_lib::office::to_pdf(notes / "Unit/essay.docx", notes, good);
  EXPECT_FALSE(got);
  // The refusal comes before any conversion, so nothing is written through the link either.
  EXPECT_EQ(static_cast<FakeConverter&>(*good[0]).runs, 0);
}

TEST_F(Documents, LibreOfficeRunsAreBoundedAndChecked) {
  using app_lib::office::Family;
  using app_lib::office::LibreOffice;
  const fs::path src = notes / "Unit/essay.docx";
  // The fake writes into --outdir as LibreOffice does; arguments are logged for checking.
  const fs::path args = home.root / "args";
  // The arguments are logged one to a line. The while loop then shifts through them and takes the
  // value after --outdir, stopping at two left, so that option must be followed by its folder and
  // at least one more argument. The doubled percent sign is how printf writes a single one. The
  // result is called source.pdf, the name convert() has to pick up and deliver as the requested
  // output.
  auto writes_pdf = script(home.root / "ok.sh",
                           "printf '%s\\n' \"$@\" > " + args.string() +
                               "\nfor a; do out=$prev; prev=$a; done\n"
                               "while [ $# -gt 2 ]; do [ \"$1\" = --outdir ] && d=$2; shift; done\n"
                               "printf '%%PDF-1.5' > \"$d/source.pdf\"");
  LibreOffice ok(writes_pdf);
  ASSERT_TRUE(ok.convert(Family::Document, src, home.root / "out.pdf"));
  EXPECT_EQ(read(home.root / "out.pdf"), "%PDF-1.5");
  const std::string given = read(args);
  EXPECT_NE(given.find("-env:UserInstallation=file:///"), std::string::npos);
  EXPECT_NE(given.find("--headless"), std::string::npos);
  EXPECT_EQ(given.find(src.string()), std::string::npos) << "works on a private copy";
  EXPECT_FALSE(fs::exists(notes / "Unit/.~lock.essay.docx#"));

  // Exit status 0 is not taken as proof: without a PDF in the output folder the run is a failure
  // with its own sentence.
  auto silent = script(home.root / "silent.sh", "exit 0");
  EXPECT_EQ(LibreOffice(silent).convert(Family::Document, src, home.root / "o2.pdf").error(),
            app_lib::office::kWroteNoPdf);
  // What the program printed to its error stream becomes the error, without the line break that
  // echo added.
  auto fails =
      script(home.root / "fails.sh", "echo 'Error: source file could not be loaded' >&2\nexit 1");
  EXPECT_EQ(LibreOffice(fails).convert(Family::Document, src, home.root / "o3.pdf").error(),
            "Error: source file could not be loaded");
  // Sleeps far beyond the 300 ms limit, so returning in under 5 seconds shows the run was cut
  // short rather than waited for.
  auto hangs = script(home.root / "hangs.sh", "sleep 30");
  auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(LibreOffice(hangs, 300ms).convert(Family::Document, src, home.root / "o4.pdf"));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST_F(Documents, PreviewHelperRuns) {
  using app_lib::quicklook::run_helper;
  const fs::path file = notes / "Unit/essay.docx";
  fs::create_directories(home.root / "run");
  // a non-zero exit that leaves a preview folder still previews; the folder is the answer
  auto odd = script(home.root / "odd.sh", "mkdir \"$3/a.qlpreview\"; exit 4");
  EXPECT_TRUE(run_helper(odd, home.root / "run", file));
  EXPECT_TRUE(fs::is_directory(home.root / "run/a.qlpreview"));
  auto slow = script(home.root / "slow.sh", "sleep 30");
  EXPECT_EQ(run_helper(slow, home.root / "run", file, 200ms).error(),
            app_lib::quicklook::kTookTooLong);
  // Only the start is compared, because the reason in the parentheses comes from the failed start
  // and may differ between systems.
  EXPECT_TRUE(run_helper(home.root / "none", home.root / "run", file)
                  .error()
                  .starts_with("Lumora could not preview that file ("));
  const fs::path args = home.root / "args";
  auto echo = script(home.root / "echo.sh", "printf '%s|' \"$@\" > " + args.string());
  ASSERT_TRUE(run_helper(echo, home.root / "run", file));
  // The bar after each argument shows where one ends, so a path split in two would be noticed. The
  // "--" stops a file name that begins with a dash from being read as an option.
  EXPECT_EQ(read(args), "-p|-o|" + (home.root / "run").string() + "|--|" + file.string() + "|");
}

TEST_F(Documents, PreviewSizeLimit) {
  const fs::path file = notes / "big.pptx";
  std::ofstream(file).close();
  // Growing the file by resizing writes no data, so reaching the limit is quick. A file of exactly
  // the limit is still accepted; one byte more is refused.
  fs::resize_file(file, app_lib::quicklook::kFileLimit);
  int runs = 0;
  // Always fails with a text of its own, so seeing that text proves the earlier checks let the
  // file through.
  app_lib::quicklook::Tool tool = [&](const fs::path&, const fs::path&) {
    ++runs;
    return shell::Status::failure("tool ran");
  };
  const fs::path ql = home.root / "cache/ql";
  EXPECT_EQ(app_lib::quicklook::preview_file("big.pptx", notes, ql, tool).error(), "tool ran");
  fs::resize_file(file, app_lib::quicklook::kFileLimit + 1);
  EXPECT_EQ(app_lib::quicklook::preview_file("big.pptx", notes, ql, tool).error(),
            app_lib::quicklook::kFileTooLarge);
  EXPECT_EQ(app_lib::quicklook::preview_file("big.pptx", std::nullopt, ql, tool).error(),
            kNotInside);
  // Only the file at the limit reached the tool; the oversized file and the request without a root
  // were stopped before it.
  EXPECT_EQ(runs, 1);
}

class FakeLauncher : public app_lib::reveal::Launcher {
 public:
  shell::Status run(app_lib::reveal::Action action, const fs::path& file,
                    std::chrono::milliseconds) override {
    // The recorded text, such as "Open /path/essay.docx", has the same form as the expected column
    // of the table below.
    calls.push_back(std::string(app_lib::reveal::action_name(action)) + " " + file.string());
    return {};
  }
  std::vector<std::string> calls;
};

TEST_F(Documents, RevealAndOpenVerbs) {
  using app_lib::reveal::reveal;
  home.write("notes/Unit/files.zip", "zip");
  fs::create_symlink(notes / "Unit/essay.docx", notes / "Unit/link.docx");
  const std::string canon = fs::canonical(notes).string();
  struct Row {
    std::string rel, action;
    std::string want;  // the sentence, or the launcher's call
  };
  // An action must match exactly, with no change of case and no trimming. The zip may be revealed
  // but not opened. A link is refused even when its target is inside the notes folder, and so is a
  // folder.
  const Row rows[] = {
      {"Unit/essay.docx", "open", "Open " + canon + "/Unit/essay.docx"},
      {"Unit/files.zip", "reveal", "Reveal " + canon + "/Unit/files.zip"},
      {"Unit/files.zip", "open", std::string(app_lib::reveal::kNotOpenable)},
      {"Unit/essay.docx", "Open", std::string(app_lib::reveal::kUnknownAction)},
      {"Unit/essay.docx", " open", std::string(app_lib::reveal::kUnknownAction)},
      {"./Unit/essay.docx", "reveal", std::string(kNotInside)},
      {"Unit/../../outside/x.docx", "reveal", std::string(kNotInside)},
      {(notes / "Unit/essay.docx").string(), "reveal", std::string(kNotInside)},
      {"Unit/link.docx", "reveal", std::string(kNotInside)},
      {"Unit", "reveal", std::string(kNotInside)},
  };
  for (const Row& r : rows) {
    // A new launcher for each row means the first call belongs to that row. A success that
    // launched nothing gives an empty text, which matches no row.
    FakeLauncher launcher;
    auto done = reveal(r.rel, r.action, notes, launcher);
    EXPECT_EQ(done ? (launcher.calls.empty() ? "" : launcher.calls[0]) : done.error(), r.want)
        << r.rel << " " << r.action;
  }
  FakeLauncher unused;
  EXPECT_EQ(reveal("Unit/essay.docx", "open", std::nullopt, unused).error(), kNotInside);
}

TEST_F(Documents, DesktopLauncherAnswers) {
  using app_lib::reveal::Action;
  using app_lib::reveal::DesktopLauncher;
  const fs::path file = fs::canonical(notes / "Unit/essay.docx");
  const fs::path args = home.root / "args";
  auto gio = script(home.root / "gio", "printf '%s|' \"$@\" > " + args.string());
  ASSERT_TRUE(DesktopLauncher(gio).run(Action::Open, file, 5s));
  // The opener is handed a file URI rather than a bare path. The path is absolute, so its own
  // slash follows the two of the scheme.
  EXPECT_EQ(read(args), "open|--|file://" + file.string() + "|");
  // Three failures are told apart: a refusal by exit status, no reply within the limit, and an
  // opener that cannot be started.
  auto refuses = script(home.root / "gio-no", "exit 2");
  EXPECT_EQ(DesktopLauncher(refuses).run(Action::Open, file, 5s).error(), app_lib::reveal::kNoApp);
  auto hangs = script(home.root / "gio-hang", "sleep 30");
  EXPECT_EQ(DesktopLauncher(hangs).run(Action::Open, file, 200ms).error(),
            app_lib::reveal::kNoAnswer);
  EXPECT_TRUE(DesktopLauncher(home.root / "no-gio")
                  .run(Action::Open, file, 1s)
                  .error()
                  .starts_with("This computer has no app that opens that file ("));
}

}  // namespace

#include "shell/plugins/fs/fs.hpp"
#include "support/app_fixture.hpp"

namespace {

// Through the dispatcher: the notes folder a page wrote into settings.json confines nothing
// until the student has chosen it in the folder chooser.
class DocumentCommands : public lumora_test::AppFixture {
 protected:
  // The base fixture has to run first, because the data folder is asked of the app it creates.
  void SetUp() override {
    AppFixture::SetUp();
    data = app->paths().data_dir;
    home.write("elsewhere/sheet.csv", "a,b");
    fs::create_directories(data);
    std::ofstream(data / "settings.json")
        << shell::json{{"vaultPath", (home.root / "elsewhere").string()}}.dump();
  }
  lumora::testing::TempHome home;
  fs::path data;
};

TEST_F(DocumentCommands, RootIsTheFolderTheStudentChose) {
  const std::string csv = (home.root / "elsewhere/sheet.csv").string();
  // Each entry pairs a command name with its arguments. The csv could not be converted anyway, yet
  // the expected answer is about the folder, so the root is checked before the ending.
  const shell::json requests[] = {{"quicklook_preview", {{"rel", "sheet.docx"}}},
                                  {"office_to_pdf", {{"path", csv}}},
                                  {"vault_reveal", {{"rel", "sheet.csv"}, {"action", "reveal"}}}};
  for (const auto& r : requests) {
    auto got = call(r[0].get<std::string>(), r[1]);
    EXPECT_EQ(got.error(), kNotInside) << r[0];
  }
  // Stops the test if the plugin is missing, since its scope is used through this pointer next.
  auto* files = shell::plugins::fs::find(*app);
  ASSERT_NE(files, nullptr);
  files->scope().grant({(home.root / "elsewhere").string(), true});
  // Chosen: the commands go on to their own rules.
  EXPECT_EQ(call("office_to_pdf", shell::json{{"path", csv}}).error(),
            app_lib::office::kOnlyConverts);
  // The capital letter is deliberate: the request gets past the folder check and stops at the
  // action name, so no real file manager opens during the test.
  EXPECT_EQ(call("vault_reveal", shell::json{{"rel", "sheet.csv"}, {"action", "Reveal"}}).error(),
            app_lib::reveal::kUnknownAction);
  EXPECT_EQ(call("quicklook_preview", shell::json{{"rel", "sheet.csv"}}).error(),
            app_lib::quicklook::kOnlyPreviews);
}

}  // namespace
