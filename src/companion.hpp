#pragma once
// The companion's windows, tray and shortcut: where the popover opens, what the tray's menu and
// click do, and the window life cycle.
#include <atomic>
#include <memory>
#include <string>

#include "companion/state.hpp"
#include "shell/app.hpp"
#include "shell/plugins/global_shortcut/global_shortcut.hpp"

namespace app_lib::companion {

/// The application is on its way out: closing the main window then really closes it.
extern std::atomic<bool> QUITTING;

/// Screen captures under way. While one runs the popover is hidden on purpose, so its losing
/// the focus neither hides it nor closes the notch it is docked in.
extern std::atomic<int> CAPTURES_RUNNING;

inline constexpr double kOrbSize = 72;
inline constexpr double kPopoverWidth = 360, kPopoverHeight = 520;

/// A rectangle in logical points, origin at the top-left of the primary display.
struct Area {
  double x = 0, y = 0, width = 0, height = 0;
};

struct Point {
  double x = 0, y = 0;
};

/// What the companion needs of the notch panel. The notch's model answers; until its panel is
/// installed it places the persona as a desktop without a notch does.
class NotchLink {
 public:
  virtual ~NotchLink() = default;
  /// The panel holds the persona: toggling the popover goes to it.
  virtual bool is_live() const = 0;
  /// The popover is docked under the open notch.
  virtual bool docked() const = 0;
  /// Opens or closes the notch; main thread, after the event that asked.
  virtual void toggle(shell::App& app) = 0;
  /// The docked popover was closed (forced) or lost the focus; main thread.
  virtual void body_closed(shell::App& app, bool forced) = 0;
  /// A line for the closed notch: a posted notification's title.
  virtual void said(shell::App& app, const std::string& text) = 0;
  /// A file drag over the popover's web view; main thread.
  virtual void popover_drag(shell::App& app, const shell::DragDropEvent& event) = 0;
  /// Places the persona from the settings (notch, pill, orb or nothing); main thread.
  virtual void apply(shell::App& app) = 0;
};

/// The notch link in use.
std::shared_ptr<NotchLink> notch();
/// Installs a notch link (a test's); null puts the notch's model back.
void set_notch(std::shared_ptr<NotchLink> link);

/// The stand-in's rule for a desktop without a notch: whether the floating orb shows.
bool orb_wanted_without_notch(const std::string& vessa_home, const std::string& floating_orb,
                              const std::string& vessa_no_notch);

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

/// Places the orb at its remembered spot and shows it, or hides it.
void apply_orb_enabled(shell::App& app, bool enabled);

/// Moves the orb by a delta in points, kept on the desktop's work area.
void orb_drag(shell::App& app, double dx, double dy);

/// Snaps the orb to the nearest of the top, left and right edges and remembers the spot.
void orb_drop(shell::App& app);

/// Hides the popover, or tells the notch when the popover is docked in it.
void popover_close(shell::App& app);

/// The popover's file drags go to the notch.
void on_popover_drag(shell::App& app, const shell::DragDropEvent& event);

// The companion's commands; each answers null.
void vessa_orb_drag(shell::Invoke& call);
void vessa_orb_drop(shell::Invoke& call);
void vessa_popover_toggle(shell::Invoke& call);
void vessa_popover_close(shell::Invoke& call);
void vessa_show_main(shell::Invoke& call);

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
