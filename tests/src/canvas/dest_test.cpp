/*
 * Checks where a download may be put and what its file may be called. confine_dest takes a wanted
 * folder and a list of roots and answers the canonical folder, creating it where needed, or an
 * error. refuse_symlink_or_dir then judges a single file path, and sanitize_filename turns a given
 * name into one that can be used. The folder tests work on real directories and links in a
 * temporary home, so they look at the disk as well as at the answer.
 */
#include "canvas/dest.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using app_lib::canvas::kOutsideRoots;

// notes/ and data/ are the roots; outside/ is not. Links lead in and out.
class ConfineDest : public ::testing::Test {
 protected:
  ConfineDest() {
    fs::create_directories(notes / "COMP1000" / "Lectures");
    fs::create_directories(data);
    fs::create_directories(outside);
    std::ofstream(notes / "brief.pdf") << "pdf";
    // away leaves the roots, unit leads to a folder inside them, and dangling points at a name
    // that does not exist.
    fs::create_directory_symlink(outside, notes / "away");
    fs::create_directory_symlink(notes / "COMP1000", notes / "unit");
    fs::create_symlink(home.root / "nowhere", notes / "dangling");
  }
  lumora::testing::TempHome home;
  // The root is made canonical first because answers are canonical and compared as paths. home has
  // to be declared above these members, which are initialized from it.
  fs::path notes = fs::canonical(home.root) / "notes";
  fs::path data = fs::canonical(home.root) / "data";
  fs::path outside = fs::canonical(home.root) / "outside";
};

TEST_F(ConfineDest, AnswersTheCanonicalFolderOrRefuses) {
  struct Case {
    fs::path dest;
    fs::path want;  // empty: refused
  };
  // Missing folders are created, and a link is followed as long as it ends inside a root:
  // notes/unit/Tutorials becomes notes/COMP1000/Tutorials. A relative path is refused, and so is
  // any of the paths with "..", even the one that would end up back in COMP1000.
  const Case cases[] = {
      {notes, notes},
      {notes / "COMP1000" / "Lectures", notes / "COMP1000" / "Lectures"},
      {notes / "COMP1000" / "Lectures" / "Week 01" / "slides" / "extra",
       notes / "COMP1000" / "Lectures" / "Week 01" / "slides" / "extra"},
      {notes / "." / "COMP1000" / "Exam" / "", notes / "COMP1000" / "Exam"},
      {notes / "unit" / "Tutorials", notes / "COMP1000" / "Tutorials"},
      {data / "downloads", data / "downloads"},
      {"notes/COMP1000", ""},
      {notes / "COMP1000" / ".." / "COMP1000", ""},
      {notes / "new" / "..", ""},
      {notes / "away", ""},
      {notes / "away" / "deeper" / "still", ""},
      {notes / "brief.pdf", ""},
      {notes / "brief.pdf" / "inside", ""},
      {outside / "x", ""},
      {home.root, ""},
      {"/", ""},
  };
  for (const auto& c : cases) {
    auto got = app_lib::canvas::confine_dest(c.dest, {notes, data});
    if (c.want.empty()) {
      ASSERT_FALSE(got) << c.dest;
      EXPECT_EQ(got.error(), kOutsideRoots);
    } else {
      ASSERT_TRUE(got) << c.dest << ": " << got.error();
      EXPECT_EQ(got.value(), c.want);
      EXPECT_TRUE(fs::is_directory(c.want));
    }
  }
  // A refusal must leave no folders behind, neither through the away link nor in front of a "..".
  EXPECT_FALSE(fs::exists(outside / "deeper"));
  EXPECT_FALSE(fs::exists(notes / "new"));
}

TEST_F(ConfineDest, RootsThatDoNotExistAreSkipped) {
  // A missing root is passed over and the next one still counts. With no root left, the folder is
  // refused like one outside.
  auto got = app_lib::canvas::confine_dest(data / "downloads", {home.root / "gone", data});
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got.value(), data / "downloads");
  auto none = app_lib::canvas::confine_dest(data, {home.root / "gone"});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), kOutsideRoots);
}

TEST_F(ConfineDest, AFolderThatCannotBeMadeSaysWhy) {
  // mkdir does not follow a dangling link, so nothing is created where it points.
  auto got = app_lib::canvas::confine_dest(notes / "dangling" / "x", {notes});
  ASSERT_FALSE(got);
  // The text in brackets is the system's for EEXIST: the name dangling is taken, although its
  // target is missing.
  EXPECT_EQ(got.error(), "Couldn't create the download folder (File exists)");
  EXPECT_FALSE(fs::exists(home.root / "nowhere"));
}

TEST_F(ConfineDest, TargetsThatAreLinksOrFoldersAreRefused) {
  std::ofstream(notes / "old.pdf") << "old";
  fs::create_symlink(notes / "old.pdf", notes / "link.pdf");
  struct Case {
    fs::path path;
    bool allowed;
  };
  // The link itself is judged and not its target, so link.pdf is refused although it points at a
  // regular file in the same folder. An existing regular file is allowed.
  const Case cases[] = {
      {notes / "missing.pdf", true}, {notes / "old.pdf", true},   {notes / "COMP1000", false},
      {notes / "link.pdf", false},   {notes / "dangling", false}, {notes / "away", false},
  };
  for (const auto& c : cases) {
    auto got = app_lib::canvas::refuse_symlink_or_dir(c.path);
    EXPECT_EQ(got.ok(), c.allowed) << c.path;
    if (!got) {
      EXPECT_EQ(got.error(), kOutsideRoots);
    }
  }
}

TEST(SanitizeFilename, MakesASafeNameThatIsNeverEmpty) {
  // 196 letters and ".pdf" make the 200 bytes. The limit is 150, so the stem is cut to 146 and the
  // extension is kept.
  const std::string stem200(196, 'a');
  const std::string long_ext = std::string(140, 'b') + "." + std::string(20, 'c');
  std::string accents;  // 100 two-byte letters
  for (int i = 0; i < 100; ++i) accents += "é";
  struct Case {
    std::string name, want;
  };
  // Slashes and control characters are removed, runs of dots shrink to one, and dots and spaces at
  // the ends go; if nothing remains, the name is made from the id. Windows device names get an
  // underscore, judged by the part before the first dot in either case. Cuts respect whole
  // letters: ".pdfx" leaves 145 bytes, which would split a two-byte letter, so 144 are kept. A
  // space left at the end of a cut stem goes too.
  const Case cases[] = {
      {"Week 1: Cells.pdf", "Week 1: Cells.pdf"},
      {"notes..final...pdf", "notes.final.pdf"},
      {".hidden", "hidden"},
      {"draft. ", "draft"},
      {" \u00a0 Lecture\u3000", "Lecture"},
      {"a/b\\c.txt", "abc.txt"},
      {"../../etc/passwd", "etcpasswd"},
      {std::string("bad\0name\x1f\x7f.pdf", 14), "badname.pdf"},
      {"tab\there\u0085.txt", "tabhere.txt"},
      {"Résumé – ünïcode.docx", "Résumé – ünïcode.docx"},
      {"", "file-42"},
      {"...", "file-42"},
      {" . . ", "file-42"},
      {"///", "file-42"},
      {"con.txt", "_con.txt"},
      {"LPT9", "_LPT9"},
      {"Aux.Tar.gz", "_Aux.Tar.gz"},
      {"nul", "_nul"},
      {"COM10.txt", "COM10.txt"},
      {"console.txt", "console.txt"},
      {"LPT0", "LPT0"},
      {stem200 + ".pdf", std::string(146, 'a') + ".pdf"},
      {long_ext, std::string(140, 'b') + "." + std::string(9, 'c')},
      {std::string(150, 'x'), std::string(150, 'x')},
      {std::string(151, 'x'), std::string(150, 'x')},
      {"." + std::string(160, 'x'), std::string(150, 'x')},
      {std::string(149, 'x') + "éz", std::string(149, 'x')},
      {std::string(146, 'x') + " " + std::string(20, 'y') + ".ab", std::string(146, 'x') + ".ab"},
      {accents + accents + ".pdfx", accents.substr(0, 144) + ".pdfx"},
  };
  for (const auto& c : cases) {
    std::string got = app_lib::canvas::sanitize_filename(c.name, 42);
    EXPECT_EQ(got, c.want) << c.name;
    // size counts bytes, not letters, so accented names reach the limit sooner.
    EXPECT_LE(got.size(), 150u) << c.name;
  }
}

}  // namespace
