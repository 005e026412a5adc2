#pragma once
// The notch panel on this desktop: the chassis on an overlay window of the shell, the displays
// from XRandR and EWMH, and the main loop's timers. No display here reports a notch; a fake one
// on the primary display, given by `LUMORA_FAKE_NOTCH`, drives the notch in tests and demos.
#include <optional>
#include <string_view>
#include <vector>

#include "companion/notch/screens.hpp"
#include "shell/app.hpp"
#include "shell/displays.hpp"

namespace app_lib::notch {

/// Builds the panel once and installs it as the notch's panel. When it cannot be built, logs
/// so once and marks the notch broken: the orb alone is managed from then on.
void install(shell::App& app);

/// A fake notch, "<width>x<height>" centred at the top of a display `display_width` wide or
/// "<width>x<height>+<left>", as the areas beside it; nothing when the text is not one.
std::optional<TopAreas> fake_notch(std::string_view text, double display_width);

/// The displays in global coordinates (origin at the primary's bottom left, y upwards); the
/// fake notch, when given, sits on the primary display, which then counts as built in.
std::vector<Screen> to_screens(const std::vector<shell::displays::Display>& displays,
                               std::optional<std::string_view> fake);

}  // namespace app_lib::notch
