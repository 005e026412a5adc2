#include "companion.hpp"

#include <algorithm>

namespace app_lib::companion {

std::atomic<bool> QUITTING{false};

namespace {

constexpr double kMargin = 12;
constexpr double kGap = 8;
constexpr double kMenuBar = 25;

double scale_of(const shell::Window& w) {
  auto s = w.scale_factor();
  return s && s.value() > 0 ? s.value() : 1.0;
}

Area logical(const shell::PhysicalRect& r, double scale) {
  return {r.x / scale, r.y / scale, r.width / scale, r.height / scale};
}

void place_and_show(shell::Window& popover, const std::optional<Point>& at) {
  if (at) popover.set_position(at->x, at->y);
  popover.show();
  popover.set_focus();
}

// Steps shared by both ways of opening: nothing without a popover, and a shown one hides.
shell::Window* popover_to_open(shell::App& app, std::shared_ptr<shell::Window>& holder) {
  holder = app.window("vessa-popover");
  if (!holder) return nullptr;
  if (holder->is_visible()) {
    holder->hide();
    return nullptr;
  }
  return holder.get();
}

}  // namespace

Area work_area(const shell::Window& window) {
  double scale = scale_of(window);
  auto monitor = window.current_monitor();
  if (!monitor) monitor = window.primary_monitor();
  if (!monitor) return {0, kMenuBar, 1440, 900 - kMenuBar};
  // The desktop's own work area leaves out its panels; without one, allow for a top bar.
  if (monitor->work_area) return logical(*monitor->work_area, scale);
  Area m = logical(monitor->frame, scale);
  return {m.x, m.y + kMenuBar, m.width, m.height - kMenuBar};
}

Point anchor(const Area& work, const Area& a) {
  double left = work.x + kMargin;
  double right = std::max(work.x + work.width - kPopoverWidth - kMargin, work.x);
  double top = work.y;
  double bottom = std::max(work.y + work.height - kPopoverHeight, work.y);
  double x = std::clamp(a.x + a.width / 2 - kPopoverWidth / 2, left, std::max(left, right));
  double below = a.y + a.height + kGap;
  double above = a.y - kGap - kPopoverHeight;
  bool use_above = above >= work.y && below + kPopoverHeight > work.y + work.height;
  double y = std::clamp(use_above ? above : below, top, bottom);
  return {x, y};
}

void toggle_popover(shell::App& app) {
  std::shared_ptr<shell::Window> holder;
  shell::Window* popover = popover_to_open(app, holder);
  if (!popover) return;
  auto orb = app.window("vessa-orb");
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

void on_menu(shell::App& app, const std::string& item_id) {
  if (item_id == "vessa-open") {
    show_main(app);
  } else if (item_id == "vessa-quit") {
    QUITTING.store(true, std::memory_order_seq_cst);
    app.exit(0);
  }
}

void on_tray_event(shell::App& app, const shell::TrayIconEvent& event) {
  using E = shell::TrayIconEvent;
  if (event.kind != E::Kind::Click || event.button != E::Button::Left ||
      event.state != E::State::Up)
    return;
  double scale = 1;
  if (event.physical) {
    auto popover = app.window("vessa-popover");
    scale = popover ? scale_of(*popover) : 1;
  }
  popover_at_tray(app, {event.x / scale, (event.y + event.height) / scale});
}

void on_shortcut(shell::App& app, const shell::plugins::ShortcutEvent& event) {
  if (event.state == shell::plugins::ShortcutEvent::State::Pressed) toggle_popover(app);
}

void on_window_event(shell::App&, shell::Window& window, shell::WindowEvent& event) {
  using Kind = shell::WindowEvent::Kind;
  if (event.kind == Kind::CloseRequested && window.label() == "main" &&
      !QUITTING.load(std::memory_order_seq_cst)) {
    event.prevent_close();
    window.hide();
  } else if (event.kind == Kind::Unfocused && window.label() == "vessa-popover") {
    window.hide();
  }
}

}  // namespace app_lib::companion
