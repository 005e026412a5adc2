#pragma once
// The companion's windows, tray and shortcut: where the popover opens, what the tray's menu and
// click do, and the window life cycle.
#include <atomic>
#include <string>

#include "companion/state.hpp"
#include "shell/app.hpp"
#include "shell/plugins/global_shortcut/global_shortcut.hpp"

namespace app_lib::companion {

/// The application is on its way out: closing the main window then really closes it.
extern std::atomic<bool> QUITTING;

inline constexpr double kOrbSize = 72;
inline constexpr double kPopoverWidth = 360, kPopoverHeight = 520;

/// A rectangle in logical points, origin at the top-left of the primary display.
struct Area {
  double x = 0, y = 0, width = 0, height = 0;
};

struct Point {
  double x = 0, y = 0;
};

/// The usable part of the display a window is on.
Area work_area(const shell::Window& window);

/// Where the popover's top-left goes so that it opens next to the anchor inside the work area.
Point anchor(const Area& work, const Area& anchor);

/// Hides the popover when it is shown; else places it beside the orb (or in the top-right
/// corner when the orb is hidden), shows and focuses it.
void toggle_popover(shell::App& app);

/// The same, but opening under the tray icon at this point.
void popover_at_tray(shell::App& app, Point below_icon);

/// Shows, unminimises and focuses the main window.
void show_main(shell::App& app);

/// The tray menu: "vessa-open" shows the main window, "vessa-quit" quits.
void on_menu(shell::App& app, const std::string& item_id);

/// The tray icon: a left click, when the button goes up, toggles the popover under it.
void on_tray_event(shell::App& app, const shell::TrayIconEvent& event);

/// The global shortcut: a press toggles the popover; the release does nothing.
void on_shortcut(shell::App& app, const shell::plugins::ShortcutEvent& event);

/// For every window: closing the main window hides it unless quitting; the popover hides when
/// it loses focus.
void on_window_event(shell::App& app, shell::Window& window, shell::WindowEvent& event);

}  // namespace app_lib::companion
