#pragma once
#include "shell/app.hpp"

namespace app_lib::setup {

/// The global shortcut that opens the popover.
inline constexpr const char* kShortcut = "CmdOrCtrl+Shift+O";

/// Runs once when the event loop is ready, before any window shows: the main window, the
/// companion's first home, the tray and the global shortcut.
shell::Status setup(shell::App& app);

}  // namespace app_lib::setup
