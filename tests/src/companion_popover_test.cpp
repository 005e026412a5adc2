// The orb and the popover with fake windows: where they open and rest, and what goes to the
// notch instead.
#include <cmath>
#include <limits>

#include "companion/state.hpp"
#include "src/companion_fixture.hpp"

namespace {

using namespace companion_test;
using app_lib::companion::Area;
using app_lib::companion::OrbEdge;
using app_lib::companion::VessaState;
using Calls = std::vector<std::string>;

class Popover : public Companion {};

// The fixture creates the orb hidden, so there is no orb to open beside. The 360-wide popover sits
// 12 from the right edge, 1440 - 12 - 360 = 1068, and 8 below the top of the work area, 25 + 8 =
// 33.
TEST_F(Popover, TogglesInTheTopRightCornerWhileTheOrbIsHidden) {
  auto& popover = window("vessa-popover");
  EXPECT_EQ(call("vessa_popover_toggle").value(), nullptr);
  EXPECT_EQ(popover.calls, (Calls{"move 1068,33", "show", "focus"}));
  EXPECT_TRUE(popover.visible);
  EXPECT_EQ(call("vessa_popover_toggle").value(), nullptr);
  EXPECT_FALSE(popover.visible);
}

// The command and a tray click take the same route: while the notch is live, it gets the toggle
// and the popover window is not touched.
TEST_F(Popover, WhileTheNotchIsLiveTheToggleGoesToIt) {
  notch->live = true;
  auto& popover = window("vessa-popover");
  call("vessa_popover_toggle");
  made.platform->drain();
  EXPECT_EQ(notch->calls, Calls{"toggle"});
  EXPECT_TRUE(popover.calls.empty());
  using E = shell::TrayIconEvent;
  app_lib::companion::on_tray_event(
      app(), E{E::Kind::Click, E::Button::Left, E::State::Up, 600, 0, 24, 24});
  made.platform->drain();
  EXPECT_EQ(notch->calls, (Calls{"toggle", "toggle"}));
  EXPECT_TRUE(popover.calls.empty());
}

// A docked popover is not hidden directly. The notch is told of a forced close and the window
// stays visible here, whereas an undocked one is hidden at once.
TEST_F(Popover, ClosesItselfOrTellsTheNotchItIsDockedIn) {
  auto& popover = window("vessa-popover");
  popover.visible = true;
  notch->is_docked = true;
  EXPECT_EQ(call("vessa_popover_close").value(), nullptr);
  made.platform->drain();
  EXPECT_EQ(notch->calls, Calls{"closed forced"});
  EXPECT_TRUE(popover.visible);
  notch->is_docked = false;
  call("vessa_popover_close");
  EXPECT_FALSE(popover.visible);
}

TEST_F(Popover, LosingTheFocusHidesItOrClosesTheNotchUnlessACaptureRuns) {
  auto& popover = window("vessa-popover");
  // Sends the event through the app, so it passes the window-event handler the fixture registered.
  auto blur = [&] {
    shell::WindowEvent e{shell::WindowEvent::Kind::Unfocused};
    app().handle_window_event(popover, e);
    made.platform->drain();
  };
  popover.visible = true;
  // While a capture runs, neither a docked nor an undocked popover reacts to the lost focus, so
  // the capture is not cut short.
  app_lib::companion::CAPTURES_RUNNING = 1;
  notch->is_docked = true;
  blur();
  notch->is_docked = false;
  blur();
  EXPECT_TRUE(popover.visible);
  EXPECT_TRUE(notch->calls.empty());
  // The counter is a global that the fixture does not reset, so it must be back at zero before the
  // next test too.
  app_lib::companion::CAPTURES_RUNNING = 0;
  notch->is_docked = true;
  blur();
  // Lost focus gives an unforced close, unlike the close command, which is passed on as forced.
  EXPECT_EQ(notch->calls, Calls{"closed"});
  EXPECT_TRUE(popover.visible);
  notch->is_docked = false;
  blur();
  EXPECT_FALSE(popover.visible);
}

TEST_F(Popover, ShowsTheMainWindow) {
  auto& main = window("main");
  main.minimized = true;
  EXPECT_EQ(call("vessa_show_main", json::object(), "vessa-popover").value(), nullptr);
  EXPECT_EQ(main.calls, (Calls{"show", "unminimize", "focus"}));
}

TEST_F(Popover, OpensCentredUnderTheTrayIcon) {
  using E = shell::TrayIconEvent;
  auto& popover = window("vessa-popover");
  // An icon 24 wide at x 600: its centre is 612, so the popover starts 180 left of it.
  app_lib::companion::on_tray_event(
      app(), E{E::Kind::Click, E::Button::Left, E::State::Up, 600, 0, 24, 24});
  // 612 - 180 = 432 across, and 0 + 24 + 8 = 32 down: the icon's bottom plus the gap.
  EXPECT_EQ(popover.last_logical_position, std::make_pair(432.0, 32.0));
  // Hidden again so that the second click opens the popover instead of toggling it shut.
  popover.visible = false;
  // Physical pixels at twice the scale come to the same point.
  popover.scale = 2;
  popover.monitor = display(2);
  // The same icon in physical pixels: 1200 / 2 = 600 and 48 / 2 = 24. The flag on the event says
  // which unit its numbers are in.
  E physical{E::Kind::Click, E::Button::Left, E::State::Up, 1200, 0, 48, 48};
  physical.physical = true;
  app_lib::companion::on_tray_event(app(), physical);
  EXPECT_EQ(popover.last_logical_position, std::make_pair(432.0, 32.0));
}

// The popover is 360 by 520. Below an orb at y 800 it would not fit, so it opens above at 800 - 8
// - 520 = 272; at y 300 it fits below at 300 + 72 + 8 = 380. On a 300-wide area the right limit is
// 300 - 12 - 360 = -72, less than the left limit of 12, and the left limit must win.
TEST(PopoverAnchor, BoundsStayOrderedOnANarrowWorkArea) {
  struct Case {
    const char* name;
    Area work, anchor;
    double x, y;
  };
  for (const auto& c : std::vector<Case>{
           {"corner of a wide area", {0, 25, 1440, 875}, {1428, 25, 0, 0}, 1068, 33},
           {"an orb near the bottom opens above",
            {0, 25, 1440, 875},
            {1356, 800, 72, 72},
            1068,
            272},
           {"an orb near the top opens below", {0, 25, 1440, 875}, {1356, 300, 72, 72}, 1068, 380},
           {"a work area narrower than the popover", {0, 25, 300, 400}, {288, 25, 0, 0}, 12, 25},
           {"an offset narrow area", {2000, 0, 100, 100}, {2050, 0, 0, 0}, 2012, 0},
       }) {
    auto at = app_lib::companion::anchor(c.work, c.anchor);
    EXPECT_EQ(at.x, c.x) << c.name;
    EXPECT_EQ(at.y, c.y) << c.name;
  }
}

class Orb : public Companion {
 protected:
  // Takes physical pixels, which equal logical points here because the fixture's display has scale
  // 1.
  void at(int x, int y) { window("vessa-orb").position = shell::PhysicalPosition{x, y}; }
  // Dereferences the last recorded move, so call it only after something has positioned the orb.
  std::pair<double, double> where() { return *window("vessa-orb").last_logical_position; }
  app_lib::companion::OrbSpot spot() { return app_lib::companion::load_state(app()).spot; }
};

// The orb is 72 square and rests 12 from the edges of the work area. Its y runs from 37 to 816, a
// travel of 779, and its x from 12 to 1356. The ratio is a share of that travel, so 0.5 on the top
// edge gives 12 + 0.5 * 1344 = 684. Ratios outside 0 to 1 are held to the nearer end.
TEST_F(Orb, RestsAtItsRememberedSpot) {
  struct Case {
    app_lib::companion::OrbSpot spot;
    std::pair<double, double> at;
  };
  for (const auto& c : std::vector<Case>{{{OrbEdge::Right, 0.72}, {1356, 37 + 0.72 * 779}},
                                         {{OrbEdge::Right, 1.7}, {1356, 816}},
                                         {{OrbEdge::Left, -3}, {12, 37}},
                                         {{OrbEdge::Top, 0.5}, {684, 37}}}) {
    VessaState s;
    s.spot = c.spot;
    app_lib::companion::save_state(app(), s);
    app_lib::companion::apply_orb_enabled(app(), true);
    EXPECT_EQ(where(), c.at) << c.spot.ratio;
    EXPECT_TRUE(window("vessa-orb").visible);
    // Appearing must not take the focus from the window in use.
    EXPECT_FALSE(window("vessa-orb").focused);
  }
  app_lib::companion::apply_orb_enabled(app(), false);
  EXPECT_FALSE(window("vessa-orb").visible);
}

// At x 684 the orb's centre is 720, exactly half of 1440, and the tie goes left; the ratio is (760
// - 37) / 779. Near the bottom a side is chosen instead, with the ratio held at 1, so y 880 comes
// to rest at 816.
TEST_F(Orb, SnapsToTheNearestEdgeButNeverTheBottom) {
  struct Case {
    const char* name;
    int x, y;
    OrbEdge edge;
    double ratio;
    std::pair<double, double> at;
  };
  for (const auto& c : std::vector<Case>{
           {"halfway across, far from the top: left",
            684,
            760,
            OrbEdge::Left,
            723.0 / 779,
            {12, 760}},
           {"far left on the top", 0, 0, OrbEdge::Top, 0, {12, 37}},
           {"far right on the top", 1356, 0, OrbEdge::Top, 1, {1356, 37}},
           {"near the bottom, right of centre", 800, 880, OrbEdge::Right, 1, {1356, 816}},
           {"near the bottom, left of centre", 100, 860, OrbEdge::Left, 1, {12, 816}},
       }) {
    at(c.x, c.y);
    EXPECT_EQ(call("vessa_orb_drop").value(), nullptr);
    EXPECT_EQ(spot().edge, c.edge) << c.name;
    EXPECT_NEAR(spot().ratio, c.ratio, 1e-12) << c.name;
    EXPECT_EQ(where(), c.at) << c.name;
  }
}

// A 60-point area leaves a travel of 60 - 12 - 72 - 12 = -36. The ratio is stored as 0 instead of
// being worked out from that negative length, and the orb rests at the margin.
TEST_F(Orb, DropsOnAWorkAreaSmallerThanTheOrbStoreRatioZero) {
  window("vessa-orb").monitor =
      shell::Monitor{{0, 0, 60, 60}, shell::PhysicalRect{0, 0, 60, 60}, 1};
  at(5, 30);
  call("vessa_orb_drop");
  EXPECT_EQ(spot().ratio, 0);
  EXPECT_EQ(where(), std::make_pair(12.0, 12.0));
}

// During a drag the limits are the work area itself, without the resting margin: x from 0 to 1440
// - 72 = 1368 and y from 25 to 900 - 72 = 828. Huge finite deltas stop at those limits.
TEST_F(Orb, DragsByDeltasAndStaysOnTheWorkArea) {
  auto& orb = window("vessa-orb");
  struct Case {
    const char* name;
    double dx, dy;
    std::pair<double, double> at;
  };
  for (const auto& c : std::vector<Case>{
           {"an ordinary move", 10, -5, {110, 95}},
           {"far past the right and bottom", 1e308, 1e308, {1368, 828}},
           {"far past the left and top", -1e308, -1e308, {0, 25}},
           {"the largest double", std::numeric_limits<double>::max(), 0, {1368, 100}},
       }) {
    at(100, 100);
    EXPECT_EQ(call("vessa_orb_drag", {{"dx", c.dx}, {"dy", c.dy}}).value(), nullptr) << c.name;
    EXPECT_EQ(where(), c.at) << c.name;
  }
  // Cleared so that an empty list proves the two calls below moved nothing. They bypass the
  // command because JSON has no number for infinity or NaN.
  orb.calls.clear();
  app_lib::companion::orb_drag(app(), std::numeric_limits<double>::infinity(), 0);
  app_lib::companion::orb_drag(app(), std::nan(""), 1);
  EXPECT_TRUE(orb.calls.empty());
}

// The limits follow the display the orb is moving onto. 1356 + 300 = 1656 is past the first
// display's limit of 1368 but fits on the second, whose own far corner then stops the huge drag.
TEST_F(Orb, DragsFromOneDisplayOntoTheNext) {
  auto& orb = window("vessa-orb");
  shell::Monitor right{{1440, 0, 1280, 1024}, shell::PhysicalRect{1440, 0, 1280, 1024}, 1};
  orb.monitors = {display(), right};
  at(1356, 400);
  call("vessa_orb_drag", {{"dx", 300}, {"dy", 0}});
  EXPECT_EQ(where(), std::make_pair(1656.0, 400.0));
  at(2600, 950);
  call("vessa_orb_drag", {{"dx", 1e308}, {"dy", 1e308}});
  EXPECT_EQ(where(), std::make_pair(2720.0 - 72, 1024.0 - 72));
}

// A home of "orb" shows the orb and "menubar" does not, whatever the other two say. "auto" and an
// empty home follow the floating setting. "notch" ignores that setting and shows the orb only
// where the no-notch choice is "orb".
TEST(OrbHome, ADisplayWithoutANotchStillShowsTheOrbByDefault) {
  struct Case {
    const char *home, *floating, *no_notch;
    bool orb;
  };
  for (const auto& c : std::vector<Case>{{"auto", "on", "nothing", true},
                                         {"auto", "off", "nothing", false},
                                         {"", "on", "pill", true},
                                         {"orb", "off", "nothing", true},
                                         {"menubar", "on", "orb", false},
                                         {"notch", "on", "nothing", false},
                                         {"notch", "on", "pill", false},
                                         {"notch", "off", "orb", true}})
    EXPECT_EQ(app_lib::companion::orb_wanted_without_notch(c.home, c.floating, c.no_notch), c.orb)
        << c.home << " " << c.floating << " " << c.no_notch;
}

}  // namespace
