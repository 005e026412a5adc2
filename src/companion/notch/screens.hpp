#pragma once
// The displays as the notch sees them, and the placement pass's decisions: which display holds
// the notch, where Vessa lives, when the notch keeps out of the way, and the pill's reveal and
// keep zones. Points in global coordinates: origin at the bottom left of the primary display,
// y upwards.
#include <cstdint>
#include <optional>
#include <vector>

#include "companion/notch/layout.hpp"
#include "companion/notch/shared.hpp"

namespace app_lib::notch {

/// What a display says about the housing at its top: the widths of the usable areas left and
/// right of it and the top inset. All zero on a display without one.
struct TopAreas {
  double left = 0, right = 0, inset = 0;
};

struct Screen {
  bool has_notch = false;
  double notch_left = 0, notch_bottom = 0, notch_width = 0, notch_height = 0;
  Rect frame, visible;
  bool built_in = false, mirrored = false;
  /// Frames a second: the morph draws at the display's own rate.
  double refresh = 60;
  bool operator==(const Screen&) const = default;
};

/// A display record from its frame, visible frame and top areas; the notch fields are set only
/// when the areas pass the plausibility checks.
Screen make_screen(const Rect& frame, const Rect& visible, const TopAreas& top, bool built_in,
                   bool mirrored);

/// The visible frame, in top-left coordinates (origin at the primary's top left, y downwards),
/// of the display holding the point, or of the first display; nothing without displays.
std::optional<Rect> visible_area_at(const std::vector<Screen>& screens, double x, double y);

/// One placement pass's decision.
struct Decision {
  /// The notch display, the first that is built in and has a notch.
  std::optional<std::size_t> notch_screen;
  Placement wanted = Placement::Nothing;
  bool suppressed = false;
  /// What is really shown: nothing while a notch home is suppressed.
  Placement effective = Placement::Nothing;
};

/// `full_screen`: the frontmost window fills its display; `hidden`: "hide for an hour" runs.
Decision decide(const NotchPrefs& prefs, const std::vector<Screen>& screens, bool full_screen,
                bool hidden);

inline constexpr double kPillWidth = 220, kPillHeight = 28, kPillGap = 6;

/// The pill's rectangle on its display, hung 6 points under the visible frame's top.
Rect pill_rect(const Screen& screen);

/// The pointer touches the top of the display near its centre.
bool pill_trigger(const Screen& screen, double x, double y);

/// The pointer is still near enough the revealed pill to keep it.
bool pill_keep(const Screen& screen, double x, double y);

}  // namespace app_lib::notch
