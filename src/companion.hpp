#pragma once
// The companion's part of the window life cycle.
#include <atomic>

#include "shell/app.hpp"

namespace app_lib::companion {

/// The application is on its way out: closing the main window then really closes it.
extern std::atomic<bool> QUITTING;

/// For every window: closing the main window hides it unless quitting; the popover hides when
/// it loses focus.
void on_window_event(shell::App& app, shell::Window& window, shell::WindowEvent& event);

}  // namespace app_lib::companion
