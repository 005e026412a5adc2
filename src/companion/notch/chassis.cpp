/*
 * Turns placement passes, pointer input and timers into a panel that is placed, sized and
 * labelled. A placement pass picks the spot: a notch, a pill or nothing. Rendering combines that
 * spot with the machine's phase and the shared content into a target frame, which is either taken
 * at once or approached by a morph. Input goes through the machine, whose effects come back as
 * calls to render, open or close the body, or file drops. Timer callbacks enter through the
 * station, so they do not interleave with running work. The spot starts empty, so nothing is drawn
 * until a placement pass has run.
 */
#include "companion/notch/chassis.hpp"

#include <algorithm>

namespace app_lib::notch {
namespace {

template <typename P>
bool in(const Phase& p) {
  return std::holds_alternative<P>(p);
}

constexpr double kClockSeconds = 30, kWatchSeconds = 1.0 / 30;

}  // namespace

// Work that arrives while other work runs is queued with zero delay and tested again on arrival,
// so it may be put off more than once. Without a chassis it is dropped silently. The queued
// callback holds a bare pointer, so the station must outlive it.
void Station::with(std::function<void(Chassis&)> work) {
  if (!chassis_) return;
  if (busy_) {
    clock_.after(0, [this, work = std::move(work)]() mutable { with(std::move(work)); });
    return;
  }
  busy_ = true;
  work(*chassis_);
  // The chassis is read again after the work, so work must not reset the station. Publishing the
  // result here keeps the shared flag current after each piece of work, without the chassis
  // methods having to do it.
  bool live = chassis_->live();
  busy_ = false;
  with_shared([live](Shared& s) { s.live = live; });
}

void Station::install(std::unique_ptr<Host> host, std::unique_ptr<Surface> surface,
                      std::unique_ptr<Desk> desk) {
  // A second install changes nothing; the objects passed to it are destroyed with the parameters.
  if (chassis_) return;
  chassis_ = std::make_unique<Chassis>(*this, std::move(host), std::move(surface), std::move(desk),
                                       clock_);
}

Chassis::Chassis(Station& station, std::unique_ptr<Host> host, std::unique_ptr<Surface> surface,
                 std::unique_ptr<Desk> desk, Clock& clock)
    : station_(station),
      host_(std::move(host)),
      surface_(std::move(surface)),
      desk_(std::move(desk)),
      clock_(clock) {
  reduce_motion_ = desk_->reduce_motion();
  surface_->set_name("Vessa");
  clock_timer_ = clock_.repeating(kClockSeconds,
                                  [this] { station_.with([](Chassis& c) { c.clock_tick(); }); });
}

// The repeating callbacks name the station, not this object, so one left running would tick
// whichever chassis is installed next.
Chassis::~Chassis() {
  for (auto* timer : {&clock_timer_, &frame_timer_, &pill_timer_, &outside_timer_, &blur_timer_})
    stop_timer(*timer);
}

// A pill does not count as live, even while it is revealed.
bool Chassis::live() const {
  return std::holds_alternative<NotchSpot>(spot_) && !in<phase::Hidden>(machine_.phase);
}

void Chassis::stop_timer(std::optional<std::uint64_t>& timer) {
  if (timer) clock_.cancel(*timer);
  timer.reset();
}

// ---- placement

void Chassis::apply(bool force) {
  NotchPrefs prefs = host_->prefs();
  reduce_motion_ = desk_->reduce_motion();
  std::vector<Screen> screens = desk_->screens();
  // With no display connected, the last known height stays in use for flipping y coordinates.
  if (!screens.empty()) primary_height_ = screens.front().frame.height;
  full_screen_ = desk_->full_screen();
  const std::int64_t now = clock_.now_ms();
  // Decided twice: this first pass ignores the hour-long hiding, so the shared state learns what
  // is wanted and whether a notch exists even while hidden. The lock then clears an expired
  // deadline, and the second pass takes what is left of it into account.
  Decision pre = decide(prefs, screens, full_screen_, false);
  bool hidden = with_shared([&](Shared& s) {
    s.prefs = {prefs.peek_on_hover, prefs.sneak};
    s.notch = pre.notch_screen.has_value();
    s.placement = pre.wanted;
    if (s.hidden_until && now >= *s.hidden_until) s.hidden_until.reset();
    return s.hidden_until.has_value();
  });
  Decision d = decide(prefs, screens, full_screen_, hidden);

  bool orb = d.effective == Placement::Orb;
  // An unset orb_shown_ makes the first pass send the state; after that it is sent only on a
  // change or when forced.
  if (force || !orb_shown_ || *orb_shown_ != orb) {
    host_->set_orb(orb);
    orb_shown_ = orb;
  }

  auto go_away = [this] {
    spot_ = std::monostate{};
    watch_pill(false);
    revealed_ = false;
    hide_panel();
  };
  if (d.wanted == Placement::Notch) {
    watch_pill(false);
    revealed_ = false;
    const Screen& s = screens[*d.notch_screen];
    // Set before the input below, because effects run inside input() and rendering reads the spot.
    spot_ = NotchSpot{
        {s.notch_left, s.notch_bottom, s.notch_width, s.notch_height}, s.frame, s.refresh};
    input(input::Suppress{d.suppressed});
    // Rendered directly as well, so a changed screen or notch size is picked up even if the
    // machine returns no effects.
    if (!d.suppressed) render();
  } else if (d.wanted == Placement::Pill) {
    // The pill does not use the machine's phases, so the machine stays suppressed and revealed_
    // alone governs showing. The input comes before the spot changes, so its effects still run
    // against the old one.
    input(input::Suppress{true});
    if (!screens.empty() && d.effective == Placement::Pill) {
      spot_ = PillSpot{screens.front()};
      watch_pill(true);
      render();
    } else {
      go_away();
    }
  } else {
    input(input::Suppress{true});
    go_away();
  }

  bool has_notch = d.notch_screen.has_value();
  // Compares the wanted placement, not the effective one, along with the presence of a notch. The
  // first pass always notifies, since last_notch_ is still unset.
  if (!last_notch_ || last_placement_ != d.wanted || *last_notch_ != has_notch) {
    last_notch_ = has_notch;
    last_placement_ = d.wanted;
    host_->home_changed();
  }
}

void Chassis::watch_pill(bool on) {
  if (!on) return stop_timer(pill_timer_);
  // The desktop offers no passive watch of the pointer, so it is polled while the pill waits.
  if (!pill_timer_)
    pill_timer_ = clock_.repeating(kWatchSeconds,
                                   [this] { station_.with([](Chassis& c) { c.pill_moved(); }); });
}

void Chassis::pill_moved() {
  auto* pill = std::get_if<PillSpot>(&spot_);
  if (!pill) return;
  Point p = desk_->pointer();
  // revealed_ selects the test: pill_trigger while hidden, pill_keep while shown. Only a flip
  // draws or hides, so the polls in between cause no redraw.
  if (!revealed_ && pill_trigger(pill->screen, p.x, p.y)) {
    revealed_ = true;
    render();
  } else if (revealed_ && !pill_keep(pill->screen, p.x, p.y)) {
    revealed_ = false;
    hide_panel();
  }
}

void Chassis::clock_tick() {
  bool hidden_over =
      with_shared([&](Shared& s) { return s.hidden_until && clock_.now_ms() >= *s.hidden_until; });
  // A change of full screen or the end of the hiding alters the placement, so a plain render would
  // not do. Both are noticed here at the next tick, so up to 30 seconds late.
  if (desk_->full_screen() != full_screen_ || hidden_over)
    apply(false);
  else
    render();
}

// ---- input

void Chassis::input(const Input& in) {
  // These are the copies stored by the last placement pass, so a changed preference takes effect
  // here only after apply() has run.
  Prefs prefs = with_shared([](Shared& s) { return s.prefs; });
  auto effects = machine_.step(in, prefs.peek_on_hover, prefs.sneak);
  for (const Effect& e : effects) {
    using K = Effect::Kind;
    auto arm = [this](double seconds, std::function<Input(std::uint64_t)> make,
                      std::uint64_t ticket) {
      // These one-shot timers are not cancelled. Each hands its ticket back to the machine, which
      // can thereby tell a stale firing from the latest arming.
      clock_.after(seconds, [this, make, ticket] {
        station_.with([make, ticket](Chassis& c) { c.input(make(ticket)); });
      });
    };
    switch (e.kind) {
      case K::ArmHover:
        arm(
            kHoverMs / 1000.0, [](std::uint64_t t) { return Input{input::HoverTimer{t}}; },
            e.ticket);
        break;
      case K::ArmLeave:
        arm(
            kLeaveMs / 1000.0, [](std::uint64_t t) { return Input{input::LeaveTimer{t}}; },
            e.ticket);
        break;
      case K::ArmSneak:
        arm(
            kSneakMs / 1000.0, [](std::uint64_t t) { return Input{input::SneakTimer{t}}; },
            e.ticket);
        break;
      case K::OpenBody:
        // The body is laid out from current_, which is updated only when a morph ends, so opening
        // waits for end_morph().
        if (morph_start_)
          open_pending_ = true;
        else
          open_body();
        break;
      case K::CloseBody:
        close_body();
        break;
      case K::See:
        see();
        break;
      case K::DropFiles:
        drop_files(e.side == DropSide::Ask);
        break;
      case K::Render:
        render();
        break;
    }
  }
}

void Chassis::enter() { input(input::Enter{}); }
void Chassis::leave() { input(input::Leave{}); }

void Chassis::click() {
  if (std::holds_alternative<NotchSpot>(spot_)) return input(input::Click{});
  if (auto* pill = std::get_if<PillSpot>(&spot_)) {
    Rect r = pill_rect(pill->screen);
    // Flips from y upwards to y downwards: with a primary height of 1080, a pill at y 1040 and 30
    // high has its top at 1080 - 1070 = 10.
    double top = primary_height_ - (r.y + r.height);
    host_->popover_under(r.x, top, r.width, r.height);
  }
}

void Chassis::scroll(double down, double seconds, bool stop) {
  if (auto up = swipe_.feed(down, seconds, stop)) input(input::Swipe{*up});
}

// With 400 shown, x 150 gives File and x 250 gives Ask, or File again when asking is not possible.
// A result is always present.
std::optional<DropSide> Chassis::side_at(double x) const {
  // The view as it is now, which in a morph is not yet the frame it is heading for.
  if (x < shown_.width / 2) return DropSide::File;
  return can_ask() ? DropSide::Ask : DropSide::File;
}

bool Chassis::takes_drags() const {
  return std::holds_alternative<NotchSpot>(spot_) && !in<phase::Hidden>(machine_.phase) &&
         !in<phase::Open>(machine_.phase);
}

bool Chassis::drag_over(double x, bool entering) {
  if (!takes_drags()) return false;
  auto side = side_at(x).value_or(DropSide::File);
  // Also re-enters when the machine has left the Drag phase between two moves, so the move below
  // does not reach it in another phase unannounced.
  if (entering || !in<phase::Drag>(machine_.phase)) input(input::DragEnter{});
  input(input::DragMove{side});
  return true;
}

void Chassis::drag_left() { input(input::DragLeave{}); }

bool Chassis::drop(std::vector<std::filesystem::path> paths, double x) {
  if (paths.empty()) {
    input(input::DragLeave{});
    return false;
  }
  // Stored before the input, because the DropFiles effect takes the paths while input() is still
  // running.
  pending_paths_ = std::move(paths);
  input(input::Drop{side_at(x).value_or(DropSide::File)});
  return true;
}

void Chassis::use_orb() { host_->intent({{"kind", "home"}, {"home", "orb"}}); }

void Chassis::hide_for_an_hour() {
  // At 5,000 ms the deadline is 3,605,000; a negative clock counts as 0. It must be stored before
  // apply(), which reads it to decide the placement.
  std::int64_t until = std::max<std::int64_t>(clock_.now_ms(), 0) + std::int64_t(kHideHourMs);
  with_shared([until](Shared& s) { s.hidden_until = until; });
  apply(false);
}

void Chassis::open_settings() {
  host_->intent({{"kind", "open"}, {"to", "/settings/vessa"}});
  host_->show_main();
}

// ---- drops

void Chassis::drop_files(bool ask) {
  // Emptying the member first means a repeated effect finds nothing and cannot file the same paths
  // twice.
  auto paths = std::exchange(pending_paths_, {});
  if (paths.empty()) return;
  // Asking uses only the first path, and if it cannot be held nothing is filed in its place. When
  // asking is not possible, all the paths are filed instead.
  if (ask && can_ask()) {
    if (auto held = hold(paths.front())) host_->dropped(*held);
    return;
  }
  auto unit = with_shared([](Shared& s) { return s.content.unit; });
  for (const auto& p : paths) host_->file(p, unit);
}

void Chassis::popover_drop(std::vector<std::filesystem::path> paths, bool ask) {
  // Skips the machine, because this drop lands while the body is open, a phase in which
  // takes_drags() refuses drags.
  pending_paths_ = std::move(paths);
  drop_files(ask);
}

void Chassis::report(const std::string& text, bool bad) {
  // While the popover is docked it covers the body, so the message goes to the host rather than
  // onto the panel.
  if (with_shared([](Shared& s) { return s.docked; }))
    host_->said(text, bad);
  else
    input(input::Say{text});
}

// ---- the body and the outside presses

void Chassis::open_body() {
  // Opening needs a notch, a settled frame and a popover window. If one is missing it returns
  // before anything is marked as docked.
  auto* spot = std::get_if<NotchSpot>(&spot_);
  if (!spot || !current_) return;
  auto popover = host_->popover();
  if (!popover) return;
  with_shared([](Shared& s) { s.docked = true; });
  host_->dock(true);
  const Frame& f = *current_;
  // For a frame at x 500 with shoulder 10, shape width 400 and height 500 under a 32-high notch,
  // the body starts at 522 and is 376 by 452. That leaves 12 below it, and 36 above for the notch
  // and a small gap.
  Rect body{f.x + f.shape.shoulder + 12, f.y + 12, std::max(f.shape.width - 24, 0.0),
            std::max(f.height - spot->notch.height - 16, 0.0)};
  popover->set_size(body.width, body.height);
  popover->set_position(body.x, primary_height_ - (body.y + body.height));
  view_.hole = Rect{body.x - f.x, body.y - f.y, body.width, body.height};
  surface_->redraw(view_);
  host_->show_popover();
  opened_at_ = clock_.seconds();
  // Seeded with the current state, so the press that opened the body is not taken for a new one
  // outside it.
  was_down_ = desk_->left_button_down();
  // Presses elsewhere on the desktop reach no window of ours, so the button is polled.
  if (!outside_timer_)
    outside_timer_ = clock_.repeating(
        kWatchSeconds, [this] { station_.with([](Chassis& c) { c.outside_poll(); }); });
}

void Chassis::close_body() {
  stop_timer(outside_timer_);
  watching_ = false;
  stop_timer(blur_timer_);
  opened_at_.reset();
  // Reads and clears the flag in one step. Testing it before asking for the popover avoids making
  // a window just to hide it.
  bool docked = with_shared([](Shared& s) { return std::exchange(s.docked, false); });
  view_.hole.reset();
  surface_->redraw(view_);
  if (docked && host_->popover()) host_->hide_popover();
  host_->dock(false);
}

void Chassis::outside_poll() {
  bool down = desk_->left_button_down();
  // Only the change from up to down counts, so a button held across polls is one press.
  bool pressed = down && !was_down_;
  was_down_ = down;
  if (!pressed || !current_) return;
  Point p = desk_->pointer();
  const Frame& f = *current_;
  bool on_panel = f.x <= p.x && p.x <= f.x + f.width && f.y <= p.y && p.y <= f.y + f.height;
  if (!on_panel) closed(false);
}

void Chassis::closed(bool forced) {
  if (forced) return input(input::Close{});
  // An unforced close means something only while a body is open; opened_at_ also supplies its age
  // for the decision below.
  if (!opened_at_) return;
  switch (outside_press(clock_.seconds() - *opened_at_, in<phase::Open>(machine_.phase),
                        desk_->left_button_down(), watching_)) {
    case OutsideAction::Ignore:
      return;
    case OutsideAction::Close:
      return input(input::OutsideClick{});
    case OutsideAction::Watch:
      // The button is still held, so this may be the start of a file drag. The count noted here is
      // compared after the release to tell a drag from a plain click.
      drags_at_watch_ = desk_->drags_seen();
      watching_ = true;
      stop_timer(blur_timer_);
      blur_timer_ = clock_.repeating(kWatchSeconds,
                                     [this] { station_.with([](Chassis& c) { c.blurred(); }); });
  }
}

void Chassis::blurred() {
  if (desk_->left_button_down()) return;
  stop_timer(blur_timer_);
  // close_body() may have ended the watch in the meantime, in which case the release has nothing
  // left to decide.
  if (!watching_) return;
  watching_ = false;
  if (!current_) return;
  const Frame& f = *current_;
  Point p = desk_->pointer();
  if (closes_after_release(in<phase::Open>(machine_.phase), {f.x, f.y, f.width, f.height}, p.x, p.y,
                           desk_->drags_seen() != drags_at_watch_))
    input(input::OutsideClick{});
}

// ---- drawing and motion

void Chassis::render() {
  if (auto* n = std::get_if<NotchSpot>(&spot_)) return render_notch(*n);
  if (auto* p = std::get_if<PillSpot>(&spot_)) return render_pill(*p);
  hide_panel();
}

void Chassis::render_notch(const NotchSpot& spot) {
  const std::int64_t now = clock_.now_ms();
  bool peek = in<phase::Peek>(machine_.phase);
  struct Copy {
    NotchContent content;
    bool unread;
    std::optional<std::string> seen;
  };
  // Copies what it needs, so text and layout are worked out after with_shared has returned.
  // Outside Peek, seen is cleared so that an old value does not reach the next peek.
  Copy c = with_shared([&](Shared& s) {
    if (!peek) s.seen.reset();
    return Copy{s.content, s.unread, s.seen};
  });
  auto act = activity_of(c.content, now, c.unread);
  auto look = look_of(machine_.phase, act, c.content.ask);
  if (!look) return hide_panel();
  Text text = text_for(machine_.phase, c.content, now, c.unread, c.seen);
  Frame to = notch_frame(*look, spot);
  Layout l = layout(look->mode, look->mode == Mode::Drag && look->signal == 1, to.shape,
                    spot.notch.width, spot.notch.height);
  raise(look->mode == Mode::Open);
  morph(to, text, l, *look);
}

void Chassis::render_pill(const PillSpot& spot) {
  if (!revealed_) return hide_panel();
  auto [content, unread] = with_shared([](Shared& s) { return std::pair{s.content, s.unread}; });
  // The pill borrows the notch's resting text and folds it into one line, since the machine's own
  // phase is suppressed here.
  Text rest = text_for(phase::Rest{}, content, clock_.now_ms(), unread, std::nullopt);
  Text text;
  text.line1 = pill_line(rest);
  const Screen& s = spot.screen;
  Frame to = pill_frame(s.frame, s.visible.y + s.visible.height);
  Layout l = layout(Mode::Pill, false, to.shape, 0, 0);
  raise(false);
  morph(to, text, l, {Mode::Pill, 0});
}

void Chassis::raise(bool raised) {
  if (raised == raised_) return;
  raised_ = raised;
  surface_->set_raised(raised);
}

// shown_ follows every step of a morph, while current_ holds only a settled frame; hit tests on a
// moving panel need the former.
void Chassis::jump(const Frame& to) {
  shown_ = to;
  view_.shape = to.shape;
  surface_->place(to);
  surface_->redraw(view_);
}

void Chassis::morph(const Frame& to, const Text& text, const Layout& l, const NotchLook& look) {
  look_ = look;
  // With no visible panel or no frame to start from, there is nothing to animate, so the target is
  // taken at once. Alpha returns to 1 because an interrupted fade may have left it lower, and
  // labels are set before showing.
  if (!surface_->visible() || (!current_ && !morph_start_)) {
    stop_timer(frame_timer_);
    morph_start_.reset();
    pending_.reset();
    jump(to);
    set_labels(text, l, look);
    surface_->set_alpha(1);
    surface_->show();
    current_ = to;
    return;
  }
  if (!morph_start_ && current_ && *current_ == to) return set_labels(text, l, look);
  Frame start = current_.value_or(to);
  // A new target in mid-morph starts from where the panel is now: if the width has reached 300 on
  // its way from 200 to 400, the next morph begins at 300. A fade has already jumped to its
  // target, so it starts there.
  if (morph_start_) {
    double t = clock_.seconds() - *morph_start_;
    start = fade_only_ ? to_ : between(from_, to_, ease(t));
  }
  pending_ = Pending{text, l, look};
  view_.body_lines = false;
  surface_->redraw(view_);
  morph_start_ = clock_.seconds();
  from_ = start;
  to_ = to;
  fade_only_ = reduce_motion_;
  if (fade_only_) {
    // With reduced motion the panel takes its final place at once and only its opacity climbs from
    // 0.
    jump(to);
    surface_->set_alpha(0);
  }
  double refresh = 60;
  if (auto* n = std::get_if<NotchSpot>(&spot_)) refresh = n->refresh;
  if (auto* p = std::get_if<PillSpot>(&spot_)) refresh = p->screen.refresh;
  // At 120 Hz a tick comes every 1/120 second; a reported 0 is clamped to 24. A timer already
  // running keeps its interval when the morph is retargeted.
  if (!frame_timer_)
    frame_timer_ = clock_.repeating(1 / std::clamp(refresh, 24.0, 240.0),
                                    [this] { station_.with([](Chassis& c) { c.frame_tick(); }); });
}

void Chassis::frame_tick() {
  if (!morph_start_) return stop_timer(frame_timer_);
  double t = clock_.seconds() - *morph_start_;
  if (fade_only_) {
    double alpha = std::min(t / kFadeSeconds, 1.0);
    surface_->set_alpha(alpha);
    if (alpha >= 1) end_morph();
    return;
  }
  if (t >= kMorphSeconds) {
    // Lands on the exact target rather than on a computed in-between frame.
    jump(to_);
    return end_morph();
  }
  Frame now = between(from_, to_, ease(t));
  if (pending_ && std::holds_alternative<NotchSpot>(spot_)) {
    const auto& n = std::get<NotchSpot>(spot_).notch;
    Layout l =
        layout(pending_->look.mode, pending_->look.mode == Mode::Drag && pending_->look.signal == 1,
               now.shape, n.width, n.height);
    // Only the parts beside the notch and the drop zones follow the changing shape. The body lines
    // are hidden during a morph and get their layout at its end.
    if (view_.layout) {
      view_.layout->left_label = l.left_label;
      view_.layout->right_label = l.right_label;
      view_.layout->left_dot = l.left_dot;
      view_.layout->right_dot = l.right_dot;
      view_.layout->left_zone = l.left_zone;
      view_.layout->right_zone = l.right_zone;
    }
    view_.wing_left = pending_->text.label;
    view_.wing_right = pending_->text.detail;
  }
  jump(now);
}

void Chassis::end_morph() {
  morph_start_.reset();
  stop_timer(frame_timer_);
  // Must be set before open_body(), which returns early without a frame and computes the body from
  // it.
  current_ = to_;
  surface_->set_alpha(1);
  if (auto p = std::exchange(pending_, std::nullopt)) set_labels(p->text, p->layout, p->look);
  // The machine may have left Open while the morph ran, so the phase is checked again; the flag is
  // cleared either way.
  if (std::exchange(open_pending_, false) && in<phase::Open>(machine_.phase)) open_body();
}

void Chassis::set_labels(const Text& text, const Layout& l, const NotchLook& look) {
  view_.layout = l;
  view_.dot = text.kind;
  view_.accent = text.hue ? hex_rgb(*text.hue) : std::nullopt;
  view_.dragging = look.mode == Mode::Drag;
  view_.side = text.side;
  view_.wing_left = text.label;
  view_.wing_right = text.detail;
  view_.line1 = text.line1;
  view_.line2 = text.line2;
  view_.body_lines = true;
  surface_->set_name(accessible_name(text));
  surface_->redraw(view_);
}

void Chassis::hide_panel() {
  morph_start_.reset();
  stop_timer(frame_timer_);
  pending_.reset();
  // Without a current frame, the next morph places the panel directly instead of sliding from an
  // outdated position.
  current_.reset();
  if (surface_->visible()) surface_->hide();
}

}  // namespace app_lib::notch
