// One copy per data folder, writers' own temporary names, and the sweep of what a crash left.
#include "shell/instance.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "shell/plugins/atomic_file.hpp"
#include "support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using shell::Instance;
using shell::plugins::Leftovers;
using shell::plugins::remove_leftovers;
using shell::plugins::temporary_sibling;
using shell::plugins::temporary_writer;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void touch(const fs::path& p, const std::string& text = "x") {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A process id that no process has any more.
pid_t gone_pid() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

std::string temp_name(const std::string& file, pid_t pid, int n = 1) {
  return "." + file + ".lumora-" + std::to_string(pid) + "-" + std::to_string(n) + ".tmp";
}

int exit_code(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Instance, ASecondClaimAsksTheHolderToShowItselfAndEnds) {
  lumora::testing::TempHome home;
  auto folder = home.root / "data" / "app";
  auto first = Instance::claim(folder, 2s);
  ASSERT_EQ(first.outcome, Instance::Outcome::Running) << first.error;
  std::atomic<int> shown{0};
  ASSERT_TRUE(first.instance->listen([&] { ++shown; }));
  for (int i = 1; i <= 3; ++i) {
    auto later = Instance::claim(folder, 2s);
    EXPECT_EQ(later.outcome, Instance::Outcome::HandedOver) << later.error;
    EXPECT_EQ(later.instance, nullptr);
    EXPECT_EQ(shown.load(), i);
  }
  // A holder that has stopped answering but still holds the folder (it is ending) keeps it
  // until the wait runs out, and a launch that gave up says why.
  first.instance->stop_listening();
  auto refused = Instance::claim(folder, 200ms);
  EXPECT_EQ(refused.outcome, Instance::Outcome::Failed);
  EXPECT_NE(refused.error.find("does not answer"), std::string::npos) << refused.error;
  EXPECT_EQ(shown.load(), 3);
  // Once it has gone the folder is free again.
  first.instance.reset();
  auto next = Instance::claim(folder, 2s);
  EXPECT_EQ(next.outcome, Instance::Outcome::Running) << next.error;
}

TEST(Instance, ALaunchWaitsForAHolderThatIsStillStarting) {
  lumora::testing::TempHome home;
  auto folder = home.root / "data" / "app";
  auto first = Instance::claim(folder, 2s);
  ASSERT_EQ(first.outcome, Instance::Outcome::Running);
  std::atomic<int> shown{0};
  std::thread starting([&] {
    std::this_thread::sleep_for(400ms);
    first.instance->listen([&] { ++shown; });
  });
  auto later = Instance::claim(folder, 5s);
  starting.join();
  EXPECT_EQ(later.outcome, Instance::Outcome::HandedOver) << later.error;
  EXPECT_EQ(shown.load(), 1);
}

TEST(Instance, ProcessesStartedTogetherLeaveOneRunningAndTheRestHandOver) {
  lumora::testing::TempHome home;
  // Deeper than a socket address can name, which the folder's descriptor gets around.
  auto folder = home.root / std::string(90, 'd') / std::string(90, 'e') / "app";
  constexpr int kCopies = 6;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kCopies; ++i) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(go[1]);
      char c;
      if (::read(go[0], &c, 1) != 0) ::_exit(90);  // released together when the pipe closes
      auto claim = Instance::claim(folder, 10s);
      if (claim.outcome == Instance::Outcome::HandedOver) ::_exit(0);
      if (claim.outcome != Instance::Outcome::Running) ::_exit(91);
      std::atomic<int> shown{0};
      claim.instance->listen([&] { ++shown; });
      for (int waited = 0; shown.load() < kCopies - 1 && waited < 1000; ++waited)
        std::this_thread::sleep_for(10ms);
      ::_exit(shown.load() == kCopies - 1 ? 10 : 92);
    }
    children.push_back(child);
  }
  ::close(go[0]);
  ::close(go[1]);
  std::multiset<int> codes;
  for (pid_t c : children) codes.insert(exit_code(c));
  std::multiset<int> want = {10};
  for (int i = 1; i < kCopies; ++i)
    want.insert(0);  // one ran, and was asked to show itself by each of the others
  EXPECT_EQ(codes, want);
}

TEST(Instance, TheLockGoesWithAHolderThatWasKilled) {
  lumora::testing::TempHome home;
  auto folder = home.root / "data" / "app";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto claim = Instance::claim(folder, 1s);
    if (!claim.instance || !claim.instance->listen([] {})) ::_exit(1);
    char c = 1;
    if (::write(ready[1], &c, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // Its socket is still there; nobody answers on it, and it is replaced.
  EXPECT_TRUE(fs::exists(fs::symlink_status(folder / ".lumora-instance.sock")));
  auto claim = Instance::claim(folder, 2s);
  ASSERT_EQ(claim.outcome, Instance::Outcome::Running) << claim.error;
  std::atomic<int> shown{0};
  ASSERT_TRUE(claim.instance->listen([&] { ++shown; }));
  EXPECT_EQ(Instance::claim(folder, 2s).outcome, Instance::Outcome::HandedOver);
  EXPECT_EQ(shown.load(), 1);
}

TEST(TemporaryNames, EachWriteHasItsOwnNameAndTheNameNamesItsWriter) {
  fs::path file = "/notes/week 1.md";
  auto a = temporary_sibling(file), b = temporary_sibling(file);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.parent_path(), file.parent_path());
  EXPECT_TRUE(a.filename().string().starts_with(".week 1.md.lumora-"));
  EXPECT_EQ(temporary_writer(a.filename().string()), ::getpid());
  int names[2];
  ASSERT_EQ(::pipe(names), 0);
  pid_t child = ::fork();
  if (child == 0) {
    std::string name = temporary_sibling(file).filename().string();
    ::_exit(::write(names[1], name.data(), name.size()) == ssize_t(name.size()) ? 0 : 1);
  }
  ::close(names[1]);
  char buf[256];
  ssize_t n = ::read(names[0], buf, sizeof buf);
  ASSERT_EQ(exit_code(child), 0);
  std::string theirs(buf, n > 0 ? std::size_t(n) : 0);
  EXPECT_EQ(temporary_writer(theirs), child) << theirs;

  struct Case {
    std::string name;
    std::optional<pid_t> writer;
  };
  const Case cases[] = {
      {".ai.json.lumora-12-3.tmp", 12},        {".a.lumora-b.md.lumora-7-1.tmp", 7},
      {"ai.json.tmp", std::nullopt},           {"ai.json.lumora-12-3.tmp", std::nullopt},
      {".lumora-12-3.tmp", std::nullopt},      {".x.lumora-12.tmp", std::nullopt},
      {".x.lumora--3.tmp", std::nullopt},      {".x.lumora-0-3.tmp", std::nullopt},
      {".x.lumora-12-.tmp", std::nullopt},     {".x.lumora-1a-3.tmp", std::nullopt},
      {".x.lumora-12-3.tmp.md", std::nullopt}, {".x.lumora-12-3.part", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(temporary_writer(c.name), c.writer) << c.name;
}

// Two copies saving one file through a shared temporary name failed saves and let readers see
// an empty file; with names of their own every save lands and every read is a whole file.
TEST(TemporaryNames, WritersOfOneFileNeverMeetInTheirTemporaryFiles) {
  lumora::testing::TempHome home;
  auto file = home.root / "data" / "ai.json";
  std::set<std::string> texts;
  auto text_of = [](int writer, int n) {
    return "{\n  \"writer\": " + std::to_string(writer) + ",\n  \"n\": " + std::to_string(n) +
           ",\n  \"pad\": \"" + std::string(4096, 'p') + "\"\n}";
  };
  ASSERT_TRUE(shell::plugins::write_atomically(file, text_of(0, 0)));
  std::vector<pid_t> writers;
  for (int w = 1; w <= 2; ++w) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failed = 0;
      for (int n = 0; n < 400; ++n)
        if (!shell::plugins::write_atomically(file, text_of(w, n))) ++failed;
      ::_exit(failed == 0 ? 0 : 1);
    }
    writers.push_back(child);
  }
  std::set<std::string> whole;
  whole.insert(text_of(0, 0));
  for (int w = 1; w <= 2; ++w)
    for (int n = 0; n < 400; ++n) whole.insert(text_of(w, n));
  int torn = 0, reads = 0;
  std::vector<int> codes;
  while (codes.size() < writers.size()) {
    ++reads;
    if (!whole.count(read(file))) ++torn;
    for (pid_t c : writers) {
      int status = 0;
      if (::waitpid(c, &status, WNOHANG) == c)
        codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
  }
  EXPECT_EQ(codes, std::vector<int>(writers.size(), 0)) << "a save failed";
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(file.parent_path()))
    left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"ai.json"});
}

TEST(Leftovers, OnlyTemporaryFilesOfWritersThatAreGoneAreRemoved) {
  lumora::testing::TempHome home;
  auto notes = home.root / "notes";
  auto outside = home.root / "outside";
  pid_t gone = gone_pid();
  // A running process of another program (its id is alive, its temporary files are not).
  pid_t other = ::fork();
  if (other == 0) {
    ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // A running copy of this program, writing right now.
  pid_t sibling = ::fork();
  if (sibling == 0) {
    for (;;) ::pause();
  }
  std::this_thread::sleep_for(200ms);  // the exec has replaced the program

  const std::vector<fs::path> removed = {
      notes / temp_name("week 1.md", gone),
      notes / "unit" / "deep" / temp_name("cells.md", gone, 7),
      notes / temp_name("other.md", other),
  };
  const std::vector<fs::path> kept = {
      notes / "week 1.md",
      notes / temp_name("mine.md", ::getpid()),
      notes / temp_name("sibling.md", sibling),
      notes / "ai.json.tmp",
      notes / "slides.pdf.part",
      notes / ".hidden",
      notes / (temp_name("x.md", gone) + ".md"),
      notes / ("x" + temp_name("y.md", gone)),
      outside / temp_name("outside.md", gone),
  };
  for (const auto& p : removed) touch(p);
  for (const auto& p : kept) touch(p);
  // Links are never followed, nor removed, and a folder of that name is not a file.
  fs::create_directory_symlink(outside, notes / "linked");
  fs::create_symlink(outside / temp_name("outside.md", gone), notes / temp_name("link.md", gone));
  fs::create_directories(notes / temp_name("folder", gone));

  EXPECT_EQ(remove_leftovers(notes), removed.size());
  for (const auto& p : removed) EXPECT_FALSE(fs::exists(p)) << p;
  for (const auto& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_TRUE(fs::is_symlink(notes / temp_name("link.md", gone)));
  EXPECT_TRUE(fs::is_directory(notes / temp_name("folder", gone)));

  // The app's own folders also lose the fixed names its writers once used.
  EXPECT_EQ(remove_leftovers(notes, {.fixed_names = true}), 1u);
  EXPECT_FALSE(fs::exists(notes / "ai.json.tmp"));
  EXPECT_TRUE(fs::exists(notes / "slides.pdf.part"));
  EXPECT_EQ(remove_leftovers(home.root / "missing"), 0u);

  ::kill(other, SIGKILL);
  ::kill(sibling, SIGKILL);
  ::waitpid(other, nullptr, 0);
  ::waitpid(sibling, nullptr, 0);
}

}  // namespace
