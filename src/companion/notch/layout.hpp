#pragma once
// Where the notch's labels, dots and drop zones go, and the notch's shape as a path. Points in
// the view's coordinates: origin at the bottom left, y upwards.
#include <variant>
#include <vector>

namespace app_lib::notch {

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct Dot {
  double x = 0, y = 0, diameter = 0;
  bool operator==(const Dot&) const = default;
};

/// The notch's body: its width and height, the concave ear on each side and the lower corners'
/// radius. The whole shape is `width` + 2 × `shoulder` wide.
struct Shape {
  double width = 0, height = 0, shoulder = 0, radius = 0;
};

struct Layout {
  Rect left_label, right_label, line1, line2;
  Dot left_dot, right_dot;
  Rect left_zone, right_zone;
  /// The lines are drawn centred in their rectangles, not left-aligned.
  bool centred = false;
};

/// What the panel renders: the phase's mode, or the pill on a display without a notch.
enum class Mode { Rest = 0, Said = 1, Peek = 2, Drag = 3, Open = 4, Pill = 5 };

/// `split`: while dragging, whether the body offers the ask half beside the file half.
Layout layout(Mode mode, bool split, const Shape& shape, double notch_width, double notch_height);

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

namespace path {
struct MoveTo {
  Point to;
};
struct LineTo {
  Point to;
};
struct CurveTo {
  Point c1, c2, to;
};
struct Close {};
}  // namespace path

using PathStep = std::variant<path::MoveTo, path::LineTo, path::CurveTo, path::Close>;

/// The outline: the notch with its ears when the shoulder is positive, else the pill.
std::vector<PathStep> outline(const Shape& shape);

}  // namespace app_lib::notch
