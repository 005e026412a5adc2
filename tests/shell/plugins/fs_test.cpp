/*
 * Drives the file plugin through the operations a page can call, on a real temporary folder, and
 * checks both the answer and what is on disk afterwards. Every test gets a fresh home and
 * application, so none depends on files another left. Most calls go out from the main window
 * through the fs helper, while byte payloads and calls from other windows use the shared helpers
 * directly. Watch events reach the fake window as scripts, so those tests have to pump the
 * platform before they can see one.
 */
#include <gtest/gtest.h>

#include <thread>

#include "fixture.hpp"

namespace {

using namespace plugin_test;

class FsTest : public ::testing::Test {
 protected:
  TempHome home;
  // Declared after home on purpose: members are built in this order, so the environment is ready
  // before the application starts, and they are destroyed in reverse, so the application goes
  // before its folder.
  Built b = build();

  shell::testing::CallResult fs(const std::string& op, json args) {
    // Qualified because the parameter named op hides the helper of that name.
    return plugin_test::op(b, "plugin:fs|" + op, std::move(args));
  }
  std::string forbidden(const stdfs::path& p) { return "forbidden path: " + p.string(); }
};

TEST_F(FsTest, NotesAndStoreFilesRoundTrip) {
  auto week = home.notes / "COMP1100/Week 01";
  // A path within reach that is not there answers false and not an error.
  EXPECT_FALSE(fs("exists", {{"path", home.notes.string()}}).value().get<bool>());
  ASSERT_FALSE(
      fs("mkdir", {{"path", week.string()}, {"options", {{"recursive", true}}}}).is_error());
  // Without the recursive option, making a folder that is already there fails.
  auto again = fs("mkdir", {{"path", week.string()}});
  EXPECT_TRUE(again.is_error());

  auto note = week / "lecture.md";
  ASSERT_FALSE(
      fs("write_text_file", {{"path", note.string()}, {"data", "# Lecture\n"}}).is_error());
  ASSERT_FALSE(fs("write_text_file",
                  {{"path", note.string()}, {"data", "more ✓\n"}, {"options", {{"append", true}}}})
                   .is_error());
  auto text = fs("read_text_file", {{"path", note.string()}});
  ASSERT_FALSE(text.is_error()) << text.error();
  EXPECT_EQ(text_of(text), "# Lecture\nmore ✓\n");

  // Bytes travel as the payload, the path in the header; createNew refuses to overwrite.
  auto pdf = week / "slides.pdf";
  // The zero and 0xff bytes would be cut or altered if the data were handled as text anywhere on
  // the way.
  shell::Bytes data = {0x25, 0x50, 0x44, 0x46, 0x00, 0xff};
  auto made = op_bytes(b, "plugin:fs|write_file", data,
                       {{"path", pdf.string()}, {"options", {{"createNew", true}}}});
  ASSERT_FALSE(made.is_error()) << made.error();
  EXPECT_TRUE(op_bytes(b, "plugin:fs|write_file", data,
                       {{"path", pdf.string()}, {"options", {{"createNew", true}}}})
                  .is_error());
  EXPECT_EQ(fs("read_file", {{"path", pdf.string()}}).answer.bytes, data);

  auto info = fs("stat", {{"path", pdf.string()}}).value();
  EXPECT_TRUE(info["isFile"].get<bool>());
  EXPECT_FALSE(info["isDirectory"].get<bool>());
  EXPECT_EQ(info["size"], 6);
  // Pins the unit to milliseconds: the same time in seconds would be near 1.7e9 and fail.
  EXPECT_GT(info["mtime"].get<double>(), 1.6e12);

  // The relative target is resolved from the link's own folder, so the link points at the note
  // beside it.
  stdfs::create_symlink("lecture.md", week / "shortcut.md");
  EXPECT_TRUE(
      fs("lstat", {{"path", (week / "shortcut.md").string()}}).value()["isSymlink"].get<bool>());
  auto listing = fs("read_dir", {{"path", week.string()}}).value();
  std::map<std::string, std::string> kinds;
  // The link flag is tested first, so an entry flagged as both a link and a file counts as a link.
  for (const auto& e : listing)
    kinds[e["name"]] = e["isSymlink"].get<bool>() ? "link"
                       : e["isFile"].get<bool>()  ? "file"
                                                  : "dir";
  EXPECT_EQ(kinds, (std::map<std::string, std::string>{
                       {"lecture.md", "file"}, {"slides.pdf", "file"}, {"shortcut.md", "link"}}));

  // A relative path is taken from the named folder.
  ASSERT_FALSE(
      fs("mkdir", {{"path", "widgets"}, {"options", {{"baseDir", "AppData"}, {"recursive", true}}}})
          .is_error());
  ASSERT_FALSE(
      fs("write_text_file",
         {{"path", "widgets/widget.json"}, {"data", "{}"}, {"options", {{"baseDir", "AppData"}}}})
          .is_error());
  // Reads the disk directly and not through the plugin, which proves that AppData stands for this
  // home's data folder.
  EXPECT_EQ(read(home.data / "widgets/widget.json"), "{}");
  // Without a base folder, a relative path is refused and not resolved against the process's
  // working directory.
  EXPECT_EQ(
      fs("read_text_file", {{"path", "x.md"}}).error(),
      "invalid args `path` for command `read_text_file`: a relative path needs a base folder");
}

TEST_F(FsTest, OutOfScopePathsAreRefusedAndNothingIsTouched) {
  write(home.data / "vessa.json", R"({"home":"orb"})");
  write(home.documents / "Taxes/return.pdf", "x");
  auto state = home.data / "vessa.json";
  EXPECT_EQ(fs("read_text_file", {{"path", state.string()}}).error(), forbidden(state));
  EXPECT_EQ(fs("write_text_file", {{"path", state.string()}, {"data", "{}"}}).error(),
            forbidden(state));
  // Even asking whether the file exists is refused, so the answer gives away nothing about a
  // denied path.
  EXPECT_EQ(fs("exists", {{"path", state.string()}}).error(), forbidden(state));
  EXPECT_EQ(read(state), R"({"home":"orb"})");

  // This file does not exist, yet the refusal reads the same as for one that does, and the check
  // afterwards shows that no empty file was left behind.
  auto capture = home.data / "vessa-capture-0a1b2c.png";
  EXPECT_EQ(op_bytes(b, "plugin:fs|write_file", {1}, {{"path", capture.string()}}).error(),
            forbidden(capture));
  EXPECT_FALSE(stdfs::exists(capture));

  // The notes folder lies inside Documents, but its neighbours there are not in reach.
  auto taxes = home.documents / "Taxes/return.pdf";
  EXPECT_EQ(fs("read_file", {{"path", taxes.string()}}).error(), forbidden(taxes));
  // A hidden name is refused even inside the notes folder, and the recursive option does not get
  // round that.
  auto hidden = home.notes / ".obsidian";
  EXPECT_EQ(fs("mkdir", {{"path", hidden.string()}, {"options", {{"recursive", true}}}}).error(),
            forbidden(hidden));
  EXPECT_FALSE(stdfs::exists(hidden));
  EXPECT_EQ(fs("open", {{"path", state.string()}, {"options", {{"write", true}}}}).error(),
            forbidden(state));

  // From a companion window the operation is not granted at all.
  auto from_orb = op(b, "plugin:fs|read_dir", {{"path", home.notes.string()}}, "vessa-orb");
  EXPECT_EQ(from_orb.error(),
            "fs.read_dir not allowed. Permissions associated with this command: fs:allow-read-dir");
}

TEST_F(FsTest, ABatchReadAnswersEachFileOnItsOwn) {
  write(home.notes / "a.md", "# A\n");
  // 64 bytes, twice the limit of 32 passed below.
  write(home.notes / "big.md", std::string(64, 'x'));
  // In order: a valid é, a lone 0xff, a three-byte sequence cut after two bytes, an encoded
  // surrogate of three bytes and a valid emoji. At 16 bytes in all it stays under the limit.
  write(home.notes / "bad.md", "h\xc3\xa9\xff \xe2\x82 \xed\xa0\x80 \xf0\x9f\x98\x80");
  write(home.data / "ai.json", "{}");
  stdfs::create_directories(home.notes / "folder.md");
  // The name ai.md is within reach, but it leads to the same file as the denied ai.json, so going
  // by the name alone would let it through.
  stdfs::create_hard_link(home.data / "ai.json", home.notes / "ai.md");
  auto at = [&](const char* name) { return (home.notes / name).string(); };
  json paths = {at("a.md"),
                at("big.md"),
                at("bad.md"),
                at("gone.md"),
                at("folder.md"),
                at("ai.md"),
                (home.data / "ai.json").string()};
  // The call as a whole succeeds although three of the seven files cannot be read. Answers come in
  // the order of the paths, and a failure sits in its own entry.
  auto r = fs("read_text_files", {{"paths", paths}, {"options", {{"maxBytes", 32}}}});
  ASSERT_FALSE(r.is_error()) << r.error();
  auto out = r.value();
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[0]["text"], "# A\n");
  EXPECT_EQ(out[0]["size"], 4);
  EXPECT_GT(out[0]["mtime"].get<double>(), 1.6e12);
  EXPECT_FALSE(out[1].contains("text")) << "over the limit: its size only";
  EXPECT_EQ(out[1]["size"], 64);
  // Ill-formed UTF-8 reads as U+FFFD as the page's decoder has it: one for a cut sequence, one
  // for each byte of an encoded surrogate.
  EXPECT_EQ(out[2]["text"], "h\xc3\xa9\uFFFD \uFFFD \uFFFD\uFFFD\uFFFD \xf0\x9f\x98\x80");
  // Only part of the message is compared, as the system supplies this wording.
  EXPECT_NE(out[3]["error"].get<std::string>().find("No such file"), std::string::npos);
  EXPECT_TRUE(out[4]["isDirectory"].get<bool>());
  EXPECT_FALSE(out[4].contains("text"));
  EXPECT_EQ(out[5]["error"], forbidden(home.notes / "ai.md"));
  EXPECT_EQ(out[6]["error"], forbidden(home.data / "ai.json"));

  // What the caller already holds is not read again.
  json known = {{at("a.md"), {{"size", out[0]["size"]}, {"mtime", out[0]["mtime"]}}},
                {at("bad.md"), {{"size", 1}, {"mtime", out[2]["mtime"]}}}};
  auto again =
      fs("read_text_files", {{"paths", {at("a.md"), at("bad.md")}}, {"known", known}}).value();
  // a.md matches in both size and time, so it is not sent again. bad.md was given its true time
  // but a size of 1 where the file has 16 bytes, and one mismatch is enough to have it read.
  EXPECT_TRUE(again[0]["same"].get<bool>());
  EXPECT_FALSE(again[0].contains("text"));
  EXPECT_TRUE(again[1].contains("text"));

  // A single string in place of the list fails the whole call and not just one entry.
  EXPECT_TRUE(fs("read_text_files", {{"paths", "a.md"}}).is_error());
  // The list is empty, so no path is there to be refused: the window's missing permission alone
  // stops the call.
  EXPECT_EQ(op(b, "plugin:fs|read_text_files", {{"paths", json::array()}}, "vessa-orb").error(),
            "fs.read_text_files not allowed. Permissions associated with this command: "
            "fs:allow-read-text-files");
}

TEST_F(FsTest, ABatchReadIsBoundedInPathsAndText) {
  write(home.notes / "a.md", "# A\n");
  json many = json::array();
  // One path over the limit of 1000. Repeats of one file are enough, because paths are counted and
  // not distinct files.
  for (int i = 0; i < 1001; ++i) many.push_back((home.notes / "a.md").string());
  EXPECT_EQ(fs("read_text_files", {{"paths", many}}).error(),
            "invalid args `paths` for command `read_text_files`: at most 1000 paths in one call; "
            "ask for the rest in another");
  // Dropping one path lands exactly on the limit, which is still allowed, and the repeated file is
  // answered once for each mention.
  many.erase(many.size() - 1);
  EXPECT_EQ(fs("read_text_files", {{"paths", many}}).value().size(), 1000u);

  // Two files whose texts together pass 64 MiB; sparse, so the disk holds next to nothing.
  auto big = [&](const char* name, std::uintmax_t mib) {
    write(home.notes / name, "");
    // Shifting by 20 turns MiB into bytes, so 33 becomes 34,603,008.
    stdfs::resize_file(home.notes / name, mib << 20);
    return (home.notes / name).string();
  };
  // 33 and 32 make 65 MiB, just past the limit, while either file alone stays below it. The
  // failure can therefore come only from the sum.
  json two = {big("one.md", 33), big("two.md", 32)};
  EXPECT_EQ(fs("read_text_files", {{"paths", two}}).error(),
            "couldn't read the files: more than 64 MiB of text in one call; read fewer at a time");
  // Text the caller already holds is not answered, so it does not count.
  auto first = fs("stat", {{"path", two[0]}}).value();
  // With the first file marked as held, only the second file's 32 MiB count and the same two paths
  // go through.
  json known = {{two[0].get<std::string>(), {{"size", first["size"]}, {"mtime", first["mtime"]}}}};
  auto out = fs("read_text_files", {{"paths", two}, {"known", known}});
  ASSERT_FALSE(out.is_error()) << out.error();
  EXPECT_TRUE(out.value()[0]["same"].get<bool>());
  EXPECT_EQ(out.value()[1]["text"].get<std::string>().size(), std::size_t{32} << 20);
}

TEST_F(FsTest, RenamesAndRemovesCheckEverythingTheyMove) {
  write(home.notes / "a.md", "a");
  write(home.documents / "Taxes/return.pdf", "x");
  write(home.data / "vessa.json", "{}");
  write(home.data / "exports/one.md", "1");
  write(home.notes / "Unit/.git/HEAD", "ref");
  write(home.notes / "Unit/week.md", "w");

  // The rows run in order and build on each other: the second moves the b.md that the first row
  // created. They cover a refused source, a refused target and whole folders.
  const struct {
    stdfs::path from, to;
    bool ok;
  } renames[] = {
      {home.notes / "a.md", home.notes / "b.md", true},
      {home.notes / "b.md", home.documents / "Taxes/b.md", false},
      {home.documents / "Taxes/return.pdf", home.notes / "return.pdf", false},
      {home.data / "vessa.json", home.data / "state.json", false},
      {home.data / "exports/one.md", home.data / "vessa.json", false},
      // a whole folder: its hidden entries stay hidden, so it may move
      {home.notes / "Unit", home.notes / "Unit 2", true},
      // $APPDATA would carry vessa.json to a name within reach
      {home.data, home.config / "old", false},
  };
  for (const auto& r : renames) {
    auto res = fs("rename", {{"oldPath", r.from.string()}, {"newPath", r.to.string()}});
    EXPECT_EQ(!res.is_error(), r.ok) << r.from << " -> " << r.to << ": " << res.error();
    // A rename that is allowed must take the source away, and a refused one must leave it where it
    // was.
    EXPECT_EQ(stdfs::exists(r.from), !r.ok) << r.from;
  }
  EXPECT_EQ(read(home.notes / "Unit 2/.git/HEAD"), "ref");

  // Removing a folder that holds something out of reach removes nothing.
  EXPECT_EQ(
      fs("remove", {{"path", home.data.string()}, {"options", {{"recursive", true}}}}).error(),
      forbidden(home.data / "vessa.json"));
  // This file could have been removed on its own, so its survival shows that the whole tree is
  // checked before the first removal.
  EXPECT_TRUE(stdfs::exists(home.data / "exports/one.md"));
  EXPECT_TRUE(fs("remove", {{"path", (home.data / "exports").string()}}).is_error());  // not empty
  ASSERT_FALSE(
      fs("remove", {{"path", (home.data / "exports").string()}, {"options", {{"recursive", true}}}})
          .is_error());
  EXPECT_FALSE(stdfs::exists(home.data / "exports"));

  // A link is removed as itself; its target stays.
  stdfs::create_symlink(home.documents / "Taxes/return.pdf", home.notes / "link.pdf");
  // The target is out of reach, but only the link's own path has to be allowed, since removing a
  // link does not touch what it points at.
  ASSERT_FALSE(fs("remove", {{"path", (home.notes / "link.pdf").string()}}).is_error());
  EXPECT_TRUE(stdfs::exists(home.documents / "Taxes/return.pdf"));
}

TEST_F(FsTest, FileHandlesWriteUntilClosed) {
  stdfs::create_directories(home.notes);
  auto log = home.notes / "transcript.md";
  auto opened =
      fs("open", {{"path", log.string()}, {"options", {{"write", true}, {"create", true}}}});
  ASSERT_FALSE(opened.is_error()) << opened.error();
  // The answer is a number that names the open file in later calls, so the write and the close
  // below pass no path.
  auto rid = opened.value().get<std::uint64_t>();
  std::string part = "line one\n";
  auto wrote =
      op_bytes(b, "plugin:fs|write", shell::Bytes(part.begin(), part.end()), {{"rid", rid}});
  ASSERT_FALSE(wrote.is_error()) << wrote.error();
  // The write answers with the number of bytes taken, here 9.
  EXPECT_EQ(wrote.value(), part.size());
  ASSERT_FALSE(op(b, "plugin:resources|close", {{"rid", rid}}).is_error());
  // Closing goes through the general resource operation, after which the number is unknown and a
  // late write fails without reaching the file.
  EXPECT_EQ(op_bytes(b, "plugin:fs|write", {1}, {{"rid", rid}}).error(), "resource not found");
  EXPECT_EQ(read(log), part);
}

// Waits for a channel message to the main window that mentions the text.
bool delivered(Built& b, const std::string& text, std::chrono::milliseconds limit) {
  // Scripts from earlier steps are searched too, so a test should wait for a name it has not used
  // before.
  auto window = std::dynamic_pointer_cast<shell::testing::FakeWindow>(b.app().window("main"));
  // Returns false once the limit has passed without a match, which is how the tests show that an
  // event did not come.
  return b.test.platform->pump_until(
      [&] {
        for (const auto& s : window->scripts())
          if (s.find(".channel(") != std::string::npos && s.find(text) != std::string::npos)
            return true;
        return false;
      },
      limit);
}

TEST_F(FsTest, WatchingReportsChangesInsideTheScopeOnly) {
  stdfs::create_directories(home.notes);
  // The number 7 is the page's channel for these events. A delay of 0 asks for no batching, so
  // changes are reported as they happen.
  auto started = fs("watch", {{"paths", {home.notes.string()}},
                              {"options", {{"recursive", true}, {"delayMs", 0}}},
                              {"onEvent", {{"__channel__", 7u}}}});
  ASSERT_FALSE(started.is_error()) << started.error();

  stdfs::create_directories(home.notes / "COMP1100");
  // The new folder has to be noticed before anything is written into it, or the change inside
  // could come before it is being watched.
  ASSERT_TRUE(delivered(b, "COMP1100", std::chrono::seconds(5)));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the new folder gets its monitor
  // Written before the visible note, so by the time week1.md is reported an event for this one
  // would have had its chance to arrive.
  write(home.notes / ".hidden-note.md", "x");
  write(home.notes / "COMP1100/week1.md", "x");
  EXPECT_TRUE(delivered(b, "week1.md", std::chrono::seconds(5)));
  EXPECT_FALSE(delivered(b, ".hidden-note.md", std::chrono::milliseconds(300)));

  ASSERT_FALSE(fs("unwatch", {{"rid", started.value()}}).is_error());
  write(home.notes / "after.md", "x");
  // The same kind of write was reported before unwatch, so half a second of silence means that the
  // watch has ended.
  EXPECT_FALSE(delivered(b, "after.md", std::chrono::milliseconds(500)));

  auto outside =
      fs("watch", {{"paths", home.documents.string()}, {"onEvent", {{"__channel__", 8u}}}});
  // The notes folder inside can be watched, but its parent would report on files out of reach, so
  // the watch is refused at the start. The paths are given as one string here, which is accepted
  // as well as a list.
  EXPECT_EQ(outside.error(), forbidden(home.documents));
}

TEST_F(FsTest, WatchingBatchesABurstOfChanges) {
  stdfs::create_directories(home.notes);
  auto started = fs("watch", {{"paths", home.notes.string()},
                              {"options", {{"delayMs", 300}}},
                              {"onEvent", {{"__channel__", 9u}}}});
  ASSERT_FALSE(started.is_error()) << started.error();
  // Five quick writes, meant to fall within the delay of 300 ms.
  for (int i = 0; i < 5; ++i) write(home.notes / ("n" + std::to_string(i) + ".md"), "x");
  ASSERT_TRUE(delivered(b, "n4.md", std::chrono::seconds(5)));
  // Longer than the delay, so a second batch still being collected is due by now. The drain then
  // delivers it before the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  b.test.platform->drain();
  auto window = std::dynamic_pointer_cast<shell::testing::FakeWindow>(b.app().window("main"));
  int batches = 0;
  // The comma after the 9 keeps a channel such as 90 from being counted.
  for (const auto& s : window->scripts())
    if (s.find(".channel(9,") != std::string::npos) ++batches;
  // Two and not one, because a slow machine may spread the writes over two delays. Reporting each
  // of the five files by itself would fail.
  EXPECT_LE(batches, 2);
}

}  // namespace

namespace {

using namespace plugin_test;

class FsReplaceTest : public ::testing::Test {
 protected:
  TempHome home;
  Built b = build();
};

TEST_F(FsReplaceTest, AWholeFileWriteReplacesThroughARenameAndKeepsThePermissionBits) {
  stdfs::create_directories(home.notes);
  auto note = home.notes / "draft.md";
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the plugin writes.
  std::ofstream(note) << "old text";
  // These bits are 0640, unlike the 0644 or 0600 a new file commonly gets, so they survive only if
  // the replacement takes them over from the old file.
  stdfs::permissions(
      note, stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read);
  auto before = stdfs::hard_link_count(note);
  ASSERT_FALSE(plugin_test::op(b, "plugin:fs|write_text_file",
                               {{"path", note.string()}, {"data", "new text"}})
                   .is_error());
  std::ifstream in(note);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new text");
  EXPECT_EQ(stdfs::status(note).permissions() & stdfs::perms::all,
            stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read);
  // The note has one link at the start. A replacement still joined to a second name would count
  // two.
  EXPECT_EQ(stdfs::hard_link_count(note), before);
  std::vector<std::string> names;
  // The order of a folder listing is unspecified, which does not matter while a single name is
  // expected.
  for (const auto& e : stdfs::directory_iterator(home.notes)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"draft.md"});  // no temporary file left beside it
}

}  // namespace
