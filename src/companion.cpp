/*
 * Places, shows and hides the orb and the popover, and turns tray, menu, shortcut and window
 * events into those moves. Positions read from windows and monitors are physical pixels and are
 * divided by a window's scale before the geometry, which works in logical points. Both ways of
 * opening the popover first give way to a live notch, whose opening and closing is posted to the
 * main thread. A drag moves the orb freely within a display, a drop snaps it to an edge and saves
 * that edge with a ratio along it, and apply_orb_enabled turns the saved pair back into a
 * position.
 */
#include "companion.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "args.hpp"
#include "companion/notch/link.hpp"
#include "companion/windows.hpp"
#include "settings.hpp"

namespace app_lib::companion {

std::atomic<bool> QUITTING{false};
std::atomic<int> CAPTURES_RUNNING{0};

namespace {

// In logical points: kMargin is the inset from a work area's edges, kGap the space between the
// popover and its anchor, and kMenuBar the top strip left free when no work area is reported.
constexpr double kMargin = 12;
constexpr double kGap = 8;
constexpr double kMenuBar = 25;

std::mutex& notch_lock() {
  static std::mutex m;
  return m;
}

// Hands out a reference to the shared slot itself, so callers must hold notch_lock. The default
// link is built on first use.
std::shared_ptr<NotchLink>& notch_slot() {
  static std::shared_ptr<NotchLink> link = notch::model_link();
  return link;
}

// Falls back to 1 when the scale cannot be read or is not positive, so callers can divide by the
// result.
double scale_of(const shell::Window& w) {
  auto s = w.scale_factor();
  return s && s.value() > 0 ? s.value() : 1.0;
}

Area logical(const shell::PhysicalRect& r, double scale) {
  return {r.x / scale, r.y / scale, r.width / scale, r.height / scale};
}

Area work_of(const shell::Monitor& monitor, double scale) {
  // The desktop's own work area leaves out its panels; without one, allow for a top bar.
  if (monitor.work_area) return logical(*monitor.work_area, scale);
  // A 1440 by 900 point monitor at the origin becomes a work area starting at y 25 with height
  // 875.
  Area m = logical(monitor.frame, scale);
  return {m.x, m.y + kMenuBar, m.width, m.height - kMenuBar};
}

// The bounds of the orb's resting places along the edges of a work area; each range is
// ordered, however small the area.
struct OrbRange {
  double left, right, top, bottom;
};

// For a work area at (0, 25) of 1440 by 875, left is 12, right 1356, top 37 and bottom 816. In an
// area too small for the orb, the far bound collapses onto the near one, which keeps std::clamp's
// low bound from exceeding its high one.
OrbRange orb_range(const Area& a) {
  double left = a.x + kMargin, top = a.y + kMargin;
  return {left, std::max(a.x + a.width - kOrbSize - kMargin, left), top,
          std::max(a.y + a.height - kOrbSize - kMargin, top)};
}

void place_and_show(shell::Window& popover, const std::optional<Point>& at) {
  // Without a point the popover opens wherever its window already is.
  if (at) popover.set_position(at->x, at->y);
  popover.show();
  popover.set_focus();
}

// Steps shared by both ways of opening: the notch takes the toggle while it is live, nothing
// happens without a popover, and a shown one hides.
shell::Window* popover_to_open(shell::App& app, std::shared_ptr<shell::Window>& holder) {
  // A null result means there is nothing left for the caller to do. The posted closure asks for
  // the link again, so it toggles the one in use when it runs, and it holds `app` by reference, so
  // the app must outlive it.
  if (notch()->is_live()) {
    app.post_main([&app] { notch()->toggle(app); });
    return nullptr;
  }
  holder = popover_window(app);
  if (!holder) return nullptr;
  if (holder->is_visible()) {
    holder->hide();
    return nullptr;
  }
  // The raw pointer stays valid only as long as the caller keeps `holder`.
  return holder.get();
}

// Zero for a point inside the area or on its edge; a point 30 right of and 40 below the
// bottom-right corner is 50 away.
double distance_to(const Area& a, Point p) {
  double dx = std::max({a.x - p.x, 0.0, p.x - (a.x + a.width)});
  double dy = std::max({a.y - p.y, 0.0, p.y - (a.y + a.height)});
  return std::hypot(dx, dy);
}

}  // namespace

// Returns a copy, so the lock is held only briefly and the link stays alive for the caller even if
// set_notch replaces it meanwhile.
std::shared_ptr<NotchLink> notch() {
  std::lock_guard lock(notch_lock());
  return notch_slot();
}

void set_notch(std::shared_ptr<NotchLink> link) {
  std::lock_guard lock(notch_lock());
  notch_slot() = link ? std::move(link) : notch::model_link();
}

bool orb_wanted_without_notch(const std::string& home, const std::string& floating_orb,
                              const std::string& no_notch) {
  if (home == "orb") return true;
  if (home == "menubar") return false;
  // A home chosen as the notch keeps its stand-in; left to the program ("auto", the default),
  // a display without a notch gets the orb, so the companion can always be reached.
  if (home == "notch") return no_notch == "orb";
  return settings::is_on(floating_orb);
}

Area work_area(const shell::Window& window) {
  double scale = scale_of(window);
  auto monitor = window.current_monitor();
  if (!monitor) monitor = window.primary_monitor();
  if (!monitor) return {0, kMenuBar, 1440, 900 - kMenuBar};
  return work_of(*monitor, scale);
}

// Centres the popover on the anchor, then clamps it. In a work area at (0, 25) of 1440 by 875, an
// orb at (1356, 37) asks for x 1212 but gets 1068, the rightmost place, with y 117 just below the
// orb.
Point anchor(const Area& work, const Area& a) {
  double left = work.x + kMargin;
  double right = std::max(work.x + work.width - kPopoverWidth - kMargin, left);
  double top = work.y;
  double bottom = std::max(work.y + work.height - kPopoverHeight, work.y);
  double x = std::clamp(a.x + a.width / 2 - kPopoverWidth / 2, left, right);
  double below = a.y + a.height + kGap;
  double above = a.y - kGap - kPopoverHeight;
  // Above is used only when it fits there and below does not. With the orb at y 816, below would
  // end at 1416, past 900, so the popover goes to y 288. If neither side fits, below is taken and
  // clamped.
  bool use_above = above >= work.y && below + kPopoverHeight > work.y + work.height;
  double y = std::clamp(use_above ? above : below, top, bottom);
  return {x, y};
}

void toggle_popover(shell::App& app) {
  std::shared_ptr<shell::Window> holder;
  shell::Window* popover = popover_to_open(app, holder);
  if (!popover) return;
  auto orb = app.window(kOrbLabel);
  if (orb && orb->is_visible()) {
    std::optional<Point> at;
    if (auto pos = orb->outer_position()) {
      double s = scale_of(*orb);
      at = anchor(work_area(*orb), {pos->x / s, pos->y / s, kOrbSize, kOrbSize});
    }
    place_and_show(*popover, at);
    return;
  }
  Area work = work_area(*popover);
  // With the orb hidden, an anchor of no size in the top-right corner stands in for it; the clamp
  // then pushes the popover to the right margin.
  place_and_show(*popover, anchor(work, {work.x + work.width - kMargin, work.y, 0, 0}));
}

void popover_at_tray(shell::App& app, Point below_icon) {
  std::shared_ptr<shell::Window> holder;
  shell::Window* popover = popover_to_open(app, holder);
  if (!popover) return;
  place_and_show(*popover, anchor(work_area(*popover), {below_icon.x, below_icon.y, 0, 0}));
}

void show_main(shell::App& app) {
  auto main = app.window("main");
  if (!main) return;
  main->show();
  main->unminimize();
  main->set_focus();
}

void apply_orb_enabled(shell::App& app, bool enabled) {
  if (!enabled) {
    if (auto orb = app.window(kOrbLabel)) orb->hide();
    return;
  }
  auto orb = orb_window(app);
  if (!orb) return;
  OrbRange r = orb_range(work_area(*orb));
  OrbSpot spot = load_state(app).spot;
  // The finite test must come first, because std::clamp lets a NaN through. A ratio of 0.5 on the
  // top edge, between 12 and 1356, gives x 684.
  double ratio = std::isfinite(spot.ratio) ? std::clamp(spot.ratio, 0.0, 1.0) : 0.0;
  Point at;
  switch (spot.edge) {
    case OrbEdge::Top:
      at = {r.left + ratio * (r.right - r.left), r.top};
      break;
    case OrbEdge::Left:
      at = {r.left, r.top + ratio * (r.bottom - r.top)};
      break;
    case OrbEdge::Right:
      at = {r.right, r.top + ratio * (r.bottom - r.top)};
      break;
  }
  // Moved before it is shown, so it does not appear at its old place first.
  orb->set_position(at.x, at.y);
  orb->show();
}

void orb_drag(shell::App& app, double dx, double dy) {
  // A NaN would pass through the clamps below and reach set_position.
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  auto orb = app.window(kOrbLabel);
  if (!orb) return;
  auto pos = orb->outer_position();
  if (!pos) return;
  double s = scale_of(*orb);
  Point to{pos->x / s + dx, pos->y / s + dy};
  // The orb stays whole on the work area of the display its centre is over, or else of the
  // nearest one, so it can be dragged from one display to another but never off them all.
  std::vector<Area> areas;
  // Each display is divided by the orb's own scale, as its position is, so that distances compare
  // in one unit.
  for (const auto& m : orb->available_monitors()) areas.push_back(work_of(m, s));
  if (areas.empty()) areas.push_back(work_area(*orb));
  // Brought near the displays first: at distances like 1e308 every display looks as far.
  Point centre{to.x + kOrbSize / 2, to.y + kOrbSize / 2};
  // The box around all the displays, used only to bring the centre near enough for distances to
  // differ.
  double min_x = areas[0].x, max_x = areas[0].x + areas[0].width;
  double min_y = areas[0].y, max_y = areas[0].y + areas[0].height;
  for (const auto& a : areas) {
    min_x = std::min(min_x, a.x), max_x = std::max(max_x, a.x + a.width);
    min_y = std::min(min_y, a.y), max_y = std::max(max_y, a.y + a.height);
  }
  centre = {std::clamp(centre.x, min_x, max_x), std::clamp(centre.y, min_y, max_y)};
  const Area* best = &areas.front();
  for (const auto& a : areas)
    if (distance_to(a, centre) < distance_to(*best, centre)) best = &a;
  // No margin here, unlike orb_range: while dragged, the orb may touch the edges, and the inset
  // comes with the drop.
  double right = std::max(best->x + best->width - kOrbSize, best->x);
  double bottom = std::max(best->y + best->height - kOrbSize, best->y);
  orb->set_position(std::clamp(to.x, best->x, right), std::clamp(to.y, best->y, bottom));
}

void orb_drop(shell::App& app) {
  auto orb = app.window(kOrbLabel);
  if (!orb) return;
  auto pos = orb->outer_position();
  if (!pos) return;
  double s = scale_of(*orb);
  double x = pos->x / s, y = pos->y / s;
  Area a = work_area(*orb);
  OrbRange r = orb_range(a);
  double cx = x + kOrbSize / 2, cy = y + kOrbSize / 2;
  // Measured from the orb's centre, and a centre beyond an edge counts as lying on it.
  double to_top = std::max(cy - a.y, 0.0);
  double to_left = std::max(cx - a.x, 0.0);
  double to_right = std::max(a.x + a.width - cx, 0.0);
  OrbSpot spot;
  Point at;
  // Ties favour the top, then the left. In a work area at (0, 25) of 1440 by 875, an orb dropped
  // at (600, 100) is 111 from the top, so it goes to (600, 37) with ratio 588 / 1344 = 0.4375. A
  // range of no length gives ratio 0 instead of dividing by zero.
  if (to_top <= to_left && to_top <= to_right) {
    at = {std::clamp(x, r.left, r.right), r.top};
    spot = {OrbEdge::Top, r.right - r.left > 0 ? (at.x - r.left) / (r.right - r.left) : 0};
  } else {
    bool left = to_left <= to_right;
    at = {left ? r.left : r.right, std::clamp(y, r.top, r.bottom)};
    spot = {left ? OrbEdge::Left : OrbEdge::Right,
            r.bottom - r.top > 0 ? (at.y - r.top) / (r.bottom - r.top) : 0};
  }
  orb->set_position(at.x, at.y);
  // Loaded first so that saving changes the spot and keeps the rest of the state.
  VessaState state = load_state(app);
  state.spot = spot;
  save_state(app, state);
}

void popover_close(shell::App& app) {
  if (notch()->docked()) {
    app.post_main([&app] { notch()->body_closed(app, true); });
    return;
  }
  if (auto popover = app.window(kPopoverLabel)) popover->hide();
}

void on_popover_drag(shell::App& app, const shell::DragDropEvent& event) {
  notch()->popover_drag(app, event);
}

void on_menu(shell::App& app, const std::string& item_id) {
  if (item_id == "vessa-open") {
    show_main(app);
  } else if (item_id == "vessa-quit") {
    // Set before the exit, so that a close request for the main window during it is not turned
    // into a hide.
    QUITTING.store(true, std::memory_order_seq_cst);
    app.exit(0);
  }
}

void on_tray_event(shell::App& app, const shell::TrayIconEvent& event) {
  using E = shell::TrayIconEvent;
  // A click reports both press and release; acting on the release alone makes one click toggle
  // once.
  if (event.kind != E::Kind::Click || event.button != E::Button::Left ||
      event.state != E::State::Up)
    return;
  double scale = 1;
  // Only physical coordinates need dividing. At scale 2, an icon at x 2000, 44 wide, with its
  // bottom at 50, gives the point (1011, 25).
  if (event.physical) {
    // The popover may not be made yet; the main window is on the same desktop.
    auto near = app.window(kPopoverLabel);
    if (!near) near = app.window("main");
    scale = near ? scale_of(*near) : 1;
  }
  // Centred under the icon, not under its left edge.
  popover_at_tray(app, {(event.x + event.width / 2) / scale, (event.y + event.height) / scale});
}

void on_shortcut(shell::App& app, const shell::plugins::ShortcutEvent& event) {
  if (event.state == shell::plugins::ShortcutEvent::State::Pressed) toggle_popover(app);
}

void on_window_event(shell::App& app, shell::Window& window, shell::WindowEvent& event) {
  using Kind = shell::WindowEvent::Kind;
  if (event.kind == Kind::CloseRequested && window.label() == "main" &&
      !QUITTING.load(std::memory_order_seq_cst)) {
    event.prevent_close();
    window.hide();
  } else if (event.kind == Kind::Unfocused && window.label() == kPopoverLabel) {
    // Checked before the docked case, so a capture holds off both outcomes.
    if (CAPTURES_RUNNING.load() > 0) return;
    if (notch()->docked()) {
      // False tells the link that the focus was lost, where popover_close passes true.
      app.post_main([&app] { notch()->body_closed(app, false); });
      return;
    }
    window.hide();
  }
}

// Both numbers are read before anything moves, so a bad dy leaves the orb in place. Null is also
// the answer when orb_drag finds nothing to move.
void vessa_orb_drag(shell::Invoke& call) {
  auto dx = args::get<double>(call, "dx");
  if (!dx) return call.responder->error(dx.error());
  auto dy = args::get<double>(call, "dy");
  if (!dy) return call.responder->error(dy.error());
  orb_drag(*call.app, dx.value(), dy.value());
  call.responder->null();
}

void vessa_orb_drop(shell::Invoke& call) {
  orb_drop(*call.app);
  call.responder->null();
}

// Null says only that the request was taken: with a live notch, the toggle is merely posted by
// then.
void vessa_popover_toggle(shell::Invoke& call) {
  toggle_popover(*call.app);
  call.responder->null();
}

void vessa_popover_close(shell::Invoke& call) {
  popover_close(*call.app);
  call.responder->null();
}

void vessa_show_main(shell::Invoke& call) {
  show_main(*call.app);
  call.responder->null();
}

}  // namespace app_lib::companion
