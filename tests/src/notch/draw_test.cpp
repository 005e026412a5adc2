// The notch's view drawn on an image: the black body, its transparent outside, the dot by
// kind, the highlighted drop zone and the popover's hole.
#include <gtest/gtest.h>

#include <cmath>

#include "companion/notch/draw.hpp"

namespace {

using namespace app_lib::notch;

// Channels from 0 to 255 as cairo stores them, with the colours already multiplied by alpha.
struct Pixel {
  int a, r, g, b;
};

// Draws the view once on construction and owns the surface, which the destructor releases. It is
// therefore handed around by reference.
struct Image {
  int width, height;
  cairo_surface_t* surface;
  Image(const ViewState& v, int w, int h) : width(w), height(h) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    draw_view(cr, v, w, h);
    cairo_destroy(cr);
    // Cairo asks for a flush before the pixels are read directly, as at() does.
    cairo_surface_flush(surface);
  }
  ~Image() { cairo_surface_destroy(surface); }
  // At a point of the view (y upwards).
  Pixel at(double x, double y) const {
    // The image's rows run downwards, so y is turned over: at height 32, y = 31.5 reads row 0 and
    // y = 0.5 reads row 31. y must be above 0, because 0 would give a row past the end.
    int px = int(x), py = int(height - y);
    auto* row =
        cairo_image_surface_get_data(surface) + py * cairo_image_surface_get_stride(surface);
    std::uint32_t v = reinterpret_cast<std::uint32_t*>(row)[px];
    return {int(v >> 24), int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
  }
};

// The shape's width leaves out the ears, so an image needs width + 2 × ear: 200 + 12 = 212 for the
// resting notch.
ViewState view(Mode mode, bool split, double nw, double nh, const Shape& shape) {
  ViewState v;
  v.shape = shape;
  v.layout = layout(mode, split, shape, nw, nh);
  return v;
}

TEST(NotchDraw, TheRestingBodyIsBlackInsideAndClearOutside) {
  ViewState v = view(Mode::Rest, false, 200, 32, {200, 32, 6, 10});
  Image img(v, 212, 32);
  Pixel inside = img.at(106, 16);
  EXPECT_EQ(inside.a, 255);
  EXPECT_EQ(inside.r + inside.g + inside.b, 0);
  EXPECT_EQ(img.at(0.5, 0.5).a, 0);   // beside the rounded lower corner
  EXPECT_EQ(img.at(1, 25).a, 0);      // under the ear
  EXPECT_GT(img.at(3, 31.5).a, 150);  // the ear meets the top edge
}

TEST(NotchDraw, DotsByKindAndTheirPlaces) {
  Shape shape{384, 32, 6, 12};
  ViewState due = view(Mode::Rest, false, 200, 32, shape);
  due.dot = 2;
  Image a(due, 396, 32);
  Pixel amber = a.at(due.layout->left_dot.x, due.layout->left_dot.y);
  EXPECT_NEAR(amber.r, 240, 2);
  EXPECT_NEAR(amber.g, 163, 2);
  EXPECT_NEAR(amber.b, 90, 2);

  // The copy keeps the layout, so both dot positions can be checked on the same body.
  ViewState unread = due;
  unread.dot = 3;
  Image b(unread, 396, 32);
  EXPECT_NEAR(b.at(unread.layout->right_dot.x, unread.layout->right_dot.y).r, 242, 2);
  // Only one dot is drawn at a time: the left place stays black while the right one is lit.
  EXPECT_EQ(b.at(unread.layout->left_dot.x, unread.layout->left_dot.y).r, 0);

  ViewState slot = due;
  slot.dot = 1;
  // Accent channels run from 0 to 1, so 1 comes out as 255.
  slot.accent = Rgb{0, 1, 0};
  Image c(slot, 396, 32);
  Pixel green = c.at(slot.layout->left_dot.x, slot.layout->left_dot.y);
  EXPECT_EQ(green.g, 255);
  EXPECT_EQ(green.r, 0);
}

TEST(NotchDraw, TheZoneUnderTheDragIsLitAndTheOtherIsOnlyOutlined) {
  Shape shape{420, 104, 10, 22};
  ViewState v = view(Mode::Drag, true, 200, 32, shape);
  v.dragging = true;
  v.side = DropSide::Ask;
  Image img(v, 440, 104);
  const Rect& left = v.layout->left_zone;
  const Rect& right = v.layout->right_zone;
  // 0.1 × 255 is about 26. The sample lies near the zone's lower edge, clear of its label.
  EXPECT_NEAR(img.at(right.x + 20, right.y + 5).r, 26, 2);  // white at 0.1 over black
  EXPECT_EQ(img.at(left.x + 20, left.y + 5).r, 0);
  EXPECT_GT(img.at(left.x + left.width / 2, left.y + 0.5).r, 20);  // the outline
}

TEST(NotchDraw, TheDockedPopoverShowsThroughItsHole) {
  ViewState v = view(Mode::Open, false, 200, 32, {640, 440, 14, 26});
  v.hole = Rect{26, 12, 616, 392};
  Image img(v, 668, 440);
  EXPECT_EQ(img.at(300, 200).a, 0);
  // x = 20 lies between the body's side at 14 and the hole's at 26, so it is still black.
  EXPECT_EQ(img.at(20, 200).a, 255);
  cairo_surface_t* mask = paint_mask(v, 668, 440);
  auto* data = cairo_image_surface_get_data(mask);
  int stride = cairo_image_surface_get_stride(mask);
  // The mask has one byte for each pixel, so it is indexed directly instead of through at(). The
  // row is turned over in the same way.
  EXPECT_EQ(data[(440 - 200) * stride + 300], 0);
  EXPECT_EQ(data[(440 - 200) * stride + 20], 255);
  // paint_mask hands its surface to the caller, who must release it.
  cairo_surface_destroy(mask);
}

TEST(NotchDraw, LabelsAreDrawnInTheirRectanglesOnlyWhenShown) {
  Shape shape{384, 62, 8, 18};
  ViewState v = view(Mode::Said, false, 200, 32, shape);
  v.line1 = "Filed in COMP1234/week1.pdf";
  auto lit = [](const Image& img, const Rect& r) {
    int n = 0;
    // y starts one above the rectangle's lower edge because at() reads the row just beneath a
    // whole y. Starting at r.y would count a row outside the rectangle.
    for (double x = r.x; x < r.x + r.width; ++x)
      for (double y = r.y + 1; y < r.y + r.height; ++y) n += img.at(x, y).r > 100;
    return n;
  };
  Image shown(v, 400, 62);
  EXPECT_GT(lit(shown, v.layout->line1), 20);
  v.body_lines = false;
  Image waiting(v, 400, 62);
  EXPECT_EQ(lit(waiting, v.layout->line1), 0);
}

}  // namespace
