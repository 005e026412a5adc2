/*
 * Decides from the displays' geometry whether there is a notch and what may be shown.
 * `make_screen` builds the records that the other functions read, `decide` combines them with the
 * preferences, and the pill functions test pointer positions against one display. All are pure
 * functions, and only `visible_area_at` works with y downwards.
 */
#include "companion/notch/screens.hpp"

#include <cmath>

namespace app_lib::notch {

Screen make_screen(const Rect& frame, const Rect& visible, const TopAreas& top, bool built_in,
                   bool mirrored) {
  Screen s;
  s.frame = frame;
  s.visible = visible;
  s.built_in = built_in;
  s.mirrored = mirrored;
  // What the two side areas leave free is the notch: 1440 - 620 - 620 = 200, inside the accepted
  // 120 to 360.
  const double gap = frame.width - top.left - top.right;
  if (top.right > 0 && top.left > 0 && top.inset > 0 && top.inset <= 60 && gap >= 120 &&
      gap <= 360) {
    s.has_notch = true;
    s.notch_width = gap;
    s.notch_left = frame.x + top.left;
    s.notch_bottom = frame.y + frame.height - top.inset;
    s.notch_height = top.inset;
  }
  return s;
}

std::optional<Rect> visible_area_at(const std::vector<Screen>& screens, double x, double y) {
  if (screens.empty()) return std::nullopt;
  const double H = screens.front().frame.height;
  const Screen* hit = &screens.front();
  for (const auto& s : screens) {
    const Rect& f = s.frame;
    const double top = H - (f.y + f.height);
    // The right and lower edges are excluded, so a point on the border of two adjoining displays
    // belongs to just one.
    if (f.x <= x && x < f.x + f.width && top <= y && y < top + f.height) {
      hit = &s;
      break;
    }
  }
  const Rect& v = hit->visible;
  return Rect{v.x, H - (v.y + v.height), v.width, v.height};
}

Decision decide(const NotchPrefs& prefs, const std::vector<Screen>& screens, bool full_screen,
                bool hidden) {
  Decision d;
  for (std::size_t i = 0; i < screens.size(); ++i)
    if (screens[i].built_in && screens[i].has_notch) {
      d.notch_screen = i;
      break;
    }
  d.wanted = placement_for(prefs, d.notch_screen.has_value());
  // With a notch display only its own mirroring counts; without one, any mirrored display
  // suppresses.
  if (d.notch_screen) {
    d.suppressed = full_screen || screens[*d.notch_screen].mirrored || hidden;
  } else {
    bool any_mirrored = false;
    for (const auto& s : screens) any_mirrored = any_mirrored || s.mirrored;
    d.suppressed = any_mirrored || full_screen || hidden;
  }
  // Suppression blanks only a notch home; any other home keeps its wanted placement.
  d.effective = prefs.home == Home::Notch && d.suppressed ? Placement::Nothing : d.wanted;
  return d;
}

Rect pill_rect(const Screen& s) {
  const double top = s.visible.y + s.visible.height;
  return {s.frame.x + s.frame.width / 2 - kPillWidth / 2, top - kPillHeight - kPillGap, kPillWidth,
          kPillHeight};
}

bool pill_trigger(const Screen& s, double x, double y) {
  const Rect& f = s.frame;
  // Testing `y - 1` lets a pointer at the very top edge count: on a 1080 high display at 0, y from
  // 1074 to 1081 passes.
  return y >= f.y + f.height - 6 && std::abs(x - (f.x + f.width / 2)) <= 160 && f.x <= x &&
         x <= f.x + f.width && f.y <= y - 1 && y - 1 <= f.y + f.height;
}

bool pill_keep(const Screen& s, double x, double y) {
  const Rect p = pill_rect(s);
  const double top = s.visible.y + s.visible.height;
  // With the visible top at 1055 the pill starts at 1021 and the zone at 973, reaching up to the
  // display's top edge.
  return y <= s.frame.y + s.frame.height && y >= top - kPillHeight - kPillGap - 48 &&
         p.x - 48 <= x && x <= p.x + p.width + 48;
}

}  // namespace app_lib::notch
