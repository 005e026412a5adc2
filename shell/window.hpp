#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "context.hpp"
#include "result.hpp"

namespace shell {

struct PhysicalPosition {
  int x = 0, y = 0;
};

/// A rectangle in physical pixels, in the desktop's coordinate space.
struct PhysicalRect {
  int x = 0, y = 0, width = 0, height = 0;
};

/// A display, in physical pixels; `work_area` leaves out panels and docks when the desktop says.
struct Monitor {
  PhysicalRect frame;
  std::optional<PhysicalRect> work_area;
  double scale_factor = 1;
};

/// A window and its one web view, addressed by label.
class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  virtual Result<PhysicalPosition> outer_position() const = 0;
  virtual Result<double> scale_factor() const = 0;
  /// Moves the window to a position in logical pixels.
  virtual Status set_position(double x, double y) = 0;
  virtual Result<Size> inner_size() const = 0;
  virtual Status set_size(double width, double height) = 0;
  virtual Status set_min_size(std::optional<Size> size) = 0;
  virtual Status center() = 0;
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status set_focus() = 0;
  /// Restores the window when it is minimised.
  virtual Status unminimize() { return Status::failure("unminimising is not supported"); }
  virtual bool is_visible() const = 0;
  virtual bool is_focused() const = 0;
  /// Whether the window fills its display as a fullscreen window.
  virtual bool is_fullscreen() const { return false; }
  virtual Status set_always_on_top(bool on) = 0;
  virtual Status set_decorations(bool on) = 0;
  virtual Status set_visible_on_all_workspaces(bool on) = 0;
  /// The display the window is on, and the desktop's primary display.
  virtual std::optional<Monitor> current_monitor() const { return std::nullopt; }
  virtual std::optional<Monitor> primary_monitor() const { return std::nullopt; }
  /// Every display of the desktop.
  virtual std::vector<Monitor> available_monitors() const { return {}; }
  virtual Status set_title(const std::string& title) = 0;
  virtual std::string title() const = 0;
  virtual Status start_dragging() = 0;
  /// The URL the web view shows now.
  virtual std::string url() const = 0;
  virtual Status close() = 0;
  virtual Status reload() = 0;
  /// Runs script in the page; calls from one thread run in the order they were made.
  virtual Status eval(std::string script) = 0;
};

/// Files dragged over a web view whose drops the shell takes: the page never sees them.
struct DragDropEvent {
  enum class Kind { Enter, Over, Drop, Leave };
  Kind kind = Kind::Over;
  /// The dragged files (on a drop; on entering when the desktop already says).
  std::vector<std::filesystem::path> paths;
  /// The pointer in the window, in physical pixels (not set on leaving).
  PhysicalPosition position;
};

/// A window to build, with the hooks that decide its web view's navigations.
struct WindowBuilder {
  WindowConfig config;
  /// true lets the web view navigate, false cancels the navigation.
  std::function<bool(const std::string& url)> on_navigation;
  /// Called for each request of the page for a new window, which is always denied.
  std::function<void(const std::string& url)> on_new_window;
  /// With `config.drag_drop_handler` on, each file drag over the web view; main thread.
  std::function<void(const DragDropEvent&)> on_drag_drop;
};

struct WindowEvent {
  enum class Kind { CloseRequested, Destroyed, Focused, Unfocused, Moved, Resized };
  Kind kind;
  bool close_prevented = false;
  void prevent_close() { close_prevented = true; }
};

}  // namespace shell
