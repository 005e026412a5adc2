// "Explain my screen" through a fake picker, and the real resampling on pictures made here.
#include "screen.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <fstream>
#include <regex>

#include "shell/screen.hpp"
#include "src/companion_fixture.hpp"

namespace {

using namespace companion_test;
namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

// A picker that writes what the test says, and a resampler that can fail.
struct FakeDesktop {
  bool permitted = true;
  int requests = 0;
  std::optional<std::string> writes;  // nothing: the student pressed Escape
  // An empty string means success: desktop() turns any other text into a failed Status carrying
  // it.
  std::string pick_fails_with, shrink_fails_with;
  bool hold = false;  // keeps the pick open until the test ends it
  // With hold set, the callback of the pick waits here; the capture stays unfinished until the
  // test calls it.
  std::function<void(shell::Status)> held;
  // Every path a pick was given is kept in call order, even when nothing was written to it, so
  // no_capture_left() can look for leftovers after failures too.
  std::vector<fs::path> paths;
  int shrinks = 0;

  // The lambdas hold a pointer to this object, so it must outlive its time as the installed
  // desktop.
  app_lib::screen::Desktop desktop() {
    return {
        [this] { return permitted; }, [this] { ++requests; },
        [this](const fs::path& path, std::function<void(shell::Status)> done) {
          paths.push_back(path);
          // The temporary stream closes at the end of this statement, so the bytes are on disk
          // before done runs. An empty string still creates a file of zero bytes, while nullopt
          // creates none.
          if (writes) std::ofstream(path, std::ios::binary) << *writes;
          if (hold) return void(held = std::move(done));
          done(pick_fails_with.empty() ? shell::Status{} : shell::Status::failure(pick_fails_with));
        },
        [this](const fs::path&, int longest) {
          // The file is never touched here, so what comes back afterwards is exactly what the
          // picker wrote, whether this reports success or failure.
          ++shrinks;
          EXPECT_EQ(longest, 1568);
          return shrink_fails_with.empty() ? shell::Status{}
                                           : shell::Status::failure(shrink_fails_with);
        }};
  }
};

class Capture : public Companion {
 protected:
  void SetUp() override {
    Companion::SetUp();
    app_lib::screen::use_desktop(fake.desktop());
    window("vessa-popover").visible = true;
  }
  // The real desktop goes back in before the fixture's fake is destroyed, since the installed
  // lambdas point into it. The counter is global, so it is zeroed to keep a test that stopped in
  // the middle of a capture from affecting the next one.
  void TearDown() override {
    app_lib::screen::use_desktop(app_lib::screen::x11_desktop());
    app_lib::companion::CAPTURES_RUNNING = 0;
    Companion::TearDown();
  }
  // Draining after the answer runs what is still queued on the platform, so the calls recorded on
  // the popover are complete when a test compares them.
  shell::testing::CallResult capture() {
    auto r = call("vessa_screen_capture", json::object(), "vessa-popover");
    made.platform->drain();
    return r;
  }
  // Checks the paths handed to the picker, so it is also true when no pick took place.
  bool no_capture_left() {
    for (const auto& p : fake.paths)
      if (fs::exists(p)) return false;
    return true;
  }

  FakeDesktop fake;
};

TEST_F(Capture, AnswersThePictureAsBase64AndLeavesNoFile) {
  fake.writes = "a picture";
  auto r = capture();
  EXPECT_EQ(r.value(), app_lib::screen::base64("a picture"));
  EXPECT_EQ(fake.shrinks, 1);
  ASSERT_EQ(fake.paths.size(), 1u);
  EXPECT_EQ(fake.paths[0].parent_path(), app().paths().data_dir);
  // regex_match must cover the whole name: the prefix, sixteen lowercase hex digits and the
  // extension.
  EXPECT_TRUE(std::regex_match(fake.paths[0].filename().string(),
                               std::regex("vessa-capture-[0-9a-f]{16}\\.png")));
  EXPECT_TRUE(no_capture_left());
  auto& popover = window("vessa-popover");
  EXPECT_EQ(popover.calls, (Calls{"hide", "show", "focus"}));
  EXPECT_EQ(app_lib::companion::CAPTURES_RUNNING, 0);
}

TEST_F(Capture, EachOutcomeShowsThePopoverAgainAndLeavesNoFile) {
  struct Case {
    const char* name;
    // nullopt leaves no file and an empty string leaves an empty one; both must end as "No window
    // was picked".
    std::optional<std::string> writes;
    std::string pick_fails, shrink_fails;
    std::string answer;
    bool error;
  };
  // The limit counts the bytes of the picture, not of its base64 text: 5,200,000 bytes pass
  // although they encode to 6,933,336 characters, and one byte more is refused.
  const std::string exact(5'200'000, 'x');
  // A failed resampling is no error: the answer is then the picture as it was picked. A failed
  // pick is one even though "half" was already written, and that partial file must be gone as
  // well.
  for (const auto& c : std::vector<Case>{
           {"Escape", std::nullopt, "", "", "No window was picked", true},
           {"an empty picture", "", "", "", "No window was picked", true},
           {"too large after resampling", exact + "x", "", "",
            "That window came back too large to send", true},
           {"exactly at the limit", exact, "", "", app_lib::screen::base64(exact), false},
           {"the resampling failed", "small", "", "no such tool", app_lib::screen::base64("small"),
            false},
           {"the picker failed", "half", "another program holds the pointer", "",
            "The desktop could not capture that window (another program holds the pointer)", true},
       }) {
    fake.writes = c.writes;
    fake.pick_fails_with = c.pick_fails;
    fake.shrink_fails_with = c.shrink_fails;
    // The window lives through all rows, so its record is emptied to compare one capture at a
    // time.
    window("vessa-popover").calls.clear();
    auto r = capture();
    EXPECT_EQ(r.is_error(), c.error) << c.name;
    EXPECT_EQ(c.error ? json(r.error()) : r.value(), json(c.answer)) << c.name;
    EXPECT_EQ(window("vessa-popover").calls, (Calls{"hide", "show", "focus"})) << c.name;
    EXPECT_TRUE(no_capture_left()) << c.name;
  }
  EXPECT_EQ(app_lib::companion::CAPTURES_RUNNING, 0);
}

TEST_F(Capture, WithoutThePermissionThePopoverIsNotTouched) {
  fake.permitted = false;
  auto r = capture();
  EXPECT_EQ(r.error(), app_lib::screen::kNoPermission);
  EXPECT_TRUE(window("vessa-popover").calls.empty());
  EXPECT_TRUE(fake.paths.empty());
  EXPECT_EQ(call("vessa_screen_status").value(), false);
  EXPECT_EQ(call("vessa_screen_request").value(), false);
  // A capture, a status query and a request have run by now, and together they asked the desktop
  // once: a refused capture must not raise the question by itself.
  EXPECT_EQ(fake.requests, 1);
  fake.permitted = true;
  // The fake's request changes nothing, so the answer follows the permission as it stands when the
  // command runs.
  EXPECT_EQ(call("vessa_screen_request").value(), true);
}

TEST(ScreenPermission, X11GrantsIt) {
  auto d = app_lib::screen::x11_desktop();
  EXPECT_TRUE(d.permitted());
  d.request();
  EXPECT_TRUE(d.permitted());
}

TEST_F(Capture, TwoCapturesUseTwoNames) {
  fake.writes = "p";
  capture();
  capture();
  ASSERT_EQ(fake.paths.size(), 2u);
  EXPECT_NE(fake.paths[0], fake.paths[1]);
}

// The invoke is sent by hand because capture() comes back with the answer, and there is none while
// the pick is held open.
TEST_F(Capture, ADockedPopoverStaysDockedWhileTheStudentPicks) {
  fake.writes = "p";
  fake.hold = true;
  notch->is_docked = true;
  auto& popover = window("vessa-popover");
  shell::Invoke inv;
  inv.command = "vessa_screen_capture";
  inv.label = "vessa-popover";
  // The responder shares ownership of the flag, so it stays valid however late the answer comes,
  // and being atomic it may be set from another thread.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  inv.responder =
      std::make_shared<shell::Responder>([answered](shell::Answer) { *answered = true; });
  app().handle_invoke(std::move(inv));
  // The blur has to arrive while the pick is open, so wait until the picker has stored its
  // callback.
  ASSERT_TRUE(made.platform->pump_until([&] { return bool(fake.held); }, std::chrono::seconds(5)));
  // Hiding the popover took its focus; the notch's body must not close for that.
  shell::WindowEvent blur{shell::WindowEvent::Kind::Unfocused};
  app().handle_window_event(popover, blur);
  made.platform->drain();
  EXPECT_TRUE(notch->calls.empty());
  // An empty Status is success: the pick ends and the capture runs on to its answer.
  fake.held({});
  ASSERT_TRUE(made.platform->pump_until([&] { return answered->load(); }, std::chrono::seconds(5)));
  made.platform->drain();
  EXPECT_EQ(popover.calls, (Calls{"hide", "show", "focus"}));
  EXPECT_TRUE(notch->calls.empty());
  // With the count back at zero, the same blur that was ignored during the pick must now close the
  // notch.
  EXPECT_EQ(app_lib::companion::CAPTURES_RUNNING, 0);
  // Afterwards the rule holds again.
  app().handle_window_event(popover, blur);
  made.platform->drain();
  EXPECT_EQ(notch->calls, Calls{"closed"});
}

TEST_F(Capture, ThePictureGoesOnlyToTheWindowThatAsked) {
  fake.writes = "the student's screen";
  auto r = capture();
  std::string picture = app_lib::screen::base64("the student's screen");
  EXPECT_EQ(r.value(), picture);
  // The popover is in the list although it asked: it gets the picture as the command's answer, and
  // no script run in a window may carry it.
  for (const char* label : {"main", "vessa-orb", "vessa-popover"})
    for (const auto& script : window(label).scripts())
      EXPECT_EQ(script.find(picture), std::string::npos) << label;
}

TEST(Base64, EncodesWithPadding) {
  // The last row needs its explicit length because of the zero byte. Its bits ff fe 00 split into
  // 63, 63, 56 and 0, which are "//4A", so the row also covers the slash of the standard alphabet.
  for (auto [in, out] :
       std::vector<std::pair<std::string, std::string>>{{"", ""},
                                                        {"f", "Zg=="},
                                                        {"fo", "Zm8="},
                                                        {"foo", "Zm9v"},
                                                        {"foobar", "Zm9vYmFy"},
                                                        {std::string("\xff\xfe\x00", 3), "//4A"}})
    EXPECT_EQ(app_lib::screen::base64(in), out) << in;
}

// Real pictures, written and measured with GdkPixbuf.
class Shrink : public ::testing::Test {
 protected:
  fs::path picture(int w, int h) {
    GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
    gdk_pixbuf_fill(p, 0x336699ff);
    fs::path file = dir.path() / ("p" + std::to_string(w) + "x" + std::to_string(h) + ".png");
    // The first nullptr declines the error details; the second ends the variable list of save
    // options, which GdkPixbuf requires.
    EXPECT_TRUE(gdk_pixbuf_save(p, file.c_str(), "png", nullptr, nullptr));
    g_object_unref(p);
    return file;
  }
  std::pair<int, int> size_of(const fs::path& file) {
    int w = 0, h = 0;
    gdk_pixbuf_get_file_info(file.c_str(), &w, &h);
    return {w, h};
  }
  // The process id keeps test programs running side by side out of each other's folder, and the
  // destructor removes it with every picture in it.
  struct Dir {
    fs::path p = fs::temp_directory_path() / ("lumora-shrink-" + std::to_string(::getpid()));
    Dir() { fs::create_directories(p); }
    ~Dir() { fs::remove_all(p); }
    const fs::path& path() const { return p; }
  } dir;
};

TEST_F(Shrink, KeepsTheLongerSideWithinTheLimit) {
  auto wide = picture(3000, 2000);
  ASSERT_TRUE(shell::screen::shrink_png(wide, 1568));
  // The longer side becomes 1568 and the other follows in proportion: 2000 * 1568 / 3000 =
  // 1045.33, so 1045.
  EXPECT_EQ(size_of(wide), std::make_pair(1568, 1045));
  auto tall = picture(800, 2400);
  ASSERT_TRUE(shell::screen::shrink_png(tall, 1568));
  EXPECT_EQ(size_of(tall).second, 1568);
  // 800 * 1568 / 2400 is 522.67, so the check allows a pixel either way for rounding.
  EXPECT_NEAR(size_of(tall).first, 523, 1);
  auto small = picture(1000, 500);
  // An unchanged time shows that a picture already within the limit is left alone and not written
  // again at the same size.
  auto before = fs::last_write_time(small);
  ASSERT_TRUE(shell::screen::shrink_png(small, 1568));
  EXPECT_EQ(size_of(small), std::make_pair(1000, 500));
  EXPECT_EQ(fs::last_write_time(small), before);
  std::ofstream(dir.path() / "not.png") << "text";
  EXPECT_FALSE(shell::screen::shrink_png(dir.path() / "not.png", 1568));
}

}  // namespace
