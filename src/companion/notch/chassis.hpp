#pragma once
// The notch panel's logic on the main thread: the placement pass, the state machine's effects,
// the morph between sizes, the open body with the popover docked in it, drops and the clock.
// It reaches the desktop only through the small interfaces below, so a test can stand in for
// each of them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "companion/notch/drops.hpp"
#include "companion/notch/gestures.hpp"
#include "companion/notch/look.hpp"
#include "companion/notch/screens.hpp"
#include "shell/window.hpp"

namespace app_lib::notch {

/// Everything the panel needs from the windows and the web layer.
class Host {
 public:
  virtual ~Host() = default;
  virtual NotchPrefs prefs() = 0;
  virtual void set_orb(bool on) = 0;
  /// The popover window, made when first asked for; null when it cannot be made.
  virtual std::shared_ptr<shell::Window> popover() = 0;
  virtual void show_popover() = 0;
  virtual void hide_popover() = 0;
  virtual void dock(bool docked) = 0;
  virtual void dropped(const Held& held) = 0;
  virtual void intent(const json& intent) = 0;
  virtual void show_main() = 0;
  /// Files the path into the notes folder off the main thread and reports back.
  virtual void file(const std::filesystem::path& path, const std::optional<std::string>& unit) = 0;
  /// Toggles the popover under a rectangle in top-left logical coordinates.
  virtual void popover_under(double x, double y, double width, double height) = 0;
  virtual void home_changed() = 0;
  virtual void said(const std::string& text, bool bad) = 0;
};

/// What the panel's view draws; rectangles in the view's coordinates (y upwards).
struct ViewState {
  Shape shape;
  /// Unset until the first layout is applied; then the labels, dot and zones are drawn.
  std::optional<Layout> layout;
  std::string wing_left, wing_right, line1, line2;
  /// The body lines wait for the end of a morph.
  bool body_lines = true;
  int dot = 0;
  std::optional<Rgb> accent;
  bool dragging = false;
  std::optional<DropSide> side;
  /// Where the docked popover shows through the body.
  std::optional<Rect> hole;
};

/// The panel's window.
class Surface {
 public:
  virtual ~Surface() = default;
  virtual bool visible() const = 0;
  /// Shows the panel above everything, without taking the focus.
  virtual void show() = 0;
  virtual void hide() = 0;
  /// Moves and sizes the panel; global coordinates, y upwards.
  virtual void place(const Frame& frame) = 0;
  virtual void set_alpha(double alpha) = 0;
  /// The open body sits above the docked popover's own level.
  virtual void set_raised(bool raised) = 0;
  virtual void redraw(const ViewState& view) = 0;
  virtual void set_name(const std::string& name) = 0;
};

/// The desktop's facts at this moment.
class Desk {
 public:
  virtual ~Desk() = default;
  /// Every display, the primary first.
  virtual std::vector<Screen> screens() = 0;
  /// The frontmost window fills its display.
  virtual bool full_screen() = 0;
  /// The pointer, in global coordinates (y upwards).
  virtual Point pointer() = 0;
  virtual bool left_button_down() = 0;
  virtual bool reduce_motion() = 0;
  /// Counts file drags seen over Lumora's windows, so a drag since a moment can be told.
  virtual std::uint64_t drags_seen() = 0;
};

/// Time and one-shot or repeating callbacks on the main loop.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t now_ms() = 0;
  /// A steady clock in seconds.
  virtual double seconds() = 0;
  virtual std::uint64_t after(double seconds, std::function<void()> work) = 0;
  virtual std::uint64_t repeating(double seconds, std::function<void()> work) = 0;
  virtual void cancel(std::uint64_t timer) = 0;
};

struct PillSpot {
  Screen screen;
};
using Spot = std::variant<std::monostate, PillSpot, NotchSpot>;

class Station;

class Chassis {
 public:
  Chassis(Station& station, std::unique_ptr<Host> host, std::unique_ptr<Surface> surface,
          std::unique_ptr<Desk> desk, Clock& clock);
  ~Chassis();
  Chassis(const Chassis&) = delete;
  Chassis& operator=(const Chassis&) = delete;

  /// One placement pass; `force` also re-sends the orb's visibility.
  void apply(bool force);
  /// One input through the machine, with its effects carried out.
  void input(const Input& in);
  void render();
  /// The popover or an outside press closes the body.
  void closed(bool forced);
  /// The outcome of filing a dropped file.
  void report(const std::string& text, bool bad);
  /// Files dropped on the docked popover.
  void popover_drop(std::vector<std::filesystem::path> paths, bool ask);
  void clock_tick();

  // The view's input; `x` in the view's coordinates.
  void enter();
  void leave();
  void click();
  void scroll(double down, double seconds, bool stop);
  /// A file drag over the view: whether it is taken.
  bool drag_over(double x, bool entering);
  void drag_left();
  bool drop(std::vector<std::filesystem::path> paths, double x);
  /// The three actions of the context menu.
  void use_orb();
  void hide_for_an_hour();
  void open_settings();

  bool live() const;
  const Machine& machine() const { return machine_; }
  const Spot& spot() const { return spot_; }
  const std::optional<Frame>& frame() const { return current_; }
  const ViewState& view() const { return view_; }
  bool morphing() const { return morph_start_.has_value(); }
  bool revealed() const { return revealed_; }

 private:
  struct Pending {
    Text text;
    Layout layout;
    NotchLook look;
  };
  void render_notch(const NotchSpot& spot);
  void render_pill(const PillSpot& spot);
  void morph(const Frame& to, const Text& text, const Layout& layout, const NotchLook& look);
  void jump(const Frame& to);
  void frame_tick();
  void end_morph();
  void set_labels(const Text& text, const Layout& layout, const NotchLook& look);
  void open_body();
  void close_body();
  void hide_panel();
  void drop_files(bool ask);
  void raise(bool raised);
  void stop_timer(std::optional<std::uint64_t>& timer);
  void watch_pill(bool on);
  void pill_moved();
  void outside_poll();
  void blurred();
  std::optional<DropSide> side_at(double x) const;
  bool takes_drags() const;

  Station& station_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<Surface> surface_;
  std::unique_ptr<Desk> desk_;
  Clock& clock_;

  Spot spot_;
  Machine machine_;
  std::optional<Frame> current_;
  Frame shown_;
  std::optional<double> morph_start_;
  Frame from_, to_;
  bool fade_only_ = false;
  std::optional<Pending> pending_;
  NotchLook look_;
  std::optional<std::uint64_t> frame_timer_, clock_timer_, pill_timer_, outside_timer_, blur_timer_;
  std::optional<double> opened_at_;
  bool open_pending_ = false;
  bool watching_ = false;
  std::uint64_t drags_at_watch_ = 0;
  bool was_down_ = false;
  bool revealed_ = false;
  std::vector<std::filesystem::path> pending_paths_;
  std::optional<Placement> last_placement_;
  std::optional<bool> last_notch_, orb_shown_;
  bool raised_ = false, reduce_motion_ = false, full_screen_ = false;
  double primary_height_ = 0;
  SwipeReader swipe_;
  ViewState view_;
};

/// The one chassis, reached only through `with`: work that arrives while other chassis work
/// runs is put off to a later pass of the loop instead of running nested.
class Station {
 public:
  explicit Station(Clock& clock) : clock_(clock) {}
  void with(std::function<void(Chassis&)> work);
  bool installed() const { return chassis_ != nullptr; }
  void install(std::unique_ptr<Host> host, std::unique_ptr<Surface> surface,
               std::unique_ptr<Desk> desk);
  void reset() { chassis_.reset(); }
  Clock& clock() { return clock_; }

 private:
  Clock& clock_;
  std::unique_ptr<Chassis> chassis_;
  bool busy_ = false;
};

inline constexpr double kHideHourMs = 3'600'000;

}  // namespace app_lib::notch
