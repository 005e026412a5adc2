#pragma once
// Pictures of the screen: the student picks one window, and pictures are made smaller.
#include <filesystem>
#include <functional>

#include "result.hpp"

namespace shell::screen {

/// The student picks a window with the pointer (a click; Escape or another button gives up) and
/// its picture is written to `png`. Nothing is written when the pick is given up or the click
/// lands on no window. Main thread only; `done` runs on the main thread when the pick ends.
void pick_window(const std::filesystem::path& png, std::function<void(Status)> done);

/// Resamples the picture in place so that neither side exceeds `longest` pixels, keeping its
/// aspect ratio; a picture that fits already is left as it is.
Status shrink_png(const std::filesystem::path& png, int longest);

}  // namespace shell::screen
