// The application on a real X display (run under xvfb-run): the global shortcut and the tray as
// the desktop sees them.
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "companion/windows.hpp"
#include "config/app_config.hpp"
#include "lib.hpp"
#include "shell/log.hpp"
#include "shell/screen.hpp"

// Last: Xlib defines macros (Status, None) that clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Status  // Xlib names a macro after the shell's result type

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A second X client, as another program on the same desktop would be.
struct OtherClient {
  Display* display = XOpenDisplay(nullptr);
  ~OtherClient() {
    if (display) XCloseDisplay(display);
  }
  KeyCode key(KeySym sym) const { return XKeysymToKeycode(display, sym); }
  void grab_ctrl_shift_o() {
    XGrabKey(display, key(XK_o), ControlMask | ShiftMask, DefaultRootWindow(display), True,
             GrabModeAsync, GrabModeAsync);
    XSync(display, False);
  }
  void press_ctrl_shift_o() {
    for (KeySym k : {XK_Control_L, XK_Shift_L, XK_o}) XTestFakeKeyEvent(display, key(k), True, 0);
    for (KeySym k : {XK_o, XK_Shift_L, XK_Control_L}) XTestFakeKeyEvent(display, key(k), False, 0);
    XSync(display, False);
  }
  void click_at(int x, int y) {
    XTestFakeMotionEvent(display, -1, x, y, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
  }
  void press_escape() {
    XTestFakeKeyEvent(display, key(XK_Escape), True, 0);
    XTestFakeKeyEvent(display, key(XK_Escape), False, 0);
    XSync(display, False);
  }
  struct Named {
    std::string title, res_name, res_class;
    bool has_icon = false;
    bool embedded = false;  // a tray icon, shown inside the tray host's window
  };
  // The top-level windows that carry a title, as a window manager reads them.
  std::vector<Named> titled_windows() const {
    std::vector<Named> out;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
      return out;
    Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    Atom xembed = XInternAtom(display, "_XEMBED_INFO", False);
    for (unsigned int i = 0; i < count; ++i) {
      char* name = nullptr;
      if (!XFetchName(display, children[i], &name) || !name) continue;
      Named n{name};
      XFree(name);
      XClassHint hint{};
      if (XGetClassHint(display, children[i], &hint)) {
        n.res_name = hint.res_name ? hint.res_name : "";
        n.res_class = hint.res_class ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
      }
      auto longs = [&](Atom property) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], property, 0, 2, False, AnyPropertyType, &type,
                               &format, &items, &left, &data) != Success)
          return 0ul;
        if (data) XFree(data);
        return items;
      };
      n.has_icon = longs(icon) == 2;  // a width and a height at least
      n.embedded = longs(xembed) > 0;
      out.push_back(n);
    }
    if (children) XFree(children);
    return out;
  }
  // Owning the system-tray selection is what makes a client a tray host.
  void become_tray_host() {
    Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    Atom tray = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    XSetSelectionOwner(display, tray, w, CurrentTime);
    XSync(display, False);
  }
};

// Runs the real application with its own data folders; after start-up, each step runs on the
// main thread in turn and the application then exits. A step answering false is tried again
// every 100 ms, for five seconds at most, so a slow display only makes the test slower.
using Step = std::function<bool(shell::App&)>;

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(other_.display, nullptr) << "no X display: run under xvfb-run";
    // A home of its own per test: a web process of the previous test may still be exiting.
    static int number = 0;
    home_ = fs::temp_directory_path() /
            ("lumora-x11-" + std::to_string(::getpid()) + "-" + std::to_string(++number));
    fs::remove_all(home_);
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
      fs::create_directories(home_ / var);
      ::setenv(var, (home_ / var).c_str(), 1);
    }
    sink_ = std::make_shared<spdlog::sinks::ostream_sink_mt>(log_);
    shell::log::add_sink(sink_);
  }
  void TearDown() override {
    shell::log::remove_sink(sink_);
    // The web processes may still be writing their caches as they exit.
    std::error_code failed;
    for (int i = 0; i < 40; ++i) {
      fs::remove_all(home_, failed);
      if (!failed) break;
      std::this_thread::sleep_for(50ms);
    }
  }

  void run(std::vector<Step> steps) {
    char arg0[] = "lumora";
    char* argv[] = {arg0, nullptr};
    auto platform = shell::make_desktop_platform(1, argv);
    ASSERT_TRUE(platform);
    auto built =
        app_lib::make_builder().build(app_lib::config::generate_context(), std::move(platform));
    ASSERT_TRUE(built) << built.error();
    auto app = std::move(built.value());
    auto queue = std::make_shared<std::vector<Step>>(std::move(steps));
    auto next = std::make_shared<std::function<void(shell::App&, std::size_t, int)>>();
    *next = [queue, next](shell::App& a, std::size_t i, int tries) {
      a.runtime().after(100ms, [&a, queue, next, i, tries] {
        a.post_main([&a, queue, next, i, tries] {
          if (i == queue->size()) return a.exit(0);
          bool done = (*queue)[i](a);
          if (!done && tries < 50) return (*next)(a, i, tries + 1);
          EXPECT_TRUE(done) << "step " << i << " did not come true";
          (*next)(a, i + 1, 0);
        });
      });
    };
    int code = app->run([next](shell::App& a, shell::RunEvent& e) {
      if (e.kind == shell::RunEvent::Kind::Ready) (*next)(a, 0, 0);
    });
    EXPECT_EQ(code, 0);
    *next = nullptr;
  }

  OtherClient other_;
  fs::path home_;
  std::ostringstream log_;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

TEST_F(Desktop, AShortcutHeldByAnotherClientIsLoggedAndStartUpGoesOn) {
  other_.grab_ctrl_shift_o();
  bool checked = false;
  run({[&](shell::App& app) {
    EXPECT_TRUE(app.window("main"));
    // The popover costs a web process of its own and is made when first opened.
    EXPECT_FALSE(app.window("vessa-popover"));
    EXPECT_TRUE(app.tray("vessa"));
    checked = true;
    return true;
  }});
  EXPECT_TRUE(checked);
  const std::string warning =
      "CmdOrCtrl+Shift+O could not be registered, so Vessa opens from the orb and the menu bar "
      "only (";
  std::string text = log_.str();
  auto at = text.find(warning);
  EXPECT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.find(warning, at + 1), std::string::npos) << text;
}

TEST_F(Desktop, EveryWindowHasItsTitleTheApplicationsClassAndItsIcon) {
  const std::string id = app_lib::config::kIdentifier;
  std::vector<OtherClient::Named> windows;
  run({[&](shell::App& app) {
         return app.window("main")->is_visible() && app_lib::companion::popover_window(app);
       },
       [&](shell::App&) {
         windows = other_.titled_windows();
         return std::any_of(windows.begin(), windows.end(),
                            [](const auto& w) { return w.title == "Lumora"; });
       }});
  // Other windows carry a name too: the web processes' own, GTK's unmapped group leader and the
  // tray icon.
  std::set<std::string> titles;
  for (const auto& w : windows) {
    if ((w.title != "Lumora" && w.title != "Vessa") || w.embedded) continue;
    titles.insert(w.title);
    EXPECT_EQ(w.res_name, id) << w.title;
    EXPECT_EQ(w.res_class, id) << w.title;
    EXPECT_TRUE(w.has_icon) << w.title;
  }
  EXPECT_EQ(titles, (std::set<std::string>{"Lumora", "Vessa"}));
}

TEST_F(Desktop, PressingTheShortcutTogglesThePopover) {
  auto shown = [](bool visible) {
    return [visible](shell::App& app) {
      auto popover = app.window("vessa-popover");
      return (popover && popover->is_visible()) == visible;
    };
  };
  auto press = [&](shell::App&) {
    other_.press_ctrl_shift_o();
    return true;
  };
  run({shown(false), press, shown(true), press, shown(false)});
  EXPECT_EQ(log_.str().find("could not be registered"), std::string::npos) << log_.str();
}

TEST_F(Desktop, AClickPicksTheWindowUnderThePointerAndEscapeGivesUp) {
  fs::path png = home_ / "pick.png";
  std::optional<shell::Status> ended;
  int width = 0, height = 0;
  shell::PhysicalPosition at;
  auto pick = [&](shell::App&) {
    ended.reset();
    shell::screen::pick_window(png, [&](shell::Status s) { ended = s; });
    return true;
  };
  auto main_shown = [&](shell::App& app) {
    auto main = app.window("main");
    auto size = main->inner_size();
    auto pos = main->outer_position();
    if (!main->is_visible() || !size || !pos || pos->x <= 0) return false;
    width = int(size->width), height = int(size->height), at = pos.value();
    return true;
  };
  auto ended_ok = [&](shell::App&) { return ended && bool(*ended); };
  run({main_shown, pick,
       [&](shell::App&) {
         other_.click_at(at.x + width / 2, at.y + height / 2);
         return true;
       },
       ended_ok,
       [&](shell::App&) {
         int w = 0, h = 0;
         EXPECT_TRUE(gdk_pixbuf_get_file_info(png.c_str(), &w, &h));
         EXPECT_EQ(w, width);
         EXPECT_EQ(h, height);
         fs::remove(png);
         return true;
       },
       pick,
       [&](shell::App&) {
         other_.press_escape();
         return true;
       },
       ended_ok,
       [&](shell::App&) {
         EXPECT_FALSE(fs::exists(png));
         return true;
       }});
}

TEST_F(Desktop, TheTrayIsBuiltWithAndWithoutATrayHost) {
  for (bool host : {false, true}) {
    OtherClient tray_host;
    if (host) tray_host.become_tray_host();
    bool built = false;
    run({[&](shell::App& app) {
      built = app.tray("vessa") != nullptr;
      return true;
    }});
    EXPECT_TRUE(built) << (host ? "with" : "without") << " a tray host";
  }
}

}  // namespace
