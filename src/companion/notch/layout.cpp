/*
 * Computes where everything in the notch is drawn, and the outline around it, from plain numbers
 * and without kept state. Both calculations use the full width, which is the body plus a shoulder
 * on each side, and y grows upwards, so the hardware notch covers the top strip of the view.
 * Common positions are set first and the mode then adds or overrides its own; widths and zone
 * heights are clamped at zero when the shape is too small.
 */
#include "companion/notch/layout.hpp"

#include <algorithm>

namespace app_lib::notch {
namespace {

// A corner drawn as the quadratic curve around it, in the cubic form.
path::CurveTo corner(Point from, Point around, Point to) {
  // A control point two thirds of the way from each end to the quadratic's control point makes the
  // cubic trace exactly the same curve.
  auto toward = [&](Point p) {
    return Point{p.x + 2.0 / 3.0 * (around.x - p.x), p.y + 2.0 / 3.0 * (around.y - p.y)};
  };
  return {toward(from), toward(to), to};
}

}  // namespace

Layout layout(Mode mode, bool split, const Shape& shape, double nw, double nh) {
  const double w = shape.width, h = shape.height, s = shape.shoulder;
  const double T = w + 2 * s;
  // Centres a 16-point label in the top strip: with h 100 and nh 32, Y is 8 + 68 = 76 and the
  // strip's middle C is 84.
  const double Y = (nh - 16) / 2 + (h - nh);
  const double C = h - nh / 2;
  // The 30 is three gaps of 10: one at each side of the body and one between the two zones.
  const double zw = std::max(0.0, (w - 30) / 2);
  const double zh = std::max(0.0, h - nh - 18);
  const double line_w = std::max(0.0, w - 36);

  Layout l;
  l.left_label = {s + 26, Y, std::max(0.0, (T - nw) / 2 - 6 - (s + 26)), 16};
  const double rx = (nw + T) / 2 + 6;
  l.right_label = {rx, Y, std::max(0.0, T - s - 14 - rx), 16};
  l.left_dot = {s + 17, C, 7};
  // Midway between the notch's right edge and the body's: with T 240, s 20 and nw 100 those are
  // 170 and 220, giving 195.
  l.right_dot = {(T + (nw + T) / 2 - s) / 2, C, 6};
  l.left_zone = {s + 10, 10, zw, zh};
  l.right_zone = {s + 20 + (w - 30) / 2, 10, zw, zh};

  switch (mode) {
    case Mode::Rest:
    case Mode::Open:
      break;
    case Mode::Said:
      l.line1 = {s + 18, (h - nh - 18) / 2, line_w, 18};
      l.centred = true;
      break;
    case Mode::Peek:
      // The first line's top sits 10 below the notch; the second is 24 lower, leaving 6 between
      // the 18-point lines.
      l.line1 = {s + 18, h - nh - 28, line_w, 18};
      l.line2 = {s + 18, h - nh - 52, line_w, 18};
      break;
    case Mode::Drag:
      if (split) {
        const double ly = (zh - 18) / 2 + 10;
        l.line1 = {s + 18, ly, std::max(0.0, zw - 16), 18};
        l.line2 = {s + 28 + (w - 30) / 2, ly, std::max(0.0, zw - 16), 18};
      } else {
        // With no ask half, the file zone spans the body and the right zone is emptied.
        const double fw = std::max(0.0, w - 20);
        l.left_zone.width = fw;
        l.right_zone = {};
        l.line1 = {s + 18, (zh - 18) / 2 + 10, std::max(0.0, fw - 16), 18};
      }
      l.centred = true;
      break;
    case Mode::Pill:
    default:
      l.left_label = l.right_label = {};
      l.line1 = {12, (h - 16) / 2, std::max(0.0, T - 24), 16};
      l.centred = true;
      break;
  }
  return l;
}

std::vector<PathStep> outline(const Shape& shape) {
  const double w = shape.width, h = shape.height;
  const double T = w + 2 * shape.shoulder;
  std::vector<PathStep> p;
  if (shape.shoulder > 0) {
    // The ear takes at most half the height and the lower radius only what is left, so the
    // straight sides cannot run backwards. A height of 20 with a shoulder of 16 gives an ear of
    // 10.
    const double e = std::min(shape.shoulder, h / 2);
    const double r = std::max(0.0, std::min({shape.radius, h - e, w / 2}));
    p.push_back(path::MoveTo{{0, h}});
    p.push_back(corner({0, h}, {e, h}, {e, h - e}));
    p.push_back(path::LineTo{{e, r}});
    p.push_back(corner({e, r}, {e, 0}, {e + r, 0}));
    p.push_back(path::LineTo{{T - e - r, 0}});
    p.push_back(corner({T - e - r, 0}, {T - e, 0}, {T - e, r}));
    p.push_back(path::LineTo{{T - e, h - e}});
    p.push_back(corner({T - e, h - e}, {T - e, h}, {T, h}));
    p.push_back(path::Close{});
    return p;
  }
  // A radius of 40 on a body 200 by 30 becomes 15, so the corners meet halfway up the sides
  // without overlapping.
  const double r = std::max(0.0, std::min({shape.radius, h / 2, w / 2}));
  p.push_back(path::MoveTo{{r, 0}});
  p.push_back(path::LineTo{{T - r, 0}});
  p.push_back(corner({T - r, 0}, {T, 0}, {T, r}));
  p.push_back(path::LineTo{{T, h - r}});
  p.push_back(corner({T, h - r}, {T, h}, {T - r, h}));
  p.push_back(path::LineTo{{r, h}});
  p.push_back(corner({r, h}, {0, h}, {0, h - r}));
  p.push_back(path::LineTo{{0, r}});
  p.push_back(corner({0, r}, {0, 0}, {r, 0}));
  p.push_back(path::Close{});
  return p;
}

}  // namespace app_lib::notch
