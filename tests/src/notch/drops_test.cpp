// Files dropped on the notch: their names, filing into the notes folder, and the held list
// that the main window takes from.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>

#include "companion/notch/drops.hpp"
#include "src/notch/fixture.hpp"

namespace {

using namespace notch_test;
namespace fs = std::filesystem;

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

void write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// A file that can't be opened reads as an empty string, so tests check separately that a file is
// absent.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Leading dots and spaces go, as do separators, colons and control characters, including the
// two-byte ones from U+0080 to U+009F. What is left must be non-empty and at most 200 bytes. The
// limit counts bytes, not letters: 100 letters of two bytes fit exactly, and one more byte refuses
// the name instead of cutting it.
TEST(NotchSafeName, KeepsOnlyAUsableName) {
  struct Case {
    std::string in;
    std::optional<std::string> out;
  } cases[] = {
      {"notes.txt", "notes.txt"},
      {"..env", "env"},
      {"  . hidden ", "hidden"},
      {"a:b.txt", "ab.txt"},
      {"a/b", "ab"},
      {"tab\there\x7f", "tabhere"},
      {"c1\u0085\u009fgone", "c1gone"},
      {"report final.pdf", "report final.pdf"},
      {"...", std::nullopt},
      {" .. ", std::nullopt},
      {". .", std::nullopt},  // once "." itself, the folder the file would go into
      {". ..", std::nullopt},
      {". . .", std::nullopt},
      {"", std::nullopt},
      {"\x01\x02", std::nullopt},
      {repeat("\u00e9", 100), repeat("\u00e9", 100)},  // 200 bytes
      {repeat("\u00e9", 100) + "a", std::nullopt},     // 201 bytes
  };
  for (const auto& c : cases) EXPECT_EQ(safe_name(c.in), c.out) << c.in;
}

// The notes folder, the dropped files and the outside folder lie side by side in a temporary home,
// so a copy that strays from the notes folder can be seen.
class NotchFiling : public ::testing::Test {
 protected:
  void SetUp() override {
    root = home.root / "Notes";
    fs::create_directories(root);
    outside = home.root / "outside";
    fs::create_directories(outside);
  }
  fs::path source(const std::string& name, const std::string& bytes = "hello") {
    fs::path p = home.root / "drops" / name;
    write(p, bytes);
    return p;
  }
  shell::Result<std::string> file(const fs::path& from, std::optional<std::string> unit = {}) {
    return file_into(root, unit, from);
  }
  lumora::testing::TempHome home;
  fs::path root, outside;
};

TEST_F(NotchFiling, FilesIntoTheUnitOrTheInboxUnderAFreeName) {
  // The cases share one notes folder and must stay in this order, as each takes names the later
  // ones run into. A unit is trimmed before use, and one that isn't accepted, such as the
  // lower-case code, falls back to Inbox. The number goes before the last extension only, giving
  // "archive.tar 2.gz".
  struct Case {
    const char* name;
    std::optional<std::string> unit;
    const char* want;
  } cases[] = {
      {"notes.txt", "COMP1234", "COMP1234/notes.txt"},
      {"notes.txt", " COMP1234 ", "COMP1234/notes 2.txt"},
      {"notes.txt", "comp1234", "Inbox/notes.txt"},
      {"notes.txt", std::nullopt, "Inbox/notes 2.txt"},
      {"README", std::nullopt, "Inbox/README"},
      {"README", std::nullopt, "Inbox/README 2"},
      {"report.pdf", "12345", "12345/report.pdf"},
      {"report.pdf", "12345", "12345/report 2.pdf"},
      {"report.pdf", "12345", "12345/report 3.pdf"},
      {"archive.tar.gz", std::nullopt, "Inbox/archive.tar.gz"},
      {"archive.tar.gz", std::nullopt, "Inbox/archive.tar 2.gz"},
      {"..env", std::nullopt, "Inbox/env"},
  };
  for (const auto& c : cases) {
    // Each source holds its own name as its bytes, so the check below shows that the right file
    // was copied.
    auto filed = file(source(c.name, c.name), c.unit);
    // Stops at the first failure, since the names expected later depend on this file being there.
    ASSERT_TRUE(filed) << c.name << ": " << filed.error();
    EXPECT_EQ(filed.value(), c.want);
    EXPECT_EQ(read(root / c.want), c.name) << c.want;
  }
  // The dropped file stays where the student keeps it.
  EXPECT_TRUE(fs::exists(home.root / "drops" / "notes.txt"));
}

TEST_F(NotchFiling, NeverWritesThroughALinkOrOverAFile) {
  fs::create_directories(root / "Inbox");
  // A check that follows links would find this name free, and writing to it would create
  // planted.txt outside. The link itself has to count as a taken name.
  fs::create_symlink(outside / "planted.txt", root / "Inbox" / "notes.txt");  // dangling
  write(outside / "kept.txt", "keep me");
  // This link leads to a real file, which writing through it would overwrite. With both names
  // taken, the copy goes to "notes 3.txt".
  fs::create_symlink(outside / "kept.txt", root / "Inbox" / "notes 2.txt");
  auto filed = file(source("notes.txt", "new"));
  ASSERT_TRUE(filed) << filed.error();
  EXPECT_EQ(filed.value(), "Inbox/notes 3.txt");
  EXPECT_FALSE(fs::exists(outside / "planted.txt"));
  EXPECT_EQ(read(outside / "kept.txt"), "keep me");
  EXPECT_EQ(read(root / "Inbox" / "notes 3.txt"), "new");

  // A linked source is followed: the file it leads to is copied under the link's name.
  write(outside / "real.md", "real");
  fs::create_symlink(outside / "real.md", home.root / "drops" / "link.md");
  auto linked = file(home.root / "drops" / "link.md");
  ASSERT_TRUE(linked) << linked.error();
  EXPECT_EQ(read(root / linked.value()), "real");
  EXPECT_FALSE(fs::is_symlink(root / linked.value()));
}

TEST_F(NotchFiling, RefusesWhatCannotBeFiled) {
  fs::path fifo = home.root / "drops" / "pipe";
  fs::create_directories(fifo.parent_path());
  // Opening a pipe for reading normally waits for a writer, and there is none here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(home.root / "drops" / "folder");
  fs::create_directories(root / "Inbox");
  // The unit has a valid name, but its folder is a link out of the notes folder.
  fs::create_symlink(outside, root / "COMP1234");
  fs::create_directories(home.root / "drops" / "odd");
  // Three dots make a legal file name on disk, yet nothing is left once leading dots are removed.
  write(home.root / "drops" / "odd" / "...", "dots");

  struct Case {
    const char* name;
    fs::path root, source;
    std::optional<std::string> unit;
    const char* want;
  } cases[] = {
      {"folder", root, home.root / "drops" / "folder", {}, "Only files can be filed, not folders"},
      {"named pipe", root, fifo, {}, "Only files can be filed, not folders"},
      {"device", root, "/dev/zero", {}, "Only files can be filed, not folders"},
      {"missing", root, home.root / "drops" / "gone.txt", {}, "That file could not be read"},
      {"no usable name",
       root,
       home.root / "drops" / "odd" / "...",
       {},
       "That file has no usable name"},
      {"no notes folder",
       home.root / "nowhere",
       source("a.txt"),
       {},
       "Choose a notes folder in Settings first, then drop it again"},
      {"unit folder leads outside", root, source("b.txt"), "COMP1234",
       "That unit folder leads outside your notes folder, so nothing was copied"},
  };
  for (const auto& c : cases) {
    auto start = std::chrono::steady_clock::now();
    auto filed = file_into(c.root, c.unit, c.source);
    // A pipe may block and /dev/zero never ends, so each refusal must come without waiting or
    // reading to the end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
    ASSERT_FALSE(filed) << c.name;
    EXPECT_EQ(filed.error(), c.want) << c.name;
  }
  // Covers the linked unit folder: an error alone wouldn't show that nothing had been copied
  // first.
  EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(NotchFiling, StopsWhenEveryNumberedNameIsTaken) {
  fs::create_directories(root / "Inbox");
  write(root / "Inbox" / "full.txt", "first");
  // With "full.txt" itself this takes 9999 names. Numbering starts at 2 and stops at 9999, so
  // filing fails without trying 10000.
  for (int n = 2; n <= 9999; ++n)
    std::ofstream(root / "Inbox" / ("full " + std::to_string(n) + ".txt"));
  auto filed = file(source("full.txt", "late"));
  ASSERT_FALSE(filed);
  EXPECT_EQ(read(root / "Inbox" / "full.txt"), "first");
  EXPECT_FALSE(fs::exists(root / "Inbox" / "full 10000.txt"));
}

class NotchHeld : public NotchCommands {
 protected:
  fs::path dropped(const std::string& name, std::uint64_t size = 5) {
    fs::path p = home.root / "drops" / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << "hello";
    // Resizing makes a file of any size without writing all its bytes. The default of 5 is the
    // length of "hello" and leaves it unchanged.
    fs::resize_file(p, size);
    return p;
  }
  shell::testing::CallResult take(const std::string& token, const std::string& label = "main") {
    return call("vessa_notch_drop_take", {{"token", token}}, label);
  }
};

TEST_F(NotchHeld, HoldsUnderARandomTokenAndForgetsTheOldestOfFive) {
  auto first = hold(dropped("..env"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, "env");
  EXPECT_TRUE(std::regex_match(first->token, std::regex("[0-9a-f]{24}"))) << first->token;
  EXPECT_EQ(first->to_json().dump(), R"({"token":")" + first->token + R"(","name":"env"})");
  // Refused in turn are a name with nothing usable in it, one that isn't valid UTF-8, and a path
  // ending in a slash, which has no file name.
  EXPECT_FALSE(hold(home.root / "drops" / ". ."));
  EXPECT_FALSE(hold(home.root / "drops" / "bad\xff.txt"));
  EXPECT_FALSE(hold(home.root / "drops/"));

  std::vector<Held> later;
  // Four more make five holds in all, one above the limit, so the first is pushed out.
  for (int i = 2; i <= 5; ++i) later.push_back(*hold(dropped("f" + std::to_string(i))));
  EXPECT_NE(later[0].token, first->token);
  EXPECT_EQ(with_shared([](Shared& s) { return s.held.size(); }), kMaxHeld);
  EXPECT_EQ(take(first->token).error(), kNoLongerAttached);
  // The four later files can all be taken, so only the oldest was dropped.
  for (const auto& h : later) EXPECT_EQ(take(h.token).answer.kind, shell::Answer::Kind::Bytes);
}

TEST_F(NotchHeld, TakesTheBytesOnceFromTheMainWindowOnly) {
  auto held = *hold(dropped("notes.txt"));
  EXPECT_EQ(take(held.token, "vessa-popover").error(), kTakeRefused);
  EXPECT_EQ(take(held.token, "vessa-orb").error(), kTakeRefused);
  // Succeeds after two refusals, so asking from the wrong window doesn't use up the token.
  auto taken = take(held.token);
  ASSERT_EQ(taken.answer.kind, shell::Answer::Kind::Bytes) << taken.error();
  EXPECT_EQ(std::string(taken.answer.bytes.begin(), taken.answer.bytes.end()), "hello");
  EXPECT_EQ(take(held.token).error(), kNoLongerAttached);

  auto forgotten = *hold(dropped("other.txt"));
  // Unlike taking, forgetting is open to the popover.
  EXPECT_EQ(call("vessa_notch_drop_forget", {{"token", forgotten.token}}, "vessa-popover").value(),
            nullptr);
  EXPECT_EQ(take(forgotten.token).error(), kNoLongerAttached);
  // An unknown token is no error, so forgetting twice does no harm. Leaving the token out is one.
  EXPECT_EQ(call("vessa_notch_drop_forget", {{"token", "unknown"}}).value(), nullptr);
  EXPECT_TRUE(call("vessa_notch_drop_forget", json::object()).is_error());
}

TEST_F(NotchHeld, AttachesUpToThirtyMebibytes) {
  auto exact = *hold(dropped("exact.bin", kMaxAttachmentBytes));
  auto over = *hold(dropped("over.bin", kMaxAttachmentBytes + 1));
  auto taken = take(exact.token);
  ASSERT_EQ(taken.answer.kind, shell::Answer::Kind::Bytes) << taken.error();
  EXPECT_EQ(taken.answer.bytes.size(), kMaxAttachmentBytes);
  // The size in the message is above the limit it names, even for a file one byte too large.
  EXPECT_EQ(take(over.token).error(), "That file is 31 MB. Attachments can be up to 30 MB each.");
  // The failed take has used up the token too, so the file must be dropped again.
  EXPECT_EQ(take(over.token).error(), kNoLongerAttached);
}

TEST_F(NotchHeld, RefusesPipesDevicesAndFoldersWithoutWaitingOnThem) {
  fs::path fifo = home.root / "drops" / "pipe";
  fs::create_directories(fifo.parent_path());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(home.root / "drops" / "folder");
  auto gone = dropped("gone.txt");
  // The device is spelled as an fs::path because all items in the list must have one type.
  for (fs::path p : {fifo, fs::path("/dev/zero"), home.root / "drops" / "folder", gone}) {
    auto held = hold(p);
    ASSERT_TRUE(held) << p;
    // Removed only after it is held: holding looks at the name, and the file is read when it is
    // taken.
    if (p == gone) fs::remove(gone);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(take(held->token).error(), kUnreadable) << p;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << p;
  }
}

}  // namespace
