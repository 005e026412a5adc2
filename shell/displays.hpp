#pragma once
// The desktop's displays and what happens on them: their frames and work areas, which one is
// built in and which are mirrored, whether the frontmost window is full screen, the pointer.
#include <functional>
#include <string>
#include <vector>

#include "window.hpp"

namespace shell::displays {

/// Logical pixels in the desktop's coordinates.
struct Display {
  PhysicalRect frame, work_area;
  std::string name;
  bool primary = false;
  /// A laptop's own panel, going by the output's name (eDP, LVDS, DSI).
  bool built_in = false;
  /// Shows the same picture as another output.
  bool mirrored = false;
  /// Frames a second.
  double refresh = 60;
};

/// Every display, the primary first; empty without a display.
std::vector<Display> list();

/// The active window fills its display as a full-screen window.
bool active_full_screen();

struct Pointer {
  double x = 0, y = 0;
  bool left_down = false;
};
Pointer pointer();

/// The desktop asks for no animations.
bool animations_off();

/// Calls `changed` on the main thread: with true when displays change or the machine wakes,
/// with false when the active window or the workspace changes.
void watch(std::function<void(bool displays)> changed);

}  // namespace shell::displays
