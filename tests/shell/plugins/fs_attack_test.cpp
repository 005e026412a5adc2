// The file plugin against a folder that something else changes under it: links swapped in by
// renames, hard links to protected files, pipes, and trees deep enough to punish a slow walk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "fixture.hpp"

namespace {

using namespace plugin_test;

class FsAttackTest : public ::testing::Test {
 protected:
  TempHome home;
  Built b = build();

  shell::testing::CallResult fs(const std::string& op, json args,
                                std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return shell::testing::call(b.app(), *b.test.platform, "plugin:fs|" + op, std::move(args),
                                "main", limit);
  }
  std::string forbidden(const stdfs::path& p) { return "forbidden path: " + p.string(); }
};

TEST_F(FsAttackTest, ALinkSwappedInByRenamesNeverLeadsOutside) {
  // A link out of the notes folder already sits inside it (a synced folder, a checkout).
  auto outside = home.root / "Outside";
  write(outside / "note.md", "OUTSIDE");
  write(home.notes / "unit/note.md", "inside");
  stdfs::create_symlink(outside, home.notes / "elsewhere");

  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    // The two names trade places atomically, over and over: "unit" is the folder or the link.
    auto a = (home.notes / "unit").string(), l = (home.notes / "elsewhere").string();
    while (!stop) ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, l.c_str(), RENAME_EXCHANGE);
  });
  int reads = 0, inside = 0, leaked = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < until) {
    auto r = fs("read_text_file", {{"path", (home.notes / "unit/note.md").string()}});
    ++reads;
    if (!r.is_error() && text_of(r) == "OUTSIDE") ++leaked;
    if (!r.is_error() && text_of(r) == "inside") ++inside;
    fs("write_text_file", {{"path", (home.notes / "unit/new.md").string()}, {"data", "x"}});
    fs("write_text_file", {{"path", (home.notes / "unit/log.md").string()},
                           {"data", "x"},
                           {"options", {{"append", true}}}});
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(leaked, 0) << "of " << reads << " reads";
  EXPECT_GT(inside, 0);
  EXPECT_FALSE(stdfs::exists(outside / "new.md"));
  EXPECT_FALSE(stdfs::exists(outside / "log.md"));
  EXPECT_EQ(read(outside / "note.md"), "OUTSIDE");
}

TEST_F(FsAttackTest, AHardLinkToAProtectedFileIsOutOfReach) {
  write(home.data / "ai.json", R"({"provider":"anthropic"})");
  write(home.data / "recordings/2025-03-01-0900/meta.json", R"({"title":"Lecture"})");
  stdfs::create_directories(home.notes);
  const struct {
    stdfs::path protected_file, link;
  } links[] = {
      {home.data / "ai.json", home.notes / "ai.json"},
      {home.data / "recordings/2025-03-01-0900/meta.json", home.notes / "meta.json"},
  };
  for (const auto& l : links) {
    SCOPED_TRACE(l.link);
    std::string before = read(l.protected_file);
    stdfs::create_hard_link(l.protected_file, l.link);
    const std::string path = l.link.string();
    EXPECT_EQ(fs("read_text_file", {{"path", path}}).error(), forbidden(l.link));
    EXPECT_EQ(fs("stat", {{"path", path}}).error(), forbidden(l.link));
    EXPECT_EQ(fs("open", {{"path", path}, {"options", {{"write", true}}}}).error(),
              forbidden(l.link));
    EXPECT_EQ(fs("write_text_file", {{"path", path}, {"data", "{}"}}).error(), forbidden(l.link));
    EXPECT_EQ(
        fs("write_text_file", {{"path", path}, {"data", "{}"}, {"options", {{"append", true}}}})
            .error(),
        forbidden(l.link));
    EXPECT_EQ(read(l.protected_file), before);
    EXPECT_EQ(stdfs::hard_link_count(l.protected_file), 2u);
  }
  // A hard link between two notes is an ordinary file.
  write(home.notes / "a.md", "a");
  stdfs::create_hard_link(home.notes / "a.md", home.notes / "b.md");
  EXPECT_EQ(text_of(fs("read_text_file", {{"path", (home.notes / "b.md").string()}})), "a");
}

TEST_F(FsAttackTest, APipeIsRefusedAtOnceAndCannotStallOtherReads) {
  stdfs::create_directories(home.notes);
  auto pipe = home.notes / "pipe.md";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  // Readers stuck on the pipe are let go at the end, so a failing run still ends.
  struct LetGo {
    std::string path;
    ~LetGo() {
      for (int i = 0; i < 64; ++i)
        if (int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
    }
  } let_go{pipe.string()};
  write(home.data / "settings.json", R"({"theme":"dark"})");
  for (int i = 0; i < 40; ++i) {
    auto r = fs("read_text_file", {{"path", pipe.string()}}, std::chrono::seconds(2));
    ASSERT_TRUE(r.answered) << "read " << i << " of the pipe never answered";
    EXPECT_EQ(r.error(), "couldn't read " + pipe.string() + ": not a regular file");
  }
  EXPECT_TRUE(fs("write_text_file",
                 {{"path", pipe.string()}, {"data", "x"}, {"options", {{"append", true}}}},
                 std::chrono::seconds(2))
                  .is_error());
  auto settings = fs("read_text_file", {{"path", (home.data / "settings.json").string()}},
                     std::chrono::seconds(2));
  ASSERT_TRUE(settings.answered);
  EXPECT_EQ(text_of(settings), R"({"theme":"dark"})");
}

// A chain of folders with a note at each level, made with descriptors: the whole path is longer
// than the system takes in one call.
void make_deep(const stdfs::path& top, int levels) {
  stdfs::create_directories(top);
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < levels; ++i) {
    int note = ::openat(fd, "n.md", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(note, 0);
    ::close(note);
    ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
    int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
    ASSERT_GE(fd, 0);
  }
  ::close(fd);
}

// What the file system itself needs to remove such a chain: the same unlinks, nothing judged.
void remove_deep(const stdfs::path& top) {
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  int depth = 0;
  for (struct stat st; ::fstatat(fd, "d", &st, AT_SYMLINK_NOFOLLOW) == 0; ++depth) {
    ::unlinkat(fd, "n.md", 0);
    int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  ::unlinkat(fd, "n.md", 0);
  for (; depth > 0; --depth) {
    int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = up;
    ::unlinkat(fd, "d", AT_REMOVEDIR);
  }
  ::close(fd);
  ASSERT_EQ(::rmdir(top.c_str()), 0);
}

TEST_F(FsAttackTest, ADeepTreeIsMovedAndRemovedInTimeLinearInItsEntries) {
  constexpr int kLevels = 2000;
  make_deep(home.notes / "deep", kLevels);
  make_deep(home.root / "baseline", kLevels);
  auto started = std::chrono::steady_clock::now();
  remove_deep(home.root / "baseline");
  // On a busy machine the unlinks alone take a while; the walk may add little to them.
  auto bound = std::chrono::seconds(1) + 2 * (std::chrono::steady_clock::now() - started);

  auto timed = [&](const std::string& op, json args) {
    auto started = std::chrono::steady_clock::now();
    auto r = fs(op, std::move(args), std::chrono::seconds(30));
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(r.answered && !r.is_error()) << op << ": " << r.error();
    EXPECT_LT(took, bound) << op << " took "
                           << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                           << " ms";
  };
  timed("rename", {{"oldPath", (home.notes / "deep").string()},
                   {"newPath", (home.notes / "moved").string()}});
  timed("remove", {{"path", (home.notes / "moved").string()}, {"options", {{"recursive", true}}}});
  EXPECT_FALSE(stdfs::exists(home.notes / "moved"));
}

TEST_F(FsAttackTest, ARecursiveRemoveLeavesAFolderHoldingADeniedEntryWhole) {
  // A hidden entry deep down is out of reach, so nothing of the tree goes.
  write(home.notes / "unit/a/b/c/.git/HEAD", "ref");
  write(home.notes / "unit/a/note.md", "n");
  EXPECT_EQ(
      fs("remove", {{"path", (home.notes / "unit").string()}, {"options", {{"recursive", true}}}})
          .error(),
      forbidden(home.notes / "unit/a/b/c/.git"));
  EXPECT_EQ(read(home.notes / "unit/a/note.md"), "n");
  EXPECT_EQ(read(home.notes / "unit/a/b/c/.git/HEAD"), "ref");
}

}  // namespace
