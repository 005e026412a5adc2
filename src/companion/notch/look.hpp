#pragma once
// How big the panel is in each state and how it moves between sizes: the shape per look, the
// frame hung from the top of the display, and the morph's easing. Pure arithmetic in global
// coordinates (origin at the bottom left of the primary display, y upwards).
#include <cstdint>
#include <optional>
#include <string>

#include "companion/notch/layout.hpp"
#include "companion/notch/machine.hpp"
#include "companion/notch/texts.hpp"

namespace app_lib::notch {

/// What one render shows: the mode and, for rest, said, peek and open, 0 without an activity,
/// 1 for an unread line and 2 for any other; for drag whether the body offers two zones.
struct NotchLook {
  Mode mode = Mode::Rest;
  int signal = 0;
  bool operator==(const NotchLook&) const = default;
};

/// The look for a phase; nothing for `Hidden`.
std::optional<NotchLook> look_of(const Phase& phase, const std::optional<Activity>& activity,
                                 bool ask);

/// The panel's frame with the shape drawn in it; the frame is as wide as the body and both
/// shoulders and as tall as the shape.
struct Frame {
  double x = 0, y = 0, width = 0, height = 0;
  Shape shape;
  bool operator==(const Frame& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height &&
           shape.width == o.shape.width && shape.height == o.shape.height &&
           shape.shoulder == o.shape.shoulder && shape.radius == o.shape.radius;
  }
};

/// The notch as the placement found it, and the display it is on.
struct NotchSpot {
  Rect notch;  // x is the left edge, y the lower edge
  Rect display;
  double refresh = 60;
};

/// The shape a look asks for before it is fitted to the display; `fh` the display's height.
Shape wanted_shape(const NotchLook& look, double nw, double nh, double fh);

/// The frame for a look under this notch: at most the display less 24 points each side, never
/// narrower than the notch, centred on it and hung from the display's top.
Frame notch_frame(const NotchLook& look, const NotchSpot& spot);

/// The pill's frame on a display with this visible frame's top.
Frame pill_frame(const Rect& display, double visible_top);

inline constexpr double kMorphSeconds = 0.34, kFadeSeconds = 0.15, kPillBody = 220;

/// The morph's progress after `t` seconds: a critically damped spring, 0 at the start.
double ease(double t);

/// Every number of the frame and its shape moved the fraction `p` from `a` to `b`.
Frame between(const Frame& a, const Frame& b, double p);

/// "Vessa: " and the shown texts joined by ", ", or "Vessa" when nothing is shown.
std::string accessible_name(const Text& text);

/// The pill's one line: "Vessa", "label · detail" or the label.
std::string pill_line(const Text& text);

}  // namespace app_lib::notch
