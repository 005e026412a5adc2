// The notch's geometry: where each mode puts its labels, dots, lines and drop zones, and the
// outline of the notch and of the pill.
#include <gtest/gtest.h>

#include "companion/notch/layout.hpp"

namespace {

using namespace app_lib::notch;

// A 300 × 120 body with 10-point ears under a 200 × 32 notch.
constexpr Shape kBody{300, 120, 10, 12};
constexpr double kNw = 200, kNh = 32;

TEST(NotchLayout, PlacesEveryModeAroundTheNotch) {
  const Rect none{};
  // The body spans 10 to 310 and the notch 60 to 260, so the labels end at 54 and start at 266, 6
  // clear of it. The notch strip runs from 88 to 120 with its middle at 104. The zones fill 10 to
  // 80 below it: two halves of (280 - 10) / 2 = 135 with a gap of 10, or one of 280. Text in a
  // zone starts 8 in, so a half leaves 135 - 16 = 119.
  struct Case {
    const char* name;
    Mode mode;
    bool split;
    Rect left_label, right_label, line1, line2, left_zone, right_zone;
    bool centred;
  } cases[] = {
      {"rest",
       Mode::Rest,
       false,
       {36, 96, 18, 16},
       {266, 96, 30, 16},
       none,
       none,
       {20, 10, 135, 70},
       {165, 10, 135, 70},
       false},
      {"open",
       Mode::Open,
       true,
       {36, 96, 18, 16},
       {266, 96, 30, 16},
       none,
       none,
       {20, 10, 135, 70},
       {165, 10, 135, 70},
       false},
      {"said",
       Mode::Said,
       false,
       {36, 96, 18, 16},
       {266, 96, 30, 16},
       {28, 35, 264, 18},
       none,
       {20, 10, 135, 70},
       {165, 10, 135, 70},
       true},
      {"peek",
       Mode::Peek,
       false,
       {36, 96, 18, 16},
       {266, 96, 30, 16},
       {28, 60, 264, 18},
       {28, 36, 264, 18},
       {20, 10, 135, 70},
       {165, 10, 135, 70},
       false},
      {"drag, two halves",
       Mode::Drag,
       true,
       {36, 96, 18, 16},
       {266, 96, 30, 16},
       {28, 36, 119, 18},
       {173, 36, 119, 18},
       {20, 10, 135, 70},
       {165, 10, 135, 70},
       true},
      {"drag, one half",
       Mode::Drag,
       false,
       {36, 96, 18, 16},
       {266, 96, 30, 16},
       {28, 36, 264, 18},
       none,
       {20, 10, 280, 70},
       none,
       true},
      {"pill",
       Mode::Pill,
       false,
       none,
       none,
       {12, 52, 296, 16},
       none,
       {20, 10, 135, 70},
       {165, 10, 135, 70},
       true},
  };
  for (const auto& c : cases) {
    Layout l = layout(c.mode, c.split, kBody, kNw, kNh);
    EXPECT_EQ(l.left_label, c.left_label) << c.name;
    EXPECT_EQ(l.right_label, c.right_label) << c.name;
    EXPECT_EQ(l.line1, c.line1) << c.name;
    EXPECT_EQ(l.line2, c.line2) << c.name;
    EXPECT_EQ(l.left_zone, c.left_zone) << c.name;
    EXPECT_EQ(l.right_zone, c.right_zone) << c.name;
    EXPECT_EQ(l.centred, c.centred) << c.name;
    // The dots don't depend on the mode. Both sit at 120 - 16 = 104, the middle of the notch
    // strip.
    EXPECT_EQ(l.left_dot, (Dot{27, 104, 7})) << c.name;
    EXPECT_EQ(l.right_dot, (Dot{285, 104, 6})) << c.name;
  }
}

TEST(NotchLayout, ANarrowBodyGivesEmptyRectanglesNeverNegativeOnes) {
  for (Mode mode : {Mode::Rest, Mode::Said, Mode::Peek, Mode::Drag, Mode::Open, Mode::Pill})
    for (bool split : {false, true}) {
      // The body is narrower than the notch and, at 30, lower than its 32, so plain subtraction
      // would give negative widths and heights.
      Layout l = layout(mode, split, {20, 30, 5, 4}, kNw, kNh);
      for (const Rect& r :
           {l.left_label, l.right_label, l.line1, l.line2, l.left_zone, l.right_zone}) {
        EXPECT_GE(r.width, 0) << int(mode);
        EXPECT_GE(r.height, 0) << int(mode);
      }
      // Nothing is left under the notch for a zone, whatever the mode or split.
      EXPECT_EQ(l.left_zone.height, 0);
    }
}

// The expected values are written to three decimals, such as 6.667 for 20 / 3, so an exact
// comparison would fail.
void expect_near(const Point& got, Point want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

// Compares a path with the expected steps, points within a thousandth of a point.
void expect_path(const std::vector<PathStep>& got, const std::vector<PathStep>& want) {
  // The sizes must match before the loop indexes both lists.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    std::string what = "step " + std::to_string(i);
    // Stops before std::get below, which throws when the wanted step is of another kind.
    ASSERT_EQ(got[i].index(), want[i].index()) << what;
    if (auto* m = std::get_if<path::MoveTo>(&got[i]))
      expect_near(m->to, std::get<path::MoveTo>(want[i]).to, what);
    if (auto* l = std::get_if<path::LineTo>(&got[i]))
      expect_near(l->to, std::get<path::LineTo>(want[i]).to, what);
    if (auto* c = std::get_if<path::CurveTo>(&got[i])) {
      const auto& w = std::get<path::CurveTo>(want[i]);
      expect_near(c->c1, w.c1, what + " c1");
      expect_near(c->c2, w.c2, what + " c2");
      expect_near(c->to, w.to, what);
    }
  }
}

TEST(NotchOutline, DrawsTheNotchWithConcaveEars) {
  // Each curve's control points lie two thirds of the way to the corner it rounds. For the left
  // ear of 10 that is 6.667 across and 40 - 6.667 + 3.333 = 36.667 up, and for the lower corner of
  // 12 it is 12 - 8 = 4. The whole path is 200 + 2 × 10 = 220 wide.
  expect_path(
      outline({200, 40, 10, 12}),
      {path::MoveTo{{0, 40}}, path::CurveTo{{6.667, 40}, {10, 36.667}, {10, 30}},
       path::LineTo{{10, 12}}, path::CurveTo{{10, 4}, {14, 0}, {22, 0}}, path::LineTo{{198, 0}},
       path::CurveTo{{206, 0}, {210, 4}, {210, 12}}, path::LineTo{{210, 30}},
       path::CurveTo{{210, 36.667}, {213.333, 40}, {220, 40}}, path::Close{}});
}

TEST(NotchOutline, ClampsEarsToHalfTheHeightButKeepsTheFullWidth) {
  // An ear of 15 is more than half the height of 20, so its curve is cut to 10. The full width
  // stays 100 + 2 × 15 = 130, which puts the right side at 130 - 10 = 120.
  auto p = outline({100, 20, 15, 4});
  ASSERT_EQ(p.size(), 9u);
  expect_near(std::get<path::CurveTo>(p[1]).to, {10, 10}, "left ear");
  expect_near(std::get<path::LineTo>(p[6]).to, {120, 10}, "right side");
  expect_near(std::get<path::CurveTo>(p[7]).to, {130, 20}, "right ear");
}

TEST(NotchOutline, DrawsThePillAsARoundedRectangle) {
  // The radius of 30 is cut to half the height, 10, so the straight sides have no length. Their
  // line steps are still in the path, ending where they start, as at {100, 10}.
  expect_path(outline({100, 20, 0, 30}),
              {path::MoveTo{{10, 0}}, path::LineTo{{90, 0}},
               path::CurveTo{{96.667, 0}, {100, 3.333}, {100, 10}}, path::LineTo{{100, 10}},
               path::CurveTo{{100, 16.667}, {96.667, 20}, {90, 20}}, path::LineTo{{10, 20}},
               path::CurveTo{{3.333, 20}, {0, 16.667}, {0, 10}}, path::LineTo{{0, 10}},
               path::CurveTo{{0, 3.333}, {3.333, 0}, {10, 0}}, path::Close{}});
}

}  // namespace
