/*
 * Checks how recordings are kept on disk: which ids are accepted, how meta.json is written and
 * parsed, and what listing, reading, deleting and sweeping do with the folders below a root. The
 * Store tests lay out folders with put and record and call the functions that take a root; the
 * last fixture goes through the app's commands, with the root in its data folder. Being live is
 * shared state outside the folders: mark_active shields a recording from delete and sweep until
 * mark_inactive, so Store clears its ids after each test.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "recordings.hpp"
#include "support/app_fixture.hpp"
#include "support/temp_home.hpp"

namespace lumora_test {
namespace {

namespace fs = std::filesystem;
using namespace app_lib::recordings;

// 24 * 60 * 60 * 1000 milliseconds, the unit of the times passed to the sweep.
constexpr std::uint64_t kDay = 86'400'000;
// Passed to the sweeps as the current time, so ages do not depend on the real clock.
constexpr std::uint64_t kNow = 1'750'000'000'000;

// Makes the missing parent folders and replaces a file that is already there; binary mode keeps
// the bytes as given.
void put(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// Digits are counted but not read as a date, so 99999999 passes. A slash or a leading "../" fails,
// which keeps an id from naming a path outside the root.
TEST(RecordingIds, ShapeOnly) {
  struct Case {
    const char* id;
    bool valid;
  } cases[] = {
      {"rec-20250301-091500", true},
      {"rec-99999999-999999", true},
      {"rec-2025031-091500", false},
      {"REC-20250301-091500", false},
      {"rec-20250301_091500", false},
      {"rec-2025030a-091500", false},
      {"rec-20250301-091500/", false},
      {"../20250301-091500", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(valid_id(c.id), c.valid) << c.id;
}

TEST(RecordingMeta, CompactJsonWithKeysInTheirOrder) {
  Meta m{"rec-20250301-091500",
         1740787200000,
         {{"chunk-000.m4a", 0, 300000}, {"chunk-001.m4a", 300000, 1234}}};
  // The exact text is compared, so a space or another order of keys fails the test.
  EXPECT_EQ(to_json(m), R"({"id":"rec-20250301-091500","startedAt":1740787200000,"chunks":[)"
                        R"({"file":"chunk-000.m4a","startMs":0,"durationMs":300000},)"
                        R"({"file":"chunk-001.m4a","startMs":300000,"durationMs":1234}]})");
  // The list with its live flag is the same text with the closing brace replaced: the substring
  // starts at that brace, the last character of the plain form.
  EXPECT_EQ(to_json(ChunkList{m, true}).substr(to_json(m).size() - 1), R"(,"live":true})");
  EXPECT_EQ(parse_meta(to_json(m)), m);
}

TEST(RecordingMeta, ReadingIsStrictButIgnoresUnknownKeys) {
  const char* chunk = R"({"file":"chunk-000.m4a","startMs":0,"durationMs":5})";
  // The top part brings its own trailing comma, so an empty string leaves startedAt out and the
  // JSON stays well formed.
  auto with = [&](std::string top, std::string c) {
    return R"({"id":"rec-20250301-091500",)" + top + R"("chunks":[)" + c + "]}";
  };
  // Each refused row differs from a readable text in one respect. A key given twice is refused,
  // whichever value would win, and one bad chunk refuses the whole text, not just that chunk.
  struct Case {
    const char* what;
    std::string text;
    bool reads;
  } cases[] = {
      {"whole", with(R"("startedAt":1,)", chunk), true},
      {"unknown keys",
       with(R"("startedAt":1,"x":[1],)",
            R"({"file":"chunk-000.m4a","startMs":0,"durationMs":5,"y":2})"),
       true},
      {"no startedAt", with("", chunk), false},
      {"startedAt twice", with(R"("startedAt":1,"startedAt":2,)", chunk), false},
      {"negative startedAt", with(R"("startedAt":-1,)", chunk), false},
      {"fractional startedAt", with(R"("startedAt":1.5,)", chunk), false},
      {"startedAt as text", with(R"("startedAt":"1",)", chunk), false},
      {"chunk without durationMs",
       with(R"("startedAt":1,)", R"({"file":"chunk-000.m4a","startMs":0})"), false},
      {"chunk key twice",
       with(R"("startedAt":1,)", R"({"file":"a","file":"b","startMs":0,"durationMs":5})"), false},
      {"negative startMs",
       with(R"("startedAt":1,)", R"({"file":"chunk-000.m4a","startMs":-3,"durationMs":5})"), false},
      {"chunks not a list", R"({"id":"rec-20250301-091500","startedAt":1,"chunks":{}})", false},
      {"cut short", with(R"("startedAt":1,)", chunk).substr(0, 40), false},
      {"not UTF-8", "{\"id\":\"rec-\xff\",\"startedAt\":1,\"chunks\":[]}", false},
      {"not an object", "[]", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_meta(c.text).has_value(), c.reads) << c.what;
}

TEST(RecordingMeta, WriteReplacesWholeAndALeftoverTmpDoesNoHarm) {
  lumora::testing::TempHome home;
  fs::path folder = home.root / "rec";
  fs::create_directories(folder);
  // Stands for a write that was cut short. The next write must replace it and leave no temporary
  // file behind.
  put(folder / "meta.json.tmp", "half a fi");
  Meta m{"rec-20250301-091500", 7, {}};
  ASSERT_TRUE(write_meta(folder, m));
  // Compares an optional with a Meta: a failed read is empty and so unequal too.
  EXPECT_EQ(read_meta(folder), m);
  EXPECT_FALSE(fs::exists(folder / "meta.json.tmp"));
  // A folder where the file should be makes the rename fail; the old file is not touched.
  fs::create_directories(home.root / "other" / "meta.json" / "x");
  EXPECT_FALSE(write_meta(home.root / "other", m));
}

class Store : public ::testing::Test {
 protected:
  // Must name each id that a test here marks active, or it stays live for the tests that follow.
  void TearDown() override {
    for (const auto& id : {"rec-20250301-091500", "rec-20250302-091500", "rec-20250303-091500"})
      mark_inactive(id);
  }
  fs::path folder(const std::string& id) { return root / id; }
  // Lays the chunks end to end, 10 ms each: they start at 0, 10, 20 and so on. The list is written
  // as given, bad names included, so the tests can see what a reader filters out.
  void record(const std::string& id, std::uint64_t started, std::vector<std::string> files) {
    Meta m{id, started, {}};
    std::uint64_t at = 0;
    for (const auto& f : files) {
      m.chunks.push_back({f, at, 10});
      at += 10;
      // A name with a slash is only listed; writing "../x" would put a file outside the
      // recording's folder.
      if (f.find('/') == std::string::npos) put(folder(id) / f, "audio of " + f);
    }
    // Needed when no file was written above, since put makes the folder only along with a file.
    fs::create_directories(folder(id));
    ASSERT_TRUE(write_meta(folder(id), m));
  }
  std::vector<std::string> listed(const std::string& id) {
    auto m = chunks_in(root, id);
    std::vector<std::string> names;
    for (const auto& c : m.value().chunks) names.push_back(c.file);
    return names;
  }

  lumora::testing::TempHome home;
  fs::path root = home.root / "recordings";
};

TEST_F(Store, ListingKeepsOnlyChunkFilesThatAreThere) {
  const std::string id = "rec-20250301-091500";
  // All of these but "../x" exist as files, so it is their names that drop them: two digits are
  // too few and .mp3 is the wrong ending, while four digits are fine.
  record(id, 5,
         {"chunk-000.m4a", "chunk-00.m4a", "chunk-001.mp3", "../x", "chunk-0001.m4a",
          "chunk-002.m4a"});
  // The opposite case: a good name in the list whose file is gone.
  fs::remove(folder(id) / "chunk-002.m4a");
  EXPECT_EQ(listed(id), (std::vector<std::string>{"chunk-000.m4a", "chunk-0001.m4a"}));
  auto list = listing_in(root, id);
  EXPECT_EQ(list.value().meta.started_at, 5u);
  EXPECT_FALSE(list.value().live);
  mark_active(id);
  EXPECT_TRUE(listing_in(root, id).value().live);

  // A well-formed id without a folder is an empty list, not an error; only a malformed id is
  // refused.
  EXPECT_EQ(to_json(listing_in(root, "rec-20250309-091500").value()),
            R"({"id":"rec-20250309-091500","startedAt":0,"chunks":[],"live":false})");
  EXPECT_EQ(listing_in(root, "rec-1").error(), "bad_id");
}

TEST_F(Store, AMetaWithoutStartedAtListsNothing) {
  const std::string id = "rec-20250301-091500";
  // The chunk file exists and is listed properly, so the missing startedAt alone makes the list
  // empty.
  put(folder(id) / "chunk-000.m4a", "x");
  put(folder(id) / "meta.json",
      R"({"id":"rec-20250301-091500","chunks":[{"file":"chunk-000.m4a","startMs":0,"durationMs":1}]})");
  EXPECT_TRUE(listed(id).empty());
}

TEST_F(Store, ChunkBytesReadsOnlyListedRegularFiles) {
  const std::string id = "rec-20250301-091500";
  record(id, 5, {"chunk-000.m4a", "chunk-001.m4a"});
  // The index is the position in the list, so 1 is the second chunk and 2 is already past the end.
  auto bytes = chunk_bytes(root, id, 1);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes.value().begin(), bytes.value().end()), "audio of chunk-001.m4a");
  EXPECT_EQ(chunk_bytes(root, id, 2).error(), "no_such_chunk");
  EXPECT_EQ(chunk_bytes(root, "rec-2025", 0).error(), "bad_id");
  // A link to a file elsewhere is listed (the listing follows links) but never read.
  put(home.root / "secret", "not audio");
  // A link cannot be created under a name that is taken.
  fs::remove(folder(id) / "chunk-000.m4a");
  fs::create_symlink(home.root / "secret", folder(id) / "chunk-000.m4a");
  EXPECT_EQ(listed(id).size(), 2u);
  EXPECT_EQ(chunk_bytes(root, id, 0).error(), "no_such_chunk");
}

TEST_F(Store, DeleteLeavesLiveRecordingsAndForgivesMissingOnes) {
  const std::string id = "rec-20250301-091500";
  record(id, 5, {"chunk-000.m4a"});
  mark_active(id);
  EXPECT_EQ(delete_in(root, id).error(), "recording_in_progress");
  EXPECT_TRUE(fs::exists(folder(id) / "chunk-000.m4a"));
  mark_inactive(id);
  EXPECT_TRUE(delete_in(root, id));
  EXPECT_FALSE(fs::exists(folder(id)));
  // The folder is already gone, and deleting again still succeeds.
  EXPECT_TRUE(delete_in(root, id));
  // One digit too many.
  EXPECT_EQ(delete_in(root, "rec-20250301-0915000").error(), "bad_id");
}

TEST_F(Store, SweepByRetention) {
  // The first two sit on either side of a 14-day limit: exactly 14 days old stays, one millisecond
  // older goes. The third is by far the oldest, and only being live saves it.
  const std::string kept = "rec-20250301-091500", old = "rec-20250302-091500",
                    live = "rec-20250303-091500";
  // Run before each case, because a sweep removes folders the next case needs. Clearing the root
  // removes the link itself, not the folder it points to.
  auto lay_out = [&] {
    fs::remove_all(root);
    record(kept, kNow - 14 * kDay, {"chunk-000.m4a"});
    record(old, kNow - 14 * kDay - 1, {"chunk-000.m4a"});
    record(live, 1, {"chunk-000.m4a"});
    mark_active(live);
    // Not recordings: a file, a link to a folder, a folder with another name.
    put(root / "rec-20250304-091500", "a file");
    fs::create_directories(home.root / "elsewhere");
    fs::create_directory_symlink(home.root / "elsewhere", root / "rec-20250305-091500");
    fs::create_directories(root / "photos");
  };
  // No limit removes nothing, 14 days removes only the older one, 0 days removes both that are not
  // live, and 30 days reaches neither.
  struct Case {
    std::optional<std::uint32_t> keep;
    std::uint32_t removed;
    bool kept_stays;
  } cases[] = {{std::nullopt, 0, true}, {14, 1, true}, {0, 2, false}, {30, 0, true}};
  for (const auto& c : cases) {
    lay_out();
    // 999 only labels the case without a limit in a failure message.
    EXPECT_EQ(sweep_in(root, c.keep, kNow), c.removed) << c.keep.value_or(999);
    EXPECT_EQ(fs::exists(folder(kept)), c.kept_stays);
    EXPECT_TRUE(fs::exists(folder(live)));
    EXPECT_TRUE(fs::exists(home.root / "elsewhere"));
    EXPECT_TRUE(fs::exists(root / "photos"));
    EXPECT_TRUE(fs::exists(root / "rec-20250304-091500"));
  }
  // A root that does not exist counts as nothing removed.
  EXPECT_EQ(sweep_in(home.root / "no-root", 0, kNow), 0u);
}

TEST_F(Store, SweepJudgesAFolderWithoutMetaByItsModificationTime) {
  const std::string id = "rec-20250301-091500";
  put(folder(id) / "chunk-000.m4a", "x");
  // Present but not readable, which the sweep treats like a missing list.
  put(folder(id) / "meta.json", "damaged");
  // Must run after the files are put in place, since adding an entry to a folder updates its
  // modification time.
  auto set_mtime = [&](std::uint64_t ms) {
    struct timespec times[2];
    // Whole seconds are enough here, as the ages tested lie a full day from the limit.
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(ms / 1000);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(utimensat(AT_FDCWD, folder(id).c_str(), times, 0), 0);
  };
  set_mtime(kNow - 13 * kDay);
  EXPECT_EQ(sweep_in(root, 14, kNow), 0u);
  set_mtime(kNow - 15 * kDay);
  EXPECT_EQ(sweep_in(root, 14, kNow), 1u);
}

class RecordingCommands : public AppFixture {
 protected:
  lumora::testing::TempHome home;  // before the app, which reads the folders at its start
  fs::path root() { return app->paths().data_dir / "recordings"; }
};

TEST_F(RecordingCommands, AnswerListsBytesAndCodes) {
  const std::string id = "rec-20250301-091500";
  // The folder is written directly, without a Recording, so the id is not live and can be deleted
  // below.
  put(root() / id / "chunk-000.m4a", "AAC");
  ASSERT_TRUE(write_meta(root() / id, Meta{id, 9, {{"chunk-000.m4a", 0, 3}}}));

  auto list = call("recording_chunks", json{{"id", id}});
  EXPECT_EQ(
      list.value().dump(),
      R"({"id":"rec-20250301-091500","startedAt":9,"chunks":[{"file":"chunk-000.m4a","startMs":0,"durationMs":3}],"live":false})");
  auto bytes = call("recording_chunk", json{{"id", id}, {"index", 0}});
  // The audio comes back as raw bytes, not as JSON.
  ASSERT_EQ(bytes.answer.kind, shell::Answer::Kind::Bytes);
  EXPECT_EQ(std::string(bytes.answer.bytes.begin(), bytes.answer.bytes.end()), "AAC");
  EXPECT_EQ(call("recording_chunk", json{{"id", id}, {"index", 1}}).error(), "no_such_chunk");
  EXPECT_EQ(call("recording_chunks", json{{"id", "../../x"}}).error(), "bad_id");
  EXPECT_TRUE(call("recording_chunk", json{{"id", id}}).is_error());  // the reader refuses it

  // Without keepDays, or with null, nothing is swept, although this recording started at
  // millisecond 9 and would be past a limit of days.
  EXPECT_EQ(call("recording_sweep", json::object()).value(), 0);
  EXPECT_EQ(call("recording_sweep", json{{"keepDays", nullptr}}).value(), 0);
  EXPECT_TRUE(call("recording_delete", json{{"id", id}}).value().is_null());
  EXPECT_FALSE(fs::exists(root() / id));
  // Not JSON, so the folder's modification time counts. That is only a moment ago, and keeping 0
  // days still removes it.
  put(root() / id / "meta.json", "old");
  EXPECT_EQ(call("recording_sweep", json{{"keepDays", 0}}).value(), 1);
  // Other windows never reach the recordings.
  EXPECT_EQ(call("recording_chunks", json{{"id", id}}, "vessa-popover").error(),
            "permission_denied");
}

}  // namespace
}  // namespace lumora_test
