#pragma once
// A window the program draws itself on the desktop's top layer: no frame, above every other
// window, on every workspace, never taking the focus; with the pointer's hover, presses,
// scrolling and file drops, and timers on the main loop.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "result.hpp"

namespace shell::overlay {

/// Every handler runs on the main thread; coordinates in the window, origin at its top left.
struct Handlers {
  /// Paints the whole window; the surface starts out clear.
  std::function<void(cairo_t*, int width, int height)> draw;
  /// The painted part as an alpha mask, for a desktop that cannot show transparency.
  std::function<cairo_surface_t*(int width, int height)> mask;
  std::function<void()> enter, leave;
  std::function<void(int button, double x, double y)> press;
  /// Travel in points, positive with the fingers moving down; `stop` ends a gesture.
  std::function<void(double down, double seconds, bool stop)> scroll;
  /// A file drag over the window: whether it is taken here.
  std::function<bool(double x, bool entering)> drag_over;
  std::function<void()> drag_leave;
  /// The dropped "text/uri-list": whether it was taken.
  std::function<bool(const std::string& uri_list, double x)> drop;
};

class Overlay {
 public:
  virtual ~Overlay() = default;
  virtual bool visible() const = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  /// Logical pixels in the desktop's coordinates.
  virtual void place(int x, int y, int width, int height) = 0;
  virtual void set_opacity(double opacity) = 0;
  virtual void raise() = 0;
  virtual void redraw() = 0;
  /// The name assistive technology reads.
  virtual void set_name(const std::string& name) = 0;
  /// The desktop shows the window's transparency (a compositor runs).
  virtual bool composited() const = 0;
  /// A menu of `items` at the pointer; `chosen` gets the index picked.
  virtual void popup_menu(const std::vector<std::string>& items,
                          std::function<void(std::size_t)> chosen) = 0;
};

/// `title` names the window to the desktop's tools.
Result<std::unique_ptr<Overlay>> create(const std::string& title, Handlers handlers);

/// Runs `work` once after `seconds` on the main loop.
std::uint64_t after(double seconds, std::function<void()> work);
/// Runs `work` every `seconds` on the main loop until cancelled.
std::uint64_t repeating(double seconds, std::function<void()> work);
void cancel(std::uint64_t timer);

}  // namespace shell::overlay
