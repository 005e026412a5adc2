#pragma once
// The orb's and the popover's windows. Each loads a web process of its own, so neither is made
// at start: a student who never opens the popover never pays for it.
#include <memory>

#include "shell/app.hpp"

namespace app_lib::companion {

inline constexpr const char* kOrbLabel = "vessa-orb";
inline constexpr const char* kPopoverLabel = "vessa-popover";

/// The orb's window, built hidden the first time it is asked for; null when it cannot be built.
/// Main thread.
std::shared_ptr<shell::Window> orb_window(shell::App& app);

/// The popover's window, the same way.
std::shared_ptr<shell::Window> popover_window(shell::App& app);

}  // namespace app_lib::companion
