/*
 * Checks which paths the file plugin's Scope lets through, using the fs scope configured for the
 * main-window capability and a temporary home. The fixture tests lay out files and links on disk
 * where they matter, then ask allows() with a Follow mode that says whether a link in the last
 * component is resolved. Together they fix the order of judgement: a deny beats configured and
 * granted folders alike, and a followed link is judged by its target. The last test exercises
 * Pattern alone, without the disk.
 */
#include <gtest/gtest.h>

#include "config/capabilities.hpp"
#include "fixture.hpp"

namespace {

using namespace plugin_test;
using shell::plugins::fs::Follow;
using shell::plugins::fs::Scope;

// Reads the application's own capability list, so a change to the configured paths shows up in
// these tests. An unknown identifier gives a null value.
json configured_file_scope() {
  for (const auto& cap : app_lib::config::capabilities())
    if (cap.identifier == "main-window") return cap.scopes["fs"];
  return {};
}

// The order of the members matters: scope's initialiser reads the folders of home, so home must be
// declared first. GoogleTest makes a new fixture object for each test, so grants don't carry over.
class ScopeTest : public ::testing::Test {
 protected:
  TempHome home;
  Scope scope{configured_file_scope(), {home.data, home.config, home.documents}};

  // Takes the link first and its target second, the reverse of create_symlink. The target need not
  // exist, and a relative one is resolved from the folder that holds the link.
  void link(const stdfs::path& at, const stdfs::path& to) {
    stdfs::create_directories(at.parent_path());
    stdfs::create_symlink(to, at);
  }
};

TEST_F(ScopeTest, ConfiguredPathsAllowAndDeny) {
  write(home.data / "vessa.json", "{}");
  write(home.data / "recordings/2025-03-01-0900/meta.json", "{}");
  const struct {
    stdfs::path path;
    bool allowed;
  } cases[] = {
      {home.data, true},
      {home.data / "settings.json", true},
      {home.data / "widgets/widget.json", true},
      {home.config, true},
      {home.config / "theme.json", true},
      {home.notes, true},
      {home.notes / "COMP1100/Week 01/lecture.md", true},
      // the back end's own files, though their folder is allowed
      {home.data / "vessa.json", false},
      {home.data / "vessa.json.tmp", false},
      {home.data / "calendar-hosts.json", false},
      {home.data / "vessa-capture-9f8e7d.png", false},
      {home.data / "vessa-capture-.png", false},
      {home.data / "vessa-capture-9f8e7d.jpg", true},
      {home.data / "ai.json", false},
      {home.data / "persisted-scope.json", false},
      {home.data / "persisted-scope.json.tmp", false},
      {home.data / "recordings", false},
      {home.data / "recordings/2025-03-01-0900/meta.json", false},
      {home.data / "voice/kokoro-1.0/voices/af_heart.bin", false},
      // hidden components are never matched by a wildcard
      {home.data / ".cache", false},
      {home.notes / ".obsidian/workspace.json", false},
      {home.notes / "COMP1100/.draft.md", false},
      // outside every allowed folder
      {home.documents, false},
      {home.documents / "Taxes/return.pdf", false},
      {home.root / ".ssh/id_ed25519", false},
      {home.notes / "../Taxes/return.pdf", false},
      {home.notes / "a/../b.md", true},
      {"/etc/passwd", false},
      {"/", false},
  };
  // Dot-dot is resolved before matching: a/../b.md stays in the notes folder and passes although
  // no folder "a" was made, while ../Taxes/return.pdf leaves it and is refused.
  for (const auto& c : cases) EXPECT_EQ(scope.allows(c.path, Follow::All), c.allowed) << c.path;
}

TEST_F(ScopeTest, SymbolicLinksAreJudgedWhereTheyLead) {
  write(home.data / "vessa.json", "{}");
  write(home.documents / "Taxes/return.pdf", "x");
  write(home.notes / "real.md", "x");
  stdfs::create_directories(home.notes / ".git");
  link(home.notes / "to-state.json", home.data / "vessa.json");
  link(home.notes / "to-taxes", home.documents / "Taxes");
  link(home.notes / "to-real.md", "real.md");
  link(home.notes / "to-hidden", ".git");
  // A link to a file that does not exist yet would create it there.
  link(home.notes / "future", home.data / "calendar-hosts.json");
  link(home.notes / "loop-a", home.notes / "loop-b");
  link(home.notes / "loop-b", home.notes / "loop-a");

  EXPECT_FALSE(scope.allows(home.notes / "to-state.json", Follow::All));
  EXPECT_FALSE(scope.allows(home.notes / "to-taxes/return.pdf", Follow::All));
  // The file is missing but its parent is a link, so the existing part of the path has to be
  // resolved before the new name is judged.
  EXPECT_FALSE(scope.allows(home.notes / "to-taxes/new.pdf", Follow::All));
  EXPECT_TRUE(scope.allows(home.notes / "to-real.md", Follow::All));
  EXPECT_FALSE(scope.allows(home.notes / "to-hidden/config", Follow::All));
  EXPECT_FALSE(scope.allows(home.notes / "future", Follow::All));
  EXPECT_FALSE(scope.allows(home.notes / "loop-a", Follow::All));
  // The link itself (lstat, remove, rename) sits in the notes folder.
  EXPECT_TRUE(scope.allows(home.notes / "to-state.json", Follow::NotLast));
}

TEST_F(ScopeTest, ANotesFolderThatIsItselfALinkStillWorks) {
  write(home.root / "Sync/Lumora/unit.md", "x");
  // create_symlink throws if something already stands at home.notes, so nothing may create that
  // folder before this line.
  link(home.notes, home.root / "Sync/Lumora");
  EXPECT_TRUE(scope.allows(home.notes / "unit.md", Follow::All));
  EXPECT_TRUE(scope.allows(home.notes / "new/note.md", Follow::All));
  EXPECT_FALSE(scope.allows(home.notes / ".trash/x.md", Follow::All));
  // The link's target under another name reaches only what the notes folder reaches.
  EXPECT_TRUE(scope.allows(home.root / "Sync/Lumora/unit.md", Follow::All));
  EXPECT_FALSE(scope.allows(home.root / "Sync/other.md", Follow::All));
}

TEST_F(ScopeTest, GrantsAddFoldersAndFilesButNeverBeatADeny) {
  const auto elsewhere = home.root / "OneDrive/Uni";
  EXPECT_FALSE(scope.allows(elsewhere / "note.md", Follow::All));

  int told = 0;
  scope.on_change([&] { ++told; });
  // The flag tells a folder grant from a file grant: true opens the tree below the path, false
  // opens that one file.
  scope.grant({elsewhere.string(), true});
  scope.grant({elsewhere.string(), true});  // already held: nothing new to tell
  scope.grant({(home.root / "Desktop/essay.docx").string(), false});
  scope.grant({home.data.string(), true});
  // Four grants give three notices: the repeated folder is silent, while home.data counts as new
  // although the configuration already allows it.
  EXPECT_EQ(told, 3);

  EXPECT_TRUE(scope.allows(elsewhere, Follow::All));
  EXPECT_TRUE(scope.allows(elsewhere / "deep/er/note.md", Follow::All));
  EXPECT_FALSE(scope.allows(elsewhere / ".git/config", Follow::All));
  EXPECT_TRUE(scope.allows(home.root / "Desktop/essay.docx", Follow::All));
  EXPECT_FALSE(scope.allows(home.root / "Desktop/other.docx", Follow::All));
  EXPECT_FALSE(scope.allows(home.data / "vessa.json", Follow::All));
  EXPECT_FALSE(scope.allows(home.data / "recordings/a/meta.json", Follow::All));
}

TEST(ScopePatterns, StarsStayInsideComponentsAndSkipDots) {
  using shell::plugins::fs::components;
  using shell::plugins::fs::Pattern;
  const struct {
    const char* pattern;
    const char* path;
    bool matches;
  } cases[] = {
      {"/a/*.png", "/a/x.png", true},
      {"/a/*.png", "/a/b/x.png", false},
      {"/a/*.png", "/a/.x.png", false},
      {"/a/.*", "/a/.x", true},
      {"/a/**", "/a", true},
      {"/a/**", "/a/b/c", true},
      {"/a/**", "/a/b/.c/d", false},
      {"/a/**/z", "/a/b/c/z", true},
      {"/a/**/z", "/a/z", true},
      {"/a/b", "/a/b/c", false},
      {"/a/x*y*z", "/a/xyyz", true},
      {"/a/x*y*z", "/a/xyzq", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Pattern::parse("/", c.pattern).matches(components(c.path)), c.matches)
        << c.pattern << " " << c.path;
}

}  // namespace
