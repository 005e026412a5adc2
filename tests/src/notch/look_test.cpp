// The panel's sizes and motion, the swipe reader, dropped file lists and outside presses.
#include <gtest/gtest.h>

#include <cmath>

#include "companion/notch/gestures.hpp"
#include "companion/notch/look.hpp"

namespace {

using namespace app_lib::notch;

// A notch 200 wide and 32 high on a 1512 by 982 display, measured from the bottom left. It touches
// the top edge (950 + 32 = 982) and is centred, with 656 free on each side.
const NotchSpot kSpot{{656, 950, 200, 32}, {0, 0, 1512, 982}};

// A frame is as wide as its shape plus the shape's third value on both sides: 200 + 2 * 6 = 212.
// It is centred on the notch, 756 - 106 = 650, and its y is the display's top minus its height. On
// the 500 high display the open body gets 300 instead of 440 and 500 - 48 = 452 of width; on the
// 320 wide one 272 would be left, so the notch's own 300 is kept.
TEST(NotchLook, FramesPerLookHangFromTheTopCentredOnTheNotch) {
  struct Case {
    NotchLook look;
    NotchSpot spot;
    Frame frame;
  } cases[] = {
      {{Mode::Rest, 0}, kSpot, {650, 950, 212, 32, {200, 32, 6, 10}}},
      {{Mode::Rest, 1}, kSpot, {628, 950, 256, 32, {244, 32, 6, 11}}},
      {{Mode::Rest, 2}, kSpot, {558, 950, 396, 32, {384, 32, 6, 12}}},
      {{Mode::Said, 0}, kSpot, {556, 920, 400, 62, {384, 62, 8, 18}}},
      {{Mode::Peek, 0}, kSpot, {536, 878, 440, 104, {420, 104, 10, 22}}},
      {{Mode::Drag, 1}, kSpot, {536, 878, 440, 104, {420, 104, 10, 22}}},
      {{Mode::Open, 0}, kSpot, {422, 542, 668, 440, {640, 440, 14, 26}}},
      // A short display: the open body is six tenths of its height.
      {{Mode::Open, 0},
       {{150, 468, 200, 32}, {0, 0, 500, 500}},
       {10, 200, 480, 300, {452, 300, 14, 26}}},
      // Narrower than the body wants: 24 points left each side, never below the notch.
      {{Mode::Peek, 0},
       {{10, 468, 300, 32}, {0, 0, 320, 500}},
       {0, 396, 320, 104, {300, 104, 10, 22}}},
  };
  for (const auto& c : cases) {
    Frame f = notch_frame(c.look, c.spot);
    EXPECT_EQ(f, c.frame) << int(c.look.mode) << " " << f.x << "," << f.y << " " << f.width << "x"
                          << f.height << " " << f.shape.width;
  }
  // The pill hangs 6 below the given top of 875, not below the display's 900: 875 - 6 - 28 = 841.
  EXPECT_EQ(pill_frame({0, 0, 1440, 900}, 875), (Frame{610, 841, 220, 28, {220, 28, 0, 14}}));
}

// The number in a look is 0 without activity, 1 for unread and 2 for something due. A drag ignores
// the activity and uses the last argument instead, so the same due item gives 1 or 0. Hidden has
// no look at all.
TEST(NotchLook, LooksFollowThePhaseAndActivity) {
  std::optional<Activity> none, unread = activity::Unread{}, due = activity::Due{1, "Essay"};
  EXPECT_FALSE(look_of(phase::Hidden{}, due, true));
  EXPECT_EQ(look_of(phase::Rest{}, none, true), (NotchLook{Mode::Rest, 0}));
  EXPECT_EQ(look_of(phase::Said{"x"}, unread, false), (NotchLook{Mode::Said, 1}));
  EXPECT_EQ(look_of(phase::Peek{}, due, false), (NotchLook{Mode::Peek, 2}));
  EXPECT_EQ(look_of(phase::Drag{}, due, true), (NotchLook{Mode::Drag, 1}));
  EXPECT_EQ(look_of(phase::Drag{}, due, false), (NotchLook{Mode::Drag, 0}));
  EXPECT_EQ(look_of(phase::Open{}, none, false), (NotchLook{Mode::Open, 0}));
}

TEST(NotchLook, TheMorphEasesFromZeroToTheTarget) {
  EXPECT_EQ(ease(0), 0);
  EXPECT_EQ(ease(-1), 0);
  // The curve is 1 - (1 + 22t) * exp(-22t): at 0.1 the product is 2.2, which gives about 0.645.
  EXPECT_NEAR(ease(0.1), 1 - 3.2 * std::exp(-2.2), 1e-12);
  EXPECT_GT(ease(kMorphSeconds), 0.99);
  // The curve may never fall, or the panel would visibly move back during the morph.
  for (double t = 0; t < 0.34; t += 0.01) EXPECT_LE(ease(t), ease(t + 0.01));
  // Each number is blended on its own, the shape's included. The ends are compared for equality so
  // that a finished morph rests exactly on its target.
  Frame a{0, 0, 100, 10, {80, 10, 10, 5}}, b{100, 50, 300, 30, {280, 30, 10, 25}};
  EXPECT_EQ(between(a, b, 0), a);
  EXPECT_EQ(between(a, b, 1), b);
  EXPECT_EQ(between(a, b, 0.5), (Frame{50, 25, 200, 20, {180, 20, 10, 15}}));
}

// An empty label falls back to the plain name in the pill. The accessible name instead always
// starts with it and adds each text that is filled in.
TEST(NotchLook, NamesAndPillLines) {
  Text t;
  EXPECT_EQ(accessible_name(t), "Vessa");
  EXPECT_EQ(pill_line(t), "Vessa");
  t.label = "COMP1234";
  EXPECT_EQ(pill_line(t), "COMP1234");
  t.detail = "12m";
  EXPECT_EQ(accessible_name(t), "Vessa: COMP1234, 12m");
  EXPECT_EQ(pill_line(t), "COMP1234 · 12m");
  t.line2 = "Room 4";
  EXPECT_EQ(accessible_name(t), "Vessa: COMP1234, 12m, Room 4");
}

// Movement adds up with its sign until it reaches 18 either way, and exactly 18 counts: -9 and -9
// report true, which is up. 10 - 10 + 17 is only 17 and reports nothing. After a report the
// gesture stays silent until a stop or a pause, and both also discard what had been added up.
TEST(NotchGestures, OneSwipePerGestureAfterEighteenPoints) {
  struct Event {
    double down, at;
    bool stop;
    std::optional<bool> swipe;
  };
  struct Case {
    const char* name;
    std::vector<Event> events;
  } cases[] = {
      {"ten and ten down", {{10, 0, false, {}}, {10, 0.02, false, false}, {10, 0.04, false, {}}}},
      {"up closes", {{-9, 0, false, {}}, {-9, 0.02, false, true}}},
      {"back and forth", {{10, 0, false, {}}, {-10, 0.02, false, {}}, {17, 0.04, false, {}}}},
      {"a stop ends the gesture",
       {{10, 0, false, {}}, {0, 0.02, true, {}}, {10, 0.04, false, {}}, {10, 0.06, false, false}}},
      {"a pause ends it", {{10, 0, false, {}}, {10, 0.5, false, {}}, {10, 0.52, false, false}}},
      {"a new gesture swipes again",
       {{20, 0, false, false}, {0, 0.02, true, {}}, {20, 0.1, false, false}}},
  };
  for (const auto& c : cases) {
    // The reader carries its sum and time from one feed to the next, so each case needs a fresh
    // one.
    SwipeReader r;
    for (const auto& e : c.events) EXPECT_EQ(r.feed(e.down, e.at, e.stop), e.swipe) << c.name;
  }
}

// Only three lines survive: escapes are decoded, localhost counts as local and the scheme may be
// in capitals. Comments, blank lines, other hosts, other schemes, a cut-off escape and an encoded
// zero byte each lose their line without spoiling the rest.
TEST(NotchGestures, DroppedFileListsKeepLocalFilesOnly) {
  auto paths = file_paths(
      "# from the file manager\r\nfile:///home/s/Notes%20one.pdf\r\n"
      "file://localhost/tmp/a.txt\r\nfile://server/share/b.txt\r\nhttps://example.com/c\r\n"
      "file:///bad%2\r\nfile:///nul%00x\r\nFILE:///upper\r\n\r\n");
  EXPECT_EQ(paths,
            (std::vector<std::filesystem::path>{"/home/s/Notes one.pdf", "/tmp/a.txt", "/upper"}));
  // Ten files go in and the first eight come out in order, so /f7 is the last. The lines here end
  // in a bare newline, which must work as well as the pair used above.
  std::string many;
  for (int i = 0; i < 10; ++i) many += "file:///f" + std::to_string(i) + "\n";
  auto first = file_paths(many);
  ASSERT_EQ(first.size(), 8u);
  EXPECT_EQ(first.back(), "/f7");
}

// The age of the open body comes first: at 0.3 a press is ignored, at 1 it counts. The third
// argument turns Close into Watch, which leaves the decision to the release, and the fourth drops
// the press altogether.
TEST(NotchGestures, PressesOutsideTheOpenBody) {
  using A = OutsideAction;
  EXPECT_EQ(outside_press(0.3, true, false, false), A::Ignore);  // the press that opened it
  EXPECT_EQ(outside_press(1, false, false, false), A::Ignore);
  EXPECT_EQ(outside_press(1, true, false, false), A::Close);
  EXPECT_EQ(outside_press(1, true, true, false), A::Watch);
  EXPECT_EQ(outside_press(1, true, true, true), A::Ignore);
  // Covers 400 to 1000 across and 500 to 940 up, so 700, 700 is inside, 950 is above it and 100 is
  // to its left. A release inside keeps the body only when the last argument is true.
  Rect panel{400, 500, 600, 440};
  EXPECT_FALSE(closes_after_release(true, panel, 700, 700, true));  // a drag ended on the body
  EXPECT_TRUE(closes_after_release(true, panel, 700, 700, false));
  EXPECT_TRUE(closes_after_release(true, panel, 700, 950, true));  // above the panel
  EXPECT_TRUE(closes_after_release(true, panel, 100, 700, true));
  EXPECT_FALSE(closes_after_release(false, panel, 100, 700, false));
}

}  // namespace
