// The displays as the notch sees them: notch detection, the visible area at a point, the
// placement decision and the pill's zones.
#include <gtest/gtest.h>

#include "companion/notch/panel.hpp"
#include "companion/notch/screens.hpp"

namespace {

using namespace app_lib::notch;

// The gap is the frame's width less both side areas: 1512 - 656 - 656 = 200. It must lie between
// 120 and 360, both included, the inset must be above 0 and at most 60, and neither side area may
// be empty.
TEST(NotchScreens, ANotchNeedsPlausibleAreasBesideIt) {
  struct Case {
    TopAreas top;
    bool notch;
  } cases[] = {
      {{656, 656, 32}, true},      {{656, 656, 0}, false}, {{656, 656, 60}, true},
      {{656, 656, 61}, false},     {{0, 656, 32}, false},  {{656, 0, 32}, false},
      {{696.5, 696.5, 32}, false},  // gap 119
      {{696, 696, 32}, true},       // gap 120
      {{576, 576, 32}, true},       // gap 360
      {{575.5, 575.5, 32}, false},  // gap 361
  };
  const Rect frame{0, 0, 1512, 982};
  for (const auto& c : cases) {
    Screen s = make_screen(frame, frame, c.top, true, false);
    EXPECT_EQ(s.has_notch, c.notch) << c.top.left << " " << c.top.inset;
    if (!s.has_notch) {
      // A refused notch must leave no width behind for code that reads the width without asking
      // has_notch.
      EXPECT_EQ(s.notch_width, 0);
    }
  }
  // The frame starts at 100, 50, which shows that notch positions count from the shared origin and
  // not from the display: 100 + 656 = 756.
  Screen s = make_screen({100, 50, 1512, 982}, {}, {656, 656, 32}, true, false);
  EXPECT_EQ(s.notch_width, 200);
  EXPECT_EQ(s.notch_left, 756);
  EXPECT_EQ(s.notch_bottom, 50 + 982 - 32);
  EXPECT_EQ(s.notch_height, 32);
}

// Screens measure y upwards and the result measures it downwards from the primary's top. The
// primary's visible area ends at 875 of 900, so it starts at 25; the display above ends at 1950,
// so it starts at 900 - 1950 = -1050. A point on no display gets the primary's area, and an empty
// list gets nothing.
TEST(NotchScreens, VisibleAreaInTopLeftCoordinates) {
  Screen primary = make_screen({0, 0, 1440, 900}, {0, 0, 1440, 875}, {}, false, false);
  Screen above = make_screen({0, 900, 1920, 1080}, {0, 900, 1920, 1050}, {}, false, false);
  std::vector<Screen> both{primary, above};
  EXPECT_EQ(visible_area_at(both, 10, 10), (Rect{0, 25, 1440, 875}));
  EXPECT_EQ(visible_area_at(both, 10, -500), (Rect{0, -1050, 1920, 1050}));
  EXPECT_EQ(visible_area_at(both, 5000, 5000), (Rect{0, 25, 1440, 875}));
  EXPECT_FALSE(visible_area_at({}, 0, 0));
}

// The defaults mean no fallback and no automatic choice, so a row names only what differs.
NotchPrefs prefs(Home home, NoNotch no_notch = NoNotch::Nothing, bool automatic = false) {
  NotchPrefs p;
  p.home = home;
  p.no_notch = no_notch;
  p.automatic = automatic;
  return p;
}

// Wanted is what the preferences and displays call for, and effective is the same unless
// suppressed, when it becomes Nothing. Without a usable notch the fallback applies, but automatic
// picks the orb even where the fallback says pill. An orb chosen as home ignores full screen and
// hiding, while the fallback orb is suppressed by full screen.
TEST(NotchScreens, PlacementFromHomeDisplaysAndCircumstances) {
  Rect f{0, 0, 1512, 982};
  Screen notched = make_screen(f, f, {656, 656, 32}, true, false);
  Screen mirrored_notch = make_screen(f, f, {656, 656, 32}, true, true);
  Screen external = make_screen({1512, 0, 1920, 1080}, {}, {}, false, false);
  // Listed second in its row, so a mirrored display anywhere in the list must be enough to
  // suppress the pill.
  Screen mirrored_external = make_screen({1512, 0, 1920, 1080}, {}, {}, false, true);
  // The areas describe a valid notch, but on a display that is not built in it does not count and
  // the fallback is used.
  Screen notch_not_built_in = make_screen(f, f, {656, 656, 32}, false, false);
  using P = Placement;
  struct Case {
    const char* name;
    NotchPrefs prefs;
    std::vector<Screen> screens;
    bool full, hidden;
    P wanted;
    bool suppressed;
    P effective;
  } cases[] = {
      {"notch", prefs(Home::Notch), {external, notched}, false, false, P::Notch, false, P::Notch},
      {"full screen", prefs(Home::Notch), {notched}, true, false, P::Notch, true, P::Nothing},
      {"mirrored", prefs(Home::Notch), {mirrored_notch}, false, false, P::Notch, true, P::Nothing},
      {"hidden", prefs(Home::Notch), {notched}, false, true, P::Notch, true, P::Nothing},
      {"lid closed", prefs(Home::Notch), {external}, false, false, P::Nothing, false, P::Nothing},
      {"not built in",
       prefs(Home::Notch, NoNotch::Pill),
       {notch_not_built_in},
       false,
       false,
       P::Pill,
       false,
       P::Pill},
      {"pill mirrored",
       prefs(Home::Notch, NoNotch::Pill),
       {external, mirrored_external},
       false,
       false,
       P::Pill,
       true,
       P::Nothing},
      {"orb fallback",
       prefs(Home::Notch, NoNotch::Orb),
       {external},
       true,
       false,
       P::Orb,
       true,
       P::Nothing},
      {"automatic",
       prefs(Home::Notch, NoNotch::Pill, true),
       {external},
       false,
       false,
       P::Orb,
       false,
       P::Orb},
      {"automatic notch",
       prefs(Home::Notch, NoNotch::Nothing, true),
       {notched},
       false,
       false,
       P::Notch,
       false,
       P::Notch},
      {"orb home", prefs(Home::Orb), {notched}, true, true, P::Orb, true, P::Orb},
      {"menu bar", prefs(Home::MenuBar), {notched}, false, false, P::Nothing, false, P::Nothing},
      {"no displays", prefs(Home::Notch, NoNotch::Pill), {}, false, false, P::Pill, false, P::Pill},
  };
  for (const auto& c : cases) {
    Decision d = decide(c.prefs, c.screens, c.full, c.hidden);
    EXPECT_EQ(d.wanted, c.wanted) << c.name;
    EXPECT_EQ(d.suppressed, c.suppressed) << c.name;
    EXPECT_EQ(d.effective, c.effective) << c.name;
  }
  // This is an index into the given list: the external display is 0 and the notched one 1.
  EXPECT_EQ(decide(prefs(Home::Notch), {external, notched}, false, false).notch_screen, 1u);
}

// The trigger is the top 6 points of the display within 160 of its centre, so 894 and 880 count
// but 893 and 881 do not. Keeping reaches 48 beyond the pill's sides, from 562 to 878. At 880, 899
// the pointer can thus reveal the pill without being near enough to keep it.
TEST(NotchScreens, ThePillRevealsAtTheTopCentreAndKeepsNearby) {
  Screen s = make_screen({0, 0, 1440, 900}, {0, 0, 1440, 875}, {}, false, false);
  EXPECT_EQ(pill_rect(s), (Rect{610, 841, 220, 28}));
  struct Case {
    double x, y;
    bool trigger, keep;
  } cases[] = {
      {720, 899, true, true},   {720, 894, true, true},   {720, 893, false, true},
      {880, 899, true, false},  {881, 899, false, false}, {560, 899, true, false},
      {720, 801, false, true},   // 40 below the pill
      {720, 781, false, false},  // 60 below
      {562, 850, false, true},  {561, 850, false, false}, {878, 850, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pill_trigger(s, c.x, c.y), c.trigger) << c.x << "," << c.y;
    EXPECT_EQ(pill_keep(s, c.x, c.y), c.keep) << c.x << "," << c.y;
  }
}

// The text is width, x and height, with an optional left offset after a plus. Without one the
// notch is centred, (1512 - 200) / 2 = 656; with +100 the right side gets 1512 - 100 - 200 = 1212.
TEST(NotchScreens, TheFakeNotchSitsOnThePrimaryDisplay) {
  EXPECT_EQ(fake_notch("200x32", 1512)->left, 656);
  EXPECT_EQ(fake_notch("200x32", 1512)->right, 656);
  EXPECT_EQ(fake_notch("200x32+100", 1512)->right, 1212);
  // A missing number, a minus sign or a stray trailing letter refuses the whole text; no part of
  // it is used.
  for (const char* bad : {"", "200", "200x", "x32", "200x32+", "200x32-4", "-2x32", "200x32+1q"})
    EXPECT_FALSE(fake_notch(bad, 1512)) << bad;

  using shell::displays::Display;
  // These displays measure y downwards from the primary's top, so the visible area starts 30 down.
  // Turned upwards it starts at 0 and ends at 1170, leaving those 30 at the top.
  Display primary{{0, 0, 1920, 1200}, {0, 30, 1920, 1170}, "screen", true, false, false};
  Display side{{1920, 200, 1280, 1024}, {1920, 200, 1280, 1024}, "HDMI-1", false, false, false};
  auto screens = to_screens({primary, side}, "200x32");
  // The checks below index the list, so a wrong size has to stop the test here.
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_TRUE(screens[0].has_notch && screens[0].built_in);
  // Centred on this display's own width, (1920 - 200) / 2, with its bottom at 1200 - 32 = 1168.
  EXPECT_EQ(screens[0].notch_left, 860);
  EXPECT_EQ(screens[0].notch_bottom, 1168);
  EXPECT_EQ(screens[0].visible, (Rect{0, 0, 1920, 1170}));
  // The side display ends at 200 + 1024 = 1224 from the top, 24 below the primary's bottom edge,
  // so its y turns negative.
  EXPECT_EQ(screens[1].frame, (Rect{1920, -24, 1280, 1024}));
  EXPECT_FALSE(screens[1].has_notch);
  // A fake notch too wide to be one is refused like a real one.
  EXPECT_FALSE(to_screens({primary}, "400x32")[0].has_notch);
  EXPECT_FALSE(to_screens({primary}, std::nullopt)[0].has_notch);
}

}  // namespace
