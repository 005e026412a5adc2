/*
 * Connects the notch's chassis to the desktop's overlay window, displays and main loop. `install`
 * runs on the main thread, sets the panel and calls `build`, which creates the overlay with its
 * handlers and hands host, surface and desk to the one `Station`. From then on window events and
 * panel calls reach the chassis through `Station::with`. The desk and the surface share an
 * `Origin` to convert between y-down desktop points and y-up notch points, and the surface shares
 * a `ViewState` with the drawing handlers.
 */
#include "companion/notch/panel.hpp"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <utility>

#include "companion.hpp"
#include "companion/notch/chassis.hpp"
#include "companion/notch/draw.hpp"
#include "companion/notch/host.hpp"
#include "companion/notch/link.hpp"
#include "shell/log.hpp"
#include "shell/overlay.hpp"

namespace app_lib::notch {
namespace {

// Where the primary display is in the desktop's coordinates, to turn global points into them.
struct Origin {
  // Written by the desk when it lists the displays and read by the surface when it places the
  // window; all zero until the first listing.
  int x = 0, y = 0, height = 0;
};

// Unset and empty both count as no fake. The view points into the environment's own storage, so it
// must not outlive a change to that variable.
std::optional<std::string_view> fake_text() {
  const char* v = std::getenv("LUMORA_FAKE_NOTCH");
  if (!v || !*v) return std::nullopt;
  return std::string_view(v);
}

class LoopClock : public Clock {
 public:
  // Wall time, which can jump when the system clock is set; measure durations with `seconds`,
  // which is steady.
  std::int64_t now_ms() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
  double seconds() override {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
  std::uint64_t after(double s, std::function<void()> work) override {
    return shell::overlay::after(s, std::move(work));
  }
  std::uint64_t repeating(double s, std::function<void()> work) override {
    return shell::overlay::repeating(s, std::move(work));
  }
  void cancel(std::uint64_t timer) override { shell::overlay::cancel(timer); }
};

class DisplayDesk : public Desk {
 public:
  explicit DisplayDesk(std::shared_ptr<Origin> origin) : origin_(std::move(origin)) {}
  std::vector<Screen> screens() override {
    auto list = shell::displays::list();
    // An empty list keeps the last known origin, so conversions go on with the old values.
    if (!list.empty()) {
      const auto& p = list.front().frame;
      *origin_ = {p.x, p.y, p.height};
    }
    return to_screens(list, fake_text());
  }
  bool full_screen() override { return shell::displays::active_full_screen(); }
  Point pointer() override {
    // Flips y about the primary display: with its origin at (1920, 0) and a height of 1080, the
    // desktop point (2000, 100) becomes (80, 980).
    auto p = shell::displays::pointer();
    return {p.x - origin_->x, origin_->y + origin_->height - p.y};
  }
  bool left_button_down() override { return shell::displays::pointer().left_down; }
  bool reduce_motion() override { return shell::displays::animations_off(); }
  std::uint64_t drags_seen() override { return notch::drags_seen(); }

 private:
  std::shared_ptr<Origin> origin_;
};

class OverlaySurface : public Surface {
 public:
  OverlaySurface(std::unique_ptr<shell::overlay::Overlay> overlay, std::shared_ptr<Origin> origin,
                 std::shared_ptr<ViewState> view)
      : overlay_(std::move(overlay)), origin_(std::move(origin)), view_(std::move(view)) {}
  bool visible() const override { return overlay_->visible(); }
  void show() override { overlay_->show(); }
  void hide() override { overlay_->hide(); }
  void place(const Frame& f) override {
    int x = int(std::lround(f.x)) + origin_->x;
    int h = int(std::lround(f.height));
    // The frame's y is its lower edge while the window wants its upper one, so the height comes
    // off as well: on a 1080 high primary at 0, y 1048 and height 32 give 0.
    int y = origin_->y + origin_->height - int(std::lround(f.y)) - h;
    overlay_->place(x, y, int(std::lround(f.width)), h);
  }
  void set_alpha(double alpha) override { overlay_->set_opacity(alpha); }
  void set_raised(bool) override { overlay_->raise(); }
  void redraw(const ViewState& view) override {
    *view_ = view;
    // The draw and mask handlers read the shared view, so it has to hold the new state before this
    // call.
    overlay_->redraw();
  }
  void set_name(const std::string& name) override { overlay_->set_name(name); }
  shell::overlay::Overlay& overlay() { return *overlay_; }

 private:
  std::unique_ptr<shell::overlay::Overlay> overlay_;
  std::shared_ptr<Origin> origin_;
  std::shared_ptr<ViewState> view_;
};

// Never destroyed: the panel's window and timers must not be torn down after the toolkit at exit.
LoopClock& loop_clock() {
  static auto* c = new LoopClock;
  return *c;
}

Station& station() {
  static auto* s = new Station(loop_clock());
  return *s;
}

// The orb alone, for a notch that could not be built.
void orb_only(shell::App& app) {
  // Asks for the placement as if no display had a notch.
  companion::apply_orb_enabled(app, placement_for(read_prefs(app), false) == Placement::Orb);
}

class NotchPanel : public Panel {
 public:
  void feed(shell::App&, const Input& in) override {
    station().with([in](Chassis& c) { c.input(in); });
  }
  void closed(shell::App&, bool forced) override {
    station().with([forced](Chassis& c) { c.closed(forced); });
  }
  void apply(shell::App& app) override {
    if (!station().installed()) install(app);
    // Read after `install`, because a failed build sets the flag during that very call.
    if (with_shared([](Shared& s) { return s.broken; })) return orb_only(app);
    station().with([](Chassis& c) { c.apply(true); });
  }
  void refresh(shell::App&) override {
    station().with([](Chassis& c) { c.render(); });
  }
  void drop(shell::App&, std::vector<std::filesystem::path> paths, DropSide side) override {
    // `mutable` lets the paths be moved out of the capture; without it the inner move would copy
    // them.
    station().with([paths = std::move(paths), side](Chassis& c) mutable {
      c.popover_drop(std::move(paths), side == DropSide::Ask);
    });
  }
};

// Throws when the overlay cannot be created; `install` catches that and falls back to the orb.
void build(shell::App& app) {
  auto origin = std::make_shared<Origin>();
  auto view = std::make_shared<ViewState>();
  Station& st = station();
  shell::overlay::Handlers h;
  h.draw = [view](cairo_t* cr, int w, int ht) { draw_view(cr, *view, w, ht); };
  h.mask = [view](int w, int ht) { return paint_mask(*view, w, ht); };
  h.enter = [&st] { st.with([](Chassis& c) { c.enter(); }); };
  h.leave = [&st] { st.with([](Chassis& c) { c.leave(); }); };
  h.scroll = [&st](double down, double seconds, bool stop) {
    st.with([=](Chassis& c) { c.scroll(down, seconds, stop); });
  };
  // Answered at once: the toolkit wants the drag's status before the event ends.
  auto answer = [&st](auto work) {
    // The work writes to this local by reference, so it must finish before `with` returns. If it
    // does not run, the drag or drop is refused.
    bool taken = false;
    st.with([&](Chassis& c) { taken = work(c); });
    return taken;
  };
  h.drag_over = [answer](double x, bool entering) {
    note_drag();
    return answer([=](Chassis& c) { return c.drag_over(x, entering); });
  };
  h.drag_leave = [&st] { st.with([](Chassis& c) { c.drag_left(); }); };
  h.drop = [answer](const std::string& list, double x) {
    auto paths = file_paths(list);
    return answer([&](Chassis& c) { return c.drop(paths, x); });
  };
  // The handlers must exist before the overlay does, so the press handler gets an empty slot that
  // is filled after creation. The slot does not own the overlay; the surface does.
  auto menu_at = std::make_shared<shell::overlay::Overlay*>(nullptr);
  h.press = [&st, menu_at](int button, double, double) {
    if (button == 1) return st.with([](Chassis& c) { c.click(); });
    if (button != 3 || !*menu_at) return;
    (*menu_at)->popup_menu({"Use the floating orb", "Hide Vessa for an hour", "Vessa settings"},
                           [&st](std::size_t item) {
                             // The item numbers follow the order of the labels above, so both must
                             // change together.
                             st.with([item](Chassis& c) {
                               if (item == 0) c.use_orb();
                               if (item == 1) c.hide_for_an_hour();
                               if (item == 2) c.open_settings();
                             });
                           });
  };
  auto made = shell::overlay::create("Lumora notch", h);
  if (!made) throw std::runtime_error(made.error());
  auto overlay = std::move(made.value());
  *menu_at = overlay.get();
  // Moving the owner leaves the overlay at its address, so the menu's pointer stays valid.
  auto surface = std::make_unique<OverlaySurface>(std::move(overlay), origin, view);
  auto desk = std::make_unique<DisplayDesk>(origin);
  auto host = app_host(app, [&st](std::string text, bool bad) {
    st.with([text = std::move(text), bad](Chassis& c) { c.report(text, bad); });
  });
  st.install(std::move(host), std::move(surface), std::move(desk));
}

}  // namespace

// On a display 1440 wide, "200x32" gives left 620, right 620 and inset 32, while "200x32+100"
// gives left 100 and right 1140.
std::optional<TopAreas> fake_notch(std::string_view text, double display_width) {
  auto number = [&](std::string_view& s) -> std::optional<double> {
    int v = 0;
    // Parsing stops at the first character that is no digit, so "200x32" yields 200 and leaves
    // "x32". A number too large for an `int` is an error and refuses the whole text.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || v < 0) return std::nullopt;
    s.remove_prefix(std::size_t(end - s.data()));
    return double(v);
  };
  std::string_view s = text;
  auto width = number(s);
  if (!width || s.empty() || s.front() != 'x') return std::nullopt;
  s.remove_prefix(1);
  auto height = number(s);
  if (!height) return std::nullopt;
  double left = (display_width - *width) / 2;
  if (!s.empty()) {
    if (s.front() != '+') return std::nullopt;
    s.remove_prefix(1);
    auto l = number(s);
    if (!l || !s.empty()) return std::nullopt;
    left = *l;
  }
  // The right area can turn out negative for an offset far to the right; `make_screen` then sees
  // no notch.
  return TopAreas{left, display_width - left - *width, *height};
}

std::vector<Screen> to_screens(const std::vector<shell::displays::Display>& displays,
                               std::optional<std::string_view> fake) {
  std::vector<Screen> out;
  if (displays.empty()) return out;
  const auto& p = displays.front().frame;
  // Measures from the primary's lower left corner, taking the first display as the primary. With a
  // 1920x1080 primary at (0, 0), a 1280x720 display at (1920, 0) lands at (1920, 360).
  auto global = [&](const shell::PhysicalRect& r) {
    return Rect{double(r.x - p.x), double(p.y + p.height - (r.y + r.height)), double(r.width),
                double(r.height)};
  };
  for (std::size_t i = 0; i < displays.size(); ++i) {
    const auto& d = displays[i];
    TopAreas top;
    bool built_in = d.built_in;
    if (i == 0 && fake) {
      // A text that does not parse leaves the areas at zero and `built_in` as reported.
      if (auto areas = fake_notch(*fake, d.frame.width)) {
        top = *areas;
        built_in = true;
      }
    }
    out.push_back(make_screen(global(d.frame), global(d.work_area), top, built_in, d.mirrored));
    out.back().refresh = d.refresh;
  }
  return out;
}

void install(shell::App& app) {
  if (!app.on_main_thread()) {
    // The application is captured by reference and must still exist when the posted call runs.
    app.post_main([&app] { install(app); });
    return;
  }
  // One panel per application; a process that runs a second one builds it afresh.
  static shell::App* built_for = nullptr;
  if (built_for != &app) {
    station().reset();
    built_for = &app;
  }
  // Repeated calls end here, whether the panel stands or an earlier build failed.
  if (station().installed() || with_shared([](Shared& s) { return s.broken; })) return;
  // Set before building, so that after a failure `apply` still reaches the panel and can manage
  // the orb.
  set_panel(std::make_shared<NotchPanel>());
  try {
    build(app);
  } catch (const std::exception& e) {
    station().reset();
    with_shared([](Shared& s) { s.broken = true; });
    auto log = shell::log::target("app_lib::notch::mac");
    log->error("the notch could not be built, so Vessa stays on the floating orb");
    log->info("the notch panel failed with: {}", e.what());
    return;
  }
  static bool watching = false;
  // Registered once per process, after the first successful build. The callback looks the station
  // up on each change, so it also serves a panel rebuilt for another application.
  if (!std::exchange(watching, true))
    shell::displays::watch(
        [](bool displays) { station().with([displays](Chassis& c) { c.apply(displays); }); });
}

}  // namespace app_lib::notch
