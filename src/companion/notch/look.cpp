/*
 * Turns the machine's phase into the numbers a render needs. `look_of` reduces phase and activity
 * to a mode and a signal, `wanted_shape` gives that look a size, and `notch_frame` fits the size
 * to a display. `between` blends two such frames by a fraction like the one `ease` returns.
 * Nothing here keeps state, so equal arguments give equal results.
 */
#include "companion/notch/look.hpp"

#include <algorithm>
#include <cmath>

namespace app_lib::notch {

std::optional<NotchLook> look_of(const Phase& phase, const std::optional<Activity>& activity,
                                 bool ask) {
  int signal = !activity ? 0 : std::holds_alternative<activity::Unread>(*activity) ? 1 : 2;
  return std::visit(
      [&](const auto& p) -> std::optional<NotchLook> {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, phase::Hidden>)
          return std::nullopt;
        else if constexpr (std::is_same_v<P, phase::Rest>)
          return NotchLook{Mode::Rest, signal};
        else if constexpr (std::is_same_v<P, phase::Said>)
          return NotchLook{Mode::Said, signal};
        else if constexpr (std::is_same_v<P, phase::Peek>)
          return NotchLook{Mode::Peek, signal};
        else if constexpr (std::is_same_v<P, phase::Drag>)
          return NotchLook{Mode::Drag, ask ? 1 : 0};
        else
          return NotchLook{Mode::Open, signal};
      },
      phase);
}

Shape wanted_shape(const NotchLook& look, double nw, double nh, double fh) {
  switch (look.mode) {
    case Mode::Rest:
      if (look.signal == 1) return {nw + 44, nh, 6, 11};
      if (look.signal == 2) return {nw + 184, nh, 6, 12};
      return {nw, nh, 6, 10};
    case Mode::Said:
      return {std::max(nw + 184, 380.0), nh + 30, 8, 18};
    case Mode::Peek:
    case Mode::Drag:
      return {std::max(nw + 184, 420.0), nh + 72, 10, 22};
    case Mode::Open:
      // The height is 60% of the display, capped at 440, but at least 160 below the notch: 900
      // high with a 32 notch gives 440, 600 high gives 360.
      return {640, std::max(std::min(0.6 * fh, 440.0), nh + 160), 14, 26};
    case Mode::Pill:
      break;
  }
  return {kPillBody, 28, 0, 14};
}

Frame notch_frame(const NotchLook& look, const NotchSpot& spot) {
  const Rect& n = spot.notch;
  const Rect& f = spot.display;
  Shape shape = wanted_shape(look, n.width, n.height, f.height);
  // The cap applies to the body alone and the shoulders come on top: an open look on a display 600
  // wide gets 552, then 552 + 2 * 14 = 580 in total.
  shape.width = std::min(shape.width, std::max(f.width - 48, n.width));
  const double total = shape.width + 2 * shape.shoulder;
  // The inner `max` keeps the upper bound from falling below the lower one, which `std::clamp`
  // does not allow.
  const double x =
      std::clamp(n.x + n.width / 2 - total / 2, f.x, std::max(f.x + f.width - total, f.x));
  return {x, f.y + f.height - shape.height, total, shape.height, shape};
}

Frame pill_frame(const Rect& display, double visible_top) {
  return {display.x + display.width / 2 - kPillBody / 2, visible_top - 28 - 6, kPillBody, 28,
          Shape{kPillBody, 28, 0, 14}};
}

double ease(double t) {
  if (t <= 0) return 0;
  // Progress is about 0.65 after 0.1 s and 0.995 after `kMorphSeconds`, so the curve alone does
  // not land exactly on 1 there.
  return std::clamp(1 - (1 + 22 * t) * std::exp(-22 * t), 0.0, 1.0);
}

Frame between(const Frame& a, const Frame& b, double p) {
  auto mix = [p](double from, double to) { return from + (to - from) * p; };
  return {mix(a.x, b.x),
          mix(a.y, b.y),
          mix(a.width, b.width),
          mix(a.height, b.height),
          {mix(a.shape.width, b.shape.width), mix(a.shape.height, b.shape.height),
           mix(a.shape.shoulder, b.shape.shoulder), mix(a.shape.radius, b.shape.radius)}};
}

std::string accessible_name(const Text& t) {
  std::string joined;
  for (const std::string* part : {&t.label, &t.detail, &t.line1, &t.line2}) {
    if (part->empty()) continue;
    if (!joined.empty()) joined += ", ";
    joined += *part;
  }
  return joined.empty() ? "Vessa" : "Vessa: " + joined;
}

std::string pill_line(const Text& t) {
  if (t.label.empty()) return "Vessa";
  if (!t.detail.empty()) return t.label + " · " + t.detail;
  return t.label;
}

}  // namespace app_lib::notch
