// The shell's windows on a real X display (run under xvfb-run): each comes out at the size its
// settings ask for, as another client on the desktop sees it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "shell/app.hpp"

// Last: Xlib defines macros (Status, None) that clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtk/gtk.h>
#undef Status

namespace {

namespace fs = std::filesystem;

bool pump_until(const std::function<bool()>& done, int ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    if (done()) return true;
    g_usleep(10000);
  }
  return done();
}

// What another X client reads of a top-level window, found by its title.
struct Seen {
  bool found = false, mapped = false, resizable = false;
  int width = 0, height = 0;
};

struct Desk {
  Display* display = XOpenDisplay(nullptr);
  ~Desk() {
    if (display) XCloseDisplay(display);
  }
  Seen window(const std::string& title) const {
    Seen out;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XSync(display, False);
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
      return out;
    for (unsigned int i = 0; i < count && !out.found; ++i) {
      char* name = nullptr;
      if (!XFetchName(display, children[i], &name) || !name) continue;
      bool same = title == name;
      XFree(name);
      if (!same) continue;
      out.found = true;
      XWindowAttributes a{};
      XGetWindowAttributes(display, children[i], &a);
      out.mapped = a.map_state == IsViewable;
      out.width = a.width;
      out.height = a.height;
      // A window the user cannot resize tells the window manager its least and largest sizes
      // are the same.
      XSizeHints hints{};
      long supplied = 0;
      XGetWMNormalHints(display, children[i], &hints, &supplied);
      bool fixed = (hints.flags & PMinSize) && (hints.flags & PMaxSize) &&
                   hints.min_width == hints.max_width && hints.min_height == hints.max_height;
      out.resizable = !fixed;
    }
    if (children) XFree(children);
    return out;
  }
};

class WindowSize : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(desk_.display, nullptr) << "no X display: run under xvfb-run";
    home_ = fs::temp_directory_path() / ("lumora-window-size-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
      fs::create_directories(home_ / var);
      ::setenv(var, (home_ / var).c_str(), 1);
    }
    char arg0[] = "lumora";
    char* argv[] = {arg0, nullptr};
    shell::Context context;
    context.info = {"Window sizes", "1.0.0", "com.example.window-sizes", "", ""};
    auto built = shell::Builder().build(std::move(context), shell::make_desktop_platform(1, argv));
    ASSERT_TRUE(built) << built.error();
    app_ = std::move(built.value());
  }
  void TearDown() override {
    if (app_)
      for (const auto& label : app_->window_labels()) (void)app_->window(label)->close();
    pump_until([] { return false; }, 300);
    app_.reset();
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  std::shared_ptr<shell::Window> build(shell::WindowConfig c) {
    c.title = c.label;
    auto made = app_->build_window(shell::WindowBuilder{c, {}, {}, {}});
    EXPECT_TRUE(made) << made.error();
    return made ? made.value() : nullptr;
  }

  // Waits for the desktop to show the window at that size, and says what it saw when it does not.
  void expect_seen(const std::string& label, int width, int height, bool resizable) {
    Seen seen;
    shell::Size inner;
    pump_until([&] {
      seen = desk_.window(label);
      auto now = app_->window(label)->inner_size();
      inner = now ? now.value() : shell::Size{};
      return seen.mapped && seen.width == width && seen.height == height && inner.width == width &&
             inner.height == height;
    });
    EXPECT_TRUE(seen.mapped) << label;
    EXPECT_EQ(seen.width, width) << label;
    EXPECT_EQ(seen.height, height) << label;
    EXPECT_EQ(seen.resizable, resizable) << label;
    EXPECT_EQ(inner.width, width) << label;
    EXPECT_EQ(inner.height, height) << label;
  }

  Desk desk_;
  fs::path home_;
  std::unique_ptr<shell::App> app_;
};

TEST_F(WindowSize, EveryWindowComesOutAtTheSizeItAsksFor) {
  struct Case {
    const char* label;
    double width, height;
    bool resizable, visible, transparent;
  };
  const Case cases[] = {
      // A small round button: fixed, see-through, undecorated, made hidden and shown later.
      {"orb", 72, 72, false, false, true},
      {"panel", 360, 520, false, false, true},
      {"fixed-shown-at-once", 120, 90, false, true, false},
      {"main", 800, 600, true, true, false},
  };
  for (const Case& k : cases) {
    shell::WindowConfig c;
    c.label = k.label;
    c.size = {k.width, k.height};
    c.resizable = k.resizable;
    c.visible = k.visible;
    c.transparent = k.transparent;
    c.decorations = !k.transparent;
    if (k.resizable) c.min_size = shell::Size{400, 300};
    auto w = build(c);
    ASSERT_TRUE(w) << k.label;
    if (!k.visible) {
      ASSERT_TRUE(w->show()) << k.label;
    }
  }
  for (const Case& k : cases) expect_seen(k.label, int(k.width), int(k.height), k.resizable);
}

TEST_F(WindowSize, AResizedWindowTakesTheNewSizeLargerOrSmaller) {
  shell::WindowConfig fixed;
  fixed.label = "panel";
  fixed.size = {360, 520};
  fixed.resizable = false;
  fixed.visible = false;
  auto panel = build(fixed);
  shell::WindowConfig main;
  main.label = "main";
  main.min_size = shell::Size{400, 300};
  auto resizable = build(main);
  ASSERT_TRUE(panel && resizable);
  ASSERT_TRUE(panel->show());

  // Wider and lower than asked for at first, then smaller in both.
  ASSERT_TRUE(panel->set_size(616, 400));
  expect_seen("panel", 616, 400, false);
  ASSERT_TRUE(panel->set_size(200, 150));
  expect_seen("panel", 200, 150, false);
  // Hidden and shown again, it keeps the size it was given last.
  ASSERT_TRUE(panel->hide());
  ASSERT_TRUE(pump_until([&] { return !desk_.window("panel").mapped; }));
  ASSERT_TRUE(panel->show());
  expect_seen("panel", 200, 150, false);

  ASSERT_TRUE(resizable->set_size(1000, 700));
  expect_seen("main", 1000, 700, true);

  for (auto [width, height] : {std::pair{0.0, 100.0}, {100.0, -5.0}, {NAN, 100.0}, {1e12, 100.0}})
    EXPECT_FALSE(panel->set_size(width, height)) << width << " by " << height;
  expect_seen("panel", 200, 150, false);
}

}  // namespace
