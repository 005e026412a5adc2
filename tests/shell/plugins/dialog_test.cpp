// The open and save panels, the grants they make and the grants kept across a restart.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "fixture.hpp"

namespace {

using namespace plugin_test;

// The same note is read three times: refused before the pick, allowed after it, and allowed again
// by a second application built on the same home.
TEST(DialogGrants, APickedFolderStaysReachableAfterARestart) {
  TempHome home;
  auto uni = home.root / "OneDrive/Uni";
  write(uni / "COMP1100/week1.md", "# Week 1");
  write(uni / ".git/config", "[core]");
  auto note = (uni / "COMP1100/week1.md").string();
  {
    Built b = build();
    // The refusal here shows that the later read succeeds because of the pick and not because the
    // folder was in reach from the start.
    EXPECT_EQ(op(b, "plugin:fs|read_text_file", {{"path", note}}).error(),
              "forbidden path: " + note);
    // One queued answer holding one path: the next panel shown returns it.
    b.dialogs->picks = {{uni.string()}};
    auto picked = op(b, "plugin:dialog|open",
                     {{"options",
                       {{"directory", true},
                        {"recursive", true},
                        {"title", "Choose a folder for your notes"}}}});
    ASSERT_FALSE(picked.is_error()) << picked.error();
    EXPECT_EQ(picked.value(), uni.string());
    ASSERT_EQ(b.dialogs->asked.size(), 1u);
    EXPECT_TRUE(b.dialogs->asked[0].directory);
    EXPECT_EQ(b.dialogs->asked[0].title, "Choose a folder for your notes");
    EXPECT_EQ(text_of(op(b, "plugin:fs|read_text_file", {{"path", note}})), "# Week 1");
  }
  // The first application went out of scope with its block, so the grant can reach this one only
  // through what was written under the home.
  Built again = build();
  EXPECT_EQ(text_of(op(again, "plugin:fs|read_text_file", {{"path", note}})), "# Week 1");
  // The folder was granted recursively, yet a hidden entry inside it stays out of reach: a grant
  // does not lift the denial.
  auto hidden = (uni / ".git/config").string();
  EXPECT_EQ(op(again, "plugin:fs|read_text_file", {{"path", hidden}}).error(),
            "forbidden path: " + hidden);
  // The record of grants is the back end's alone.
  auto record = (home.data / "persisted-scope.json").string();
  // The file must exist first, or the refusal below would say nothing about protecting a record
  // that is really in use.
  EXPECT_TRUE(stdfs::exists(record));
  EXPECT_EQ(op(again, "plugin:fs|write_text_file", {{"path", record}, {"data", R"({"grants":[]})"}})
                .error(),
            "forbidden path: " + record);
}

TEST(DialogGrants, FilesJoinOneByOneAndACancelJoinsNothing) {
  TempHome home;
  write(home.root / "Desktop/a.pdf", "a");
  write(home.root / "Desktop/b.pdf", "b");
  write(home.root / "Desktop/c.pdf", "c");
  Built b = build();
  // Two answers are queued for two panels: the first picks a.pdf and b.pdf, the second is an empty
  // list, which stands for a cancel.
  b.dialogs->picks = {
      {(home.root / "Desktop/a.pdf").string(), (home.root / "Desktop/b.pdf").string()}, {}};
  auto picked =
      op(b, "plugin:dialog|open",
         {{"options",
           {{"multiple", true}, {"filters", {{{"name", "PDF"}, {"extensions", {"pdf"}}}}}}}});
  ASSERT_FALSE(picked.is_error()) << picked.error();
  EXPECT_EQ(picked.value().size(), 2u);
  EXPECT_EQ(b.dialogs->asked[0].filters.at(0).extensions, std::vector<std::string>{"pdf"});
  EXPECT_FALSE(
      op(b, "plugin:fs|read_file", {{"path", (home.root / "Desktop/b.pdf").string()}}).is_error());
  // c.pdf lies beside the picked files but was not picked. Together with the refused listing
  // below, this shows that picking files grants those files and not the folder around them.
  EXPECT_TRUE(
      op(b, "plugin:fs|read_file", {{"path", (home.root / "Desktop/c.pdf").string()}}).is_error());
  EXPECT_TRUE(op(b, "plugin:fs|read_dir", {{"path", (home.root / "Desktop").string()}}).is_error());

  auto cancelled = op(b, "plugin:dialog|open", {{"options", {{"directory", true}}}});
  // A cancel is a successful call whose value is null, so a page has to test for null and not for
  // an error.
  EXPECT_TRUE(cancelled.value().is_null());
}

TEST(DialogGrants, ASavePanelGrantsThePathToWrite) {
  TempHome home;
  Built b = build();
  auto target = home.root / "Desktop/Week 3 notes.docx";
  b.dialogs->picks = {{target.string()}};
  auto picked = op(b, "plugin:dialog|save",
                   {{"options", {{"defaultPath", "Week 3 notes.docx"}, {"multiple", true}}}});
  ASSERT_FALSE(picked.is_error()) << picked.error();
  EXPECT_EQ(picked.value(), target.string());  // a save panel picks one path
  EXPECT_EQ(b.dialogs->asked[0].kind, shell::plugins::dialog::Request::Kind::Save);
  // Neither the target nor its folder exists when the panel answers, so the grant has to work for
  // a path that is still to be created. The folder is made only now, ahead of the write.
  stdfs::create_directories(target.parent_path());
  EXPECT_FALSE(
      op_bytes(b, "plugin:fs|write_file", {'P', 'K'}, {{"path", target.string()}}).is_error());
  auto sibling = (home.root / "Desktop/other.docx").string();
  EXPECT_EQ(op_bytes(b, "plugin:fs|write_file", {'P'}, {{"path", sibling}}).error(),
            "forbidden path: " + sibling);
}

// The pick itself is answered as usual, but a file the application denies cannot be opened up by
// choosing it in a panel.
TEST(DialogGrants, APickedDeniedFileStaysDenied) {
  TempHome home;
  write(home.data / "vessa.json", "{}");
  Built b = build();
  b.dialogs->picks = {{(home.data / "vessa.json").string()}};
  op(b, "plugin:dialog|open", json::object());
  EXPECT_TRUE(op(b, "plugin:fs|read_text_file", {{"path", (home.data / "vessa.json").string()}})
                  .is_error());
}

// Message dialogs are the back end's: asked from any thread, shown on the main thread, answered
// once, and a dialog that cannot be shown answers no.
class AnsweringMessages : public shell::plugins::dialog::MessageDialogs {
 public:
  void show(shell::App& app, const std::string& label, const shell::plugins::dialog::Message& m,
            std::function<void(bool)> done) override {
    on_main = app.on_main_thread();
    asked.push_back(label + ": " + m.title);
    // Answers twice on purpose, yes and then no. The caller must see only the first, which the
    // test checks by counting answers and yeses.
    done(true);
    done(false);
  }
  bool on_main = false;
  std::vector<std::string> asked;
};

TEST(MessageDialogs, AskedFromAWorkerAndAnsweredOnce) {
  TempHome home;
  auto messages = std::make_unique<AnsweringMessages>();
  // The plugin takes ownership of the dialogs below, so this pointer is valid only while the
  // application lives.
  auto* seen = messages.get();
  shell::Builder b;
  b.plugin(shell::plugins::dialog::make(std::make_unique<ScriptedDialogs>(), std::move(messages)));
  auto test = shell::testing::make_test_app(std::move(b), app_lib::config::generate_context());
  auto* dialogs = test.app->plugin_as<shell::plugins::dialog::DialogPlugin>("dialog");
  ASSERT_NE(dialogs, nullptr);
  shell::plugins::dialog::Message m;
  m.title = "Allow a calendar download?";
  // Atomic because the answer may arrive on a different thread from the one that asks or polls.
  std::atomic<int> answers{0}, yes{0};
  std::thread worker([&] {
    dialogs->ask(*test.app, "main", m, [&](bool ok) {
      ++answers;
      yes += ok;
    });
  });
  // The worker is joined before the main loop is pumped. If ask waited for the answer, this join
  // would hang, since the dialog is shown on the main thread, which is busy here.
  worker.join();
  EXPECT_TRUE(test.platform->pump_until([&] { return answers > 0; }, std::chrono::seconds(5)));
  EXPECT_TRUE(seen->on_main);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(seen->asked, std::vector<std::string>{"main: Allow a calendar download?"});
  // Pages have no message operation.
  auto page = shell::testing::call(*test.app, *test.platform, "plugin:dialog|message",
                                   json{{"title", "x"}});
  EXPECT_TRUE(page.is_error());

  // A loop that takes no more work cannot show it: the answer is no.
  test.platform->closed = true;
  // Both flags start at the opposite of what is expected, so a callback that is not called cannot
  // pass. Plain bools are enough because the join below orders the worker's writes before the
  // reads.
  bool answered = false, said_yes = true;
  std::thread late([&] {
    dialogs->ask(*test.app, "main", m, [&](bool ok) {
      answered = true;
      said_yes = ok;
    });
  });
  // Nothing is pumped after this, so the no has to come without the help of the main loop.
  late.join();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(said_yes);
}

}  // namespace
