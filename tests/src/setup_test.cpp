/*
 * Runs the setup hook against an in-memory platform and checks what it leaves behind: the
 * companion's state file, windows, tray, shortcut and log lines. A test first puts the files it
 * needs in the data folder, then builds the application with app() and passes it to setup(). The
 * orb's first placement is only queued there, so tests that look at it drain the platform first.
 * After that, events go in through the fake tray, the fake shortcut backend or
 * handle_window_event, and results are read back from the fake windows. The log sink and the
 * QUITTING flag are process-wide, so the fixture undoes both after each test.
 */
#include "setup.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "companion.hpp"
#include "companion/windows.hpp"
#include "config/app_config.hpp"
#include "shell/log.hpp"
#include "shell/plugins/global_shortcut/global_shortcut.hpp"
#include "shell/testing/test_platform.hpp"
#include "src/companion_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using shell::testing::FakeTray;
using shell::testing::FakeWindow;

// Grabs nothing: records what was asked and can refuse, as a desktop does when another program
// holds the keys.
struct FakeShortcuts : shell::plugins::ShortcutBackend {
  // Empty lets a grab succeed; other text becomes the failure's message, which the hook repeats in
  // its warning.
  std::string refuse_with;
  // Keyed by the accelerator's own text, where the modifier is already resolved: the hook's
  // warning speaks of CmdOrCtrl+Shift+O, while the key here is Ctrl+Shift+O.
  std::map<std::string, std::function<void()>> grabbed;
  shell::Status grab(const shell::Accelerator& a, std::function<void()> on_press) override {
    // Checked before the callback is stored, so refused keys never count as grabbed.
    if (!refuse_with.empty()) return shell::Status::failure(refuse_with);
    grabbed[a.text()] = std::move(on_press);
    return {};
  }
  void release(const shell::Accelerator& a) override { grabbed.erase(a.text()); }
  // Runs the callback at once on the caller's thread; at() throws for keys that were not grabbed,
  // so a missing registration fails the test.
  void press(const std::string& keys) { grabbed.at(keys)(); }
};

// The application with the setup hook's plugins and handlers on the test platform, its data
// folder a fresh temporary one, every display 1920 × 1200 with a 27-point top panel.
class SetupHook : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side apart. Tests within one process
    // share the path, hence the removal both before and after each.
    home_ = fs::temp_directory_path() / ("lumora-setup-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
    lines_ = std::make_shared<spdlog::sinks::ostream_sink_mt>(log_);
    shell::log::add_sink(lines_);
  }
  void TearDown() override {
    // The sink writes into log_, a member of this fixture, so it has to leave the global logger
    // before the fixture is destroyed.
    shell::log::remove_sink(lines_);
    // The application goes before its data folder does, so it never runs on with the folder gone.
    app_.app.reset();
    // Left true, this global would let a later test's main window close instead of hide.
    app_lib::companion::QUITTING = false;
    fs::remove_all(home_);
  }

  // Makes a fresh application and replaces the one before. Tests call setup() on the result
  // themselves, which gives them its status to check and lets them change the fakes in between.
  shell::App& app(std::function<void(shell::testing::TestPlatform&)> prepare = {}) {
    shell::Context c;
    c.info = {"Lumora", "0.9.4", "com.torvinkestly.lumora", "", ""};
    c.windows = {app_lib::config::main_window_entry()};
    // Two by two pixels of four bytes, 16 bytes in all. Being static they outlast every
    // application built here, whether or not the icon copies them.
    static const std::vector<std::uint8_t> pixels(2 * 2 * 4, 0x80);
    c.default_icon = {2, 2, pixels};
    auto backend = std::make_unique<FakeShortcuts>();
    // Taken before the backend moves into the plugin. The pointer owns nothing and is good only
    // until app_ is reset or replaced.
    shortcuts_ = backend.get();
    shell::Builder b;
    b.plugin(std::make_unique<shell::plugins::GlobalShortcut>(std::move(backend)))
        .on_window_event(&app_lib::companion::on_window_event)
        .setup(&app_lib::setup::setup);
    app_ = shell::testing::make_test_app(std::move(b), std::move(c));
    // The work area starts at 27 and is 1173 high, which ends it at the display's bottom, 1200. At
    // scale 1 physical and logical numbers are the same.
    app_.platform->prepare_window = [](FakeWindow& w) {
      w.monitor = shell::Monitor{{0, 0, 1920, 1200}, shell::PhysicalRect{0, 27, 1920, 1173}, 1};
    };
    // Comes last so that a test's own prepare_window replaces the default above, and before
    // setup() so that it applies to the main window too.
    if (prepare) prepare(*app_.platform);
    return *app_.app;
  }

  // Only looks a window up and throws when there is none. The reference is good for as long as the
  // application keeps the window.
  FakeWindow& window(const std::string& label) {
    auto w = app_.app->window(label);
    if (!w) throw std::runtime_error("no window " + label);
    return dynamic_cast<FakeWindow&>(*w);
  }
  FakeTray& tray() { return *app_.platform->trays.at(0); }
  // The last part must equal the identifier given in app(), or put() would write where setup does
  // not look.
  fs::path data() { return home_ / "data" / "com.torvinkestly.lumora"; }
  // Creates the folder itself because tests call it before any application exists.
  void put(const std::string& name, const std::string& text) {
    fs::create_directories(data());
    std::ofstream(data() / name) << text;
  }
  // A missing file reads as an empty string, the same as an empty file.
  std::string read(const std::string& name) {
    std::ifstream in(data() / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path home_;
  std::ostringstream log_;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> lines_;
  shell::testing::TestApp app_;
  FakeShortcuts* shortcuts_ = nullptr;
};

// The traces of earlier use are settings.json, onboarding.json and vessa.json. With one of them
// the home becomes the orb and an offer is made; with none, or only unrelated files, it is the
// notch without an offer.
TEST_F(SetupHook, ChoosesTheFirstHomeFromTheProbeFiles) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string home;
    bool offer;
    bool seeded;  // kept from an earlier state file
  };
  std::vector<Case> cases = {
      {"first run", {}, "notch", false, false},
      {"an update from before the companion", {{"settings.json", "{}"}}, "orb", true, false},
      {"only the setup wizard's store", {{"onboarding.json", "{}"}}, "orb", true, false},
      {"a state file without a home", {{"vessa.json", R"({"seeded": true})"}}, "orb", true, true},
      {"unrelated files only", {{"theme.json", "{}"}, {"ai.json", "{}"}}, "notch", false, false},
  };
  for (const auto& c : cases) {
    // Without this the fourth case's vessa.json would still be there for the fifth, which expects
    // a first run.
    fs::remove_all(home_);
    for (const auto& [name, text] : c.files) put(name, text);
    ASSERT_TRUE(app_lib::setup::setup(app())) << c.name;
    auto state = app_lib::companion::load_state(*app_.app);
    EXPECT_EQ(state.home, c.home) << c.name;
    EXPECT_EQ(state.offer, c.offer) << c.name;
    EXPECT_EQ(state.seeded, c.seeded) << c.name;
    app_.app.reset();
  }
}

// settings.json is present as well: without a named home it would lead to the orb and an offer, so
// this shows that a named home wins over the probe files.
TEST_F(SetupHook, AStateFileThatNamesAHomeIsNeitherChangedNorRewritten) {
  const std::string text = R"({"home":"notch","offer":false,"spot":{"edge":"Left","ratio":0.1}})";
  put("vessa.json", text);
  put("settings.json", "{}");
  // The time catches a rewrite that produced the very same bytes, which comparing the text would
  // miss.
  auto before = fs::last_write_time(data() / "vessa.json");
  ASSERT_TRUE(app_lib::setup::setup(app()));
  EXPECT_EQ(read("vessa.json"), text);
  EXPECT_EQ(fs::last_write_time(data() / "vessa.json"), before);
}

// Each companion window loads a web process of its own, so it is made when first asked for.
TEST_F(SetupHook, BuildsTheMainWindowAtStartAndEachCompanionWindowWhenFirstAsked) {
  auto& a = app();
  ASSERT_TRUE(app_lib::setup::setup(a));
  // A reference to the platform's own list, so the sizes checked below grow as windows are built.
  const auto& built = app_.platform->built;
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0].config.label, "main");
  // The first placement shows the orb (the default without a notch); the popover waits.
  app_.platform->drain();
  ASSERT_EQ(built.size(), 2u);
  EXPECT_EQ(built[1].config.label, "vessa-orb");
  EXPECT_FALSE(a.window("vessa-popover"));
  // Unlike window(), these two make the window when it is missing. Each is asked twice and must
  // answer with the same one, so the list stops at three.
  auto orb = app_lib::companion::orb_window(a);
  auto popover = app_lib::companion::popover_window(a);
  ASSERT_TRUE(orb && popover);
  EXPECT_EQ(app_lib::companion::orb_window(a), orb);
  EXPECT_EQ(app_lib::companion::popover_window(a), popover);
  ASSERT_EQ(built.size(), 3u);
  for (const auto& b : built) {
    EXPECT_TRUE(b.on_navigation) << b.config.label;  // the main window's link policy
    EXPECT_TRUE(b.on_new_window) << b.config.label;
  }
  // Holds what differs between the two windows. The orb takes a first click without taking focus
  // and the popover does the opposite. The sizes, 72 × 72 and 360 × 520, are the ones the
  // placement tests calculate with.
  struct Expect {
    const char* label;
    const char* url;
    double w, h;
    bool focus, shadow, first_mouse;
  };
  for (const auto& e :
       {Expect{"vessa-orb", "index.html?surface=orb", 72, 72, false, false, true},
        Expect{"vessa-popover", "index.html?surface=popover", 360, 520, true, true, false}}) {
    const shell::WindowConfig& c = window(e.label).config();
    EXPECT_EQ(c.url, e.url);
    EXPECT_EQ(c.title, "Vessa");
    EXPECT_EQ(c.size.width, e.w);
    EXPECT_EQ(c.size.height, e.h);
    EXPECT_FALSE(c.resizable);
    EXPECT_FALSE(c.visible);
    EXPECT_TRUE(c.transparent);
    EXPECT_FALSE(c.decorations);
    EXPECT_TRUE(c.always_on_top);
    EXPECT_EQ(c.focus, e.focus) << e.label;
    EXPECT_EQ(c.shadow, e.shadow) << e.label;
    EXPECT_EQ(c.accept_first_mouse, e.first_mouse) << e.label;
    // A flag on the built window, not part of its configuration; the request behind it may fail
    // without stopping start-up, as the last test shows.
    EXPECT_TRUE(window(e.label).on_all_workspaces) << e.label;
    // Both are made hidden; only the first placement has shown the orb.
    EXPECT_EQ(window(e.label).visible, std::string(e.label) == "vessa-orb") << e.label;
  }
}

TEST_F(SetupHook, BuildsTheTrayWithItsMenu) {
  ASSERT_TRUE(app_lib::setup::setup(app()));
  ASSERT_EQ(app_.platform->trays.size(), 1u);
  const shell::TrayBuilder& t = tray().builder;
  EXPECT_EQ(t.id, "vessa");
  EXPECT_EQ(t.tooltip, "Vessa");
  // A left click is kept for the popover, so it must not open the menu too.
  EXPECT_FALSE(t.show_menu_on_left_click);
  ASSERT_TRUE(t.icon);
  // A width of 2 identifies the default icon that app() supplied.
  EXPECT_EQ(t.icon->width, 2u);
  EXPECT_TRUE(t.icon_as_template);
  // The separator counts as an item, so the quit entry has index 2.
  ASSERT_EQ(t.menu.size(), 3u);
  EXPECT_EQ(t.menu[0].id, "vessa-open");
  EXPECT_EQ(t.menu[0].text, "Open Lumora");
  EXPECT_EQ(t.menu[0].accelerator, "");
  EXPECT_TRUE(t.menu[1].separator);
  EXPECT_EQ(t.menu[2].id, "vessa-quit");
  EXPECT_EQ(t.menu[2].text, "Quit Lumora");
  EXPECT_EQ(t.menu[2].accelerator, "Cmd+Q");
  EXPECT_TRUE(t.menu[0].enabled && t.menu[2].enabled);
}

TEST_F(SetupHook, AShortcutHeldElsewhereIsLoggedOnceAndStartUpGoesOn) {
  auto& a = app();
  // Set between app() and setup(): the backend exists by then, and the hook has not yet asked for
  // the keys.
  shortcuts_->refuse_with = "Ctrl+Shift+O is held by another application";
  ASSERT_TRUE(app_lib::setup::setup(a));
  const std::string warning =
      "CmdOrCtrl+Shift+O could not be registered, so Vessa opens from the orb and the menu bar "
      "only (Ctrl+Shift+O is held by another application)";
  std::string text = log_.str();
  auto at = text.find(warning);
  ASSERT_NE(at, std::string::npos) << text;
  // Searching on from one character past the first match must find nothing, which proves the
  // warning was written once.
  EXPECT_EQ(text.find(warning, at + 1), std::string::npos);
  // Steps back to the newline that ends the previous log line; if there is none, the warning is on
  // the first line and the prefix starts at 0.
  auto begin = text.rfind('\n', at);
  begin = begin == std::string::npos ? 0 : begin + 1;
  std::string line = text.substr(begin, at - begin);  // the level and the target
  EXPECT_NE(line.find("warn"), std::string::npos) << line;
  EXPECT_NE(line.find("app_lib::companion"), std::string::npos) << line;
  // The tray and the main window are still there, so the refusal cut nothing else short.
  EXPECT_EQ(app_.platform->trays.size(), 1u);
  EXPECT_TRUE(a.window("main"));
}

TEST_F(SetupHook, ThePressedShortcutTogglesThePopoverInTheTopRightCorner) {
  ASSERT_TRUE(app_lib::setup::setup(app()));
  ASSERT_EQ(shortcuts_->grabbed.count("Ctrl+Shift+O"), 1u);
  EXPECT_FALSE(app_.app->window("vessa-popover"));
  // The queue has not been drained, so the orb does not exist yet and the popover takes the
  // corner. Beside a visible orb it would be placed differently, as the next test shows.
  shortcuts_->press("Ctrl+Shift+O");
  auto& popover = window("vessa-popover");
  EXPECT_TRUE(popover.visible);
  // 12 from the work area's right edge, 8 below its top.
  EXPECT_EQ(popover.last_logical_position, std::make_pair(1920.0 - 372, 27.0 + 8));
  // The order matters: the popover is moved before it is shown, so it never appears at an old
  // position. The 372 above is its width of 360 plus the margin of 12, giving 1548.
  EXPECT_EQ(popover.calls, (std::vector<std::string>{"move 1548,35", "show", "focus"}));
  shortcuts_->press("Ctrl+Shift+O");
  EXPECT_FALSE(popover.visible);
}

TEST_F(SetupHook, ThePopoverOpensBesideAVisibleOrb) {
  struct Case {
    const char* name;
    shell::PhysicalPosition orb;
    double scale;
    std::pair<double, double> popover;
  };
  // An orb at 1836 ends at 1908, and a popover ending there starts at 1908 − 360 = 1548. From
  // 1000, opening below would reach 1000 + 72 + 8 + 520 = 1600, past the display's 1200, so it
  // goes above, at 472. From 100 there is no room above, so it goes below, at 180. At scale 2 the
  // physical 3672, 200 is 1836, 100 in logical units, so the second case's result is expected
  // again.
  std::vector<Case> cases = {
      {"right edge near the bottom: above", {1836, 1000}, 1, {1548, 1000 - 8 - 520}},
      {"right edge near the top: below", {1836, 100}, 1, {1548, 100 + 72 + 8}},
      {"top edge at the left", {12, 39}, 1, {12, 39 + 72 + 8}},
      {"a display at twice the scale", {3672, 200}, 2, {1548, 100 + 72 + 8}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(app_lib::setup::setup(app([&](shell::testing::TestPlatform& p) {
      // Stays installed after setup, so the popover that toggle_popover makes below gets the same
      // display; c is still alive then.
      p.prepare_window = [&](FakeWindow& w) {
        int s = int(c.scale);
        w.monitor = shell::Monitor{{0, 0, 1920 * s, 1200 * s},
                                   shell::PhysicalRect{0, 27 * s, 1920 * s, 1173 * s},
                                   c.scale};
        w.scale = c.scale;
      };
    })));
    // Made directly instead of by draining the queue, so that the test, not the default placement,
    // decides where the orb is.
    auto& orb = dynamic_cast<FakeWindow&>(*app_lib::companion::orb_window(*app_.app));
    orb.visible = true;
    orb.position = c.orb;
    app_lib::companion::toggle_popover(*app_.app);
    EXPECT_EQ(window("vessa-popover").last_logical_position, c.popover) << c.name;
    app_.app.reset();
  }
}

TEST_F(SetupHook, TheTrayOpensTheMainWindowQuitsAndTogglesThePopoverOnALeftClick) {
  auto& a = app();
  ASSERT_TRUE(app_lib::setup::setup(a));
  auto& main = window("main");
  // Drops what start-up did to the window, leaving only the calls the menu entry causes.
  main.calls.clear();
  tray().choose("vessa-open");
  EXPECT_EQ(main.calls, (std::vector<std::string>{"show", "unminimize", "focus"}));

  using E = shell::TrayIconEvent;
  // Of a click, only the left button's release counts. If the press counted too, one click would
  // open the popover and close it again.
  for (auto ignored : {E{E::Kind::Click, E::Button::Left, E::State::Down, 1800, 0, 24, 24},
                       E{E::Kind::Click, E::Button::Right, E::State::Up, 1800, 0, 24, 24},
                       E{E::Kind::DoubleClick, E::Button::Left, E::State::Up, 1800, 0, 24, 24}}) {
    tray().send(ignored);
    EXPECT_FALSE(a.window("vessa-popover"));  // not even made
  }
  tray().send(E{E::Kind::Click, E::Button::Left, E::State::Up, 1800, 0, 24, 24});
  auto& popover = window("vessa-popover");
  EXPECT_TRUE(popover.visible);
  // The x of 1548 leaves the margin of 12 at the display's right edge (1920 − 12 − 360). The y is
  // the icon's bottom edge, 24, plus the gap of 8; it does not come from the work area, which
  // would give 35.
  EXPECT_EQ(popover.last_logical_position, std::make_pair(1548.0, 32.0));
  tray().send(E{E::Kind::Click, E::Button::Left, E::State::Up, 1800, 0, 24, 24});
  EXPECT_FALSE(popover.visible);

  // An unknown id must be ignored. It is tried before the quit entry because the flag stays up
  // once set.
  tray().choose("something else");
  EXPECT_FALSE(app_lib::companion::QUITTING);
  tray().choose("vessa-quit");
  EXPECT_TRUE(app_lib::companion::QUITTING);
  // Quitting asks for exit code 0 and also raises the flag, without which the close handler would
  // hide the main window and keep the application alive.
  EXPECT_EQ(app_.platform->quits, (std::vector<int>{0}));
}

TEST_F(SetupHook, ClosingTheMainWindowHidesItUnlessQuitting) {
  ASSERT_TRUE(app_lib::setup::setup(app()));
  auto& main = window("main");
  // The handler answers by writing close_prevented into the event it is given.
  shell::WindowEvent close{shell::WindowEvent::Kind::CloseRequested};
  app_.app->handle_window_event(main, close);
  EXPECT_TRUE(close.close_prevented);
  EXPECT_FALSE(main.visible);
  app_lib::companion::QUITTING = true;
  // A fresh event, because the first one still carries close_prevented as true.
  shell::WindowEvent again{shell::WindowEvent::Kind::CloseRequested};
  app_.app->handle_window_event(main, again);
  EXPECT_FALSE(again.close_prevented);

  auto& popover = dynamic_cast<FakeWindow&>(*app_lib::companion::popover_window(*app_.app));
  // Companion windows are made hidden, so it is shown by hand to give the loss of focus something
  // to hide.
  popover.visible = true;
  shell::WindowEvent blur{shell::WindowEvent::Kind::Unfocused};
  app_.app->handle_window_event(popover, blur);
  EXPECT_FALSE(popover.visible);
}

TEST_F(SetupHook, ThePopoversFileDropsGoToTheNotch) {
  auto notch = std::make_shared<companion_test::FakeNotch>();
  // In place before setup, so the queued first placement finds a notch to apply to.
  app_lib::companion::set_notch(notch);
  ASSERT_TRUE(app_lib::setup::setup(app()));
  ASSERT_TRUE(app_lib::companion::orb_window(*app_.app) &&
              app_lib::companion::popover_window(*app_.app));
  // Points into the platform's list, so it is taken only after both companion windows are built; a
  // growing list may move its elements.
  const shell::WindowBuilder* popover = nullptr;
  for (const auto& b : app_.platform->built) {
    if (b.config.label == "vessa-popover")
      popover = &b;
    else
      EXPECT_FALSE(b.on_drag_drop) << b.config.label;
  }
  ASSERT_TRUE(popover && popover->on_drag_drop);
  EXPECT_TRUE(popover->config.drag_drop_handler);  // the shell, not the page, takes the drops
  using K = shell::DragDropEvent::Kind;
  // An enter event has no paths yet. Both events must reach the notch, in this order and
  // unchanged.
  popover->on_drag_drop({K::Enter, {}, {10, 20}});
  popover->on_drag_drop({K::Drop, {"/tmp/notes.pdf"}, {30, 40}});
  ASSERT_EQ(notch->drags.size(), 2u);
  EXPECT_EQ(notch->drags[1].kind, K::Drop);
  EXPECT_EQ(notch->drags[1].paths, std::vector<fs::path>{"/tmp/notes.pdf"});
  EXPECT_EQ(notch->drags[1].position.x, 30);
  // The persona is placed once the loop runs.
  EXPECT_TRUE(notch->calls.empty());
  app_.platform->drain();
  EXPECT_EQ(notch->calls, std::vector<std::string>{"apply"});
  // The notch is process-wide, and tests that expect the orb as the default home need it gone.
  app_lib::companion::set_notch(nullptr);
}

TEST_F(SetupHook, WithoutANotchTheDefaultHomeShowsTheOrbAtItsSpot) {
  struct Case {
    const char* settings;
    bool orb;
  };
  // A home of menubar or a floatingOrb of off keeps the orb away. A home of notch still shows it
  // when vessaNoNotch says orb, since no notch is set here.
  for (const auto& c : std::vector<Case>{{"{}", true},
                                         {R"({"vessaHome":"menubar"})", false},
                                         {R"({"floatingOrb":"off"})", false},
                                         {R"({"vessaHome":"notch","vessaNoNotch":"orb"})", true}}) {
    fs::remove_all(home_);
    put("settings.json", c.settings);
    ASSERT_TRUE(app_lib::setup::setup(app()));
    // Runs the first placement that setup queued; before it no orb exists in any of the cases.
    app_.platform->drain();
    // An orb that is not shown is not even made.
    ASSERT_EQ(bool(app_.app->window("vessa-orb")), c.orb) << c.settings;
    if (c.orb) {
      // With a margin of 12 the orb's top can lie from 27 + 12 = 39 to 1200 − 12 − 72 = 1116, a
      // stretch of 1077. That puts it at 39 + 0.72 × 1077 = 814.44, and x is 1920 − 12 − 72 =
      // 1836.
      auto& orb = window("vessa-orb");
      EXPECT_TRUE(orb.visible) << c.settings;
      // The default spot: the right edge, 0.72 of the way down.
      EXPECT_EQ(orb.last_logical_position, std::make_pair(1836.0, 39 + 0.72 * 1077)) << c.settings;
      // The orb appears by itself at start-up, so it must not take the keyboard from the window in
      // use.
      EXPECT_FALSE(orb.focused);
    }
    app_.app.reset();
  }
}

TEST_F(SetupHook, WhatFailsStartUpAndWhatOnlyDegradesIt) {
  struct Case {
    const char* name;
    std::function<void(shell::testing::TestPlatform&)> prepare;
    bool ok;
  };
  // A missing main window or tray makes setup fail; the remaining cases are tolerated.
  std::vector<Case> cases = {
      {"main window", [](auto& p) { p.fail_windows = {"main"}; }, false},
      // Made only when first shown: one that fails leaves the rest of the app running.
      {"orb window", [](auto& p) { p.fail_windows = {"vessa-orb"}; }, true},
      {"popover window", [](auto& p) { p.fail_windows = {"vessa-popover"}; }, true},
      {"tray", [](auto& p) { p.fail_tray = true; }, false},
      {"all-workspaces request",
       [](auto& p) { p.prepare_window = [](FakeWindow& w) { w.fail_all_workspaces = true; }; },
       true},
  };
  for (const auto& c : cases) {
    // Checks setup's own status only. The queue is not drained, so neither companion window is
    // asked for in this loop.
    EXPECT_EQ(bool(app_lib::setup::setup(app(c.prepare))), c.ok) << c.name;
    app_.app.reset();
  }
  // Asked for later, a popover that cannot be made is logged and nothing opens.
  ASSERT_TRUE(app_lib::setup::setup(
      app([](shell::testing::TestPlatform& p) { p.fail_windows = {"vessa-popover"}; })));
  // The failure happens inside the shortcut's callback, which has no caller to return an error to,
  // so the log is where it shows.
  shortcuts_->press("Ctrl+Shift+O");
  EXPECT_FALSE(app_.app->window("vessa-popover"));
  EXPECT_NE(log_.str().find("Vessa's popover window could not be made"), std::string::npos)
      << log_.str();
}

}  // namespace
