/*
 * Lets the rest of the program reach the panel, which must be called on the main thread. The
 * installed panel sits behind a mutex, and most requests are posted as closures that look it up
 * when they run. State that other threads may read, such as the docked flag, the pending line and
 * the drag side, lives in the shared record and is touched under its own access function. Drags
 * over the docked popover update that record first, then tell the web layer about changes.
 */
#include "companion/notch/link.hpp"

#include <atomic>
#include <mutex>

#include "companion/notch/drops.hpp"
#include "companion/state.hpp"
#include "settings.hpp"

namespace app_lib::notch {
namespace {

std::mutex& panel_lock() {
  static std::mutex m;
  return m;
}

std::shared_ptr<Panel>& panel_slot() {
  static std::shared_ptr<Panel> p;
  return p;
}

// Runs `work` with the panel on the main thread, after the current event; a failure to post
// is ignored.
template <typename F>
void post_to_panel(shell::App& app, F work) {
  app.post_main([&app, work = std::move(work)] {
    // Looked up when the work runs, not when it is posted, so a panel replaced in between is
    // honoured and work without a panel is dropped. The local pointer keeps the panel alive during
    // the call.
    if (auto p = panel()) work(*p);
  });
}

void emit_drag(shell::App& app, const std::optional<DropSide>& side) {
  app.emit_to("vessa-popover", "vessa://drag", to_json(side));
}

class ModelLink : public companion::NotchLink {
 public:
  bool is_live() const override {
    return with_shared([](Shared& s) { return s.live; });
  }
  bool docked() const override {
    return with_shared([](Shared& s) { return s.docked; });
  }
  // The `notch::` qualifier is needed here and below: the bare name would find this member and
  // recurse.
  void toggle(shell::App& app) override { notch::toggle(app); }
  void body_closed(shell::App& app, bool forced) override { notch::body_closed(app, forced); }
  void said(shell::App& app, const std::string& text) override { notch::said(app, text); }
  void popover_drag(shell::App& app, const shell::DragDropEvent& e) override {
    notch::popover_drag(app, e);
  }
  void apply(shell::App& app) override {
    // Calls the panel directly without posting, so this must already be on the main thread. With
    // no panel, the orb is decided from the saved settings instead.
    if (auto p = panel()) return p->apply(app);
    auto s = settings::load(app);
    companion::apply_orb_enabled(
        app, companion::orb_wanted_without_notch(s.vessaHome, s.floatingOrb, s.vessaNoNotch));
  }
};

void post_apply(shell::App& app) {
  // Goes through the companion's link rather than post_to_panel, which would do nothing when no
  // panel is installed.
  app.post_main([&app] { companion::notch()->apply(app); });
}

}  // namespace

std::shared_ptr<Panel> panel() {
  std::lock_guard guard(panel_lock());
  // Returns a copy made under the lock, so the caller's panel survives a later set_panel.
  return panel_slot();
}

void set_panel(std::shared_ptr<Panel> p) {
  std::lock_guard guard(panel_lock());
  // If this drops the last reference to the previous panel, its destructor runs with the lock held
  // and must not call panel() or set_panel().
  panel_slot() = std::move(p);
}

void apply(shell::App& app) { post_apply(app); }

namespace {
std::atomic<std::uint64_t>& drag_counter() {
  static std::atomic<std::uint64_t> n{0};
  return n;
}
}  // namespace

// Only the difference between two readings matters: a higher count than at the press means a drag
// was seen since.
void note_drag() { ++drag_counter(); }
std::uint64_t drags_seen() { return drag_counter().load(); }

void said(shell::App& app, const std::string& text) {
  std::string line = plain(text);
  bool shown = with_shared([](Shared& s) { return s.placement == Placement::Notch; });
  if (!shown) return;
  // Recorded before posting, so the line is kept as unread even if no panel is there to show it.
  with_shared([&](Shared& s) {
    s.unread = true;
    s.pending = line;
  });
  post_to_panel(app, [&app, line](Panel& p) { p.feed(app, input::Sneak{line}); });
}

void toggle(shell::App& app) {
  post_to_panel(app, [&app](Panel& p) { p.feed(app, input::Toggle{}); });
}

void body_closed(shell::App& app, bool forced) {
  post_to_panel(app, [&app, forced](Panel& p) { p.closed(app, forced); });
}

DropSide popover_side(double x, double scale, double inner_width, bool ask_allowed) {
  double k = scale > 0 ? scale : 1;
  // The exact middle belongs to the right half: at scale 2 and width 800, x 300 compares 150 with
  // 200 and files, while x 400 compares 200 with 200 and asks if allowed.
  if (x / k < inner_width / k / 2) return DropSide::File;
  return ask_allowed ? DropSide::Ask : DropSide::File;
}

void popover_drag(shell::App& app, const shell::DragDropEvent& event) {
  using Kind = shell::DragDropEvent::Kind;
  if (!with_shared([](Shared& s) { return s.docked; })) return;
  auto side_now = [&] {
    // These defaults stand when the window or its size is unavailable; with width 0, any x from
    // zero up counts as the right half.
    double scale = 1, width = 0;
    if (auto popover = app.window("vessa-popover")) {
      if (auto k = popover->scale_factor(); k && k.value() > 0) scale = k.value();
      if (auto size = popover->inner_size()) width = size.value().width;
    }
    return popover_side(event.position.x, scale, width, can_ask());
  };
  switch (event.kind) {
    case Kind::Enter:
    case Kind::Over: {
      note_drag();
      DropSide side = side_now();
      // Swapping under one lock yields the previous side, so repeated moves within the same half
      // emit nothing.
      auto before = with_shared([&](Shared& s) { return std::exchange(s.drag_side, side); });
      if (before != side) emit_drag(app, side);
      break;
    }
    case Kind::Drop: {
      // Taken from the drop's own position, not from the last recorded side. The highlight is
      // cleared before the files are handed over.
      DropSide side = side_now();
      with_shared([](Shared& s) { s.drag_side.reset(); });
      emit_drag(app, std::nullopt);
      // The paths are copied into the closure because the event may be gone by the time it runs.
      post_to_panel(app, [&app, paths = event.paths, side](Panel& p) { p.drop(app, paths, side); });
      break;
    }
    case Kind::Leave: {
      // A leave with no side recorded, for example after a drop has cleared it, sends no second
      // event.
      bool had = with_shared([](Shared& s) { return std::exchange(s.drag_side, {}).has_value(); });
      if (had) emit_drag(app, std::nullopt);
      break;
    }
  }
}

std::shared_ptr<companion::NotchLink> model_link() { return std::make_shared<ModelLink>(); }

void vessa_apply_home(shell::Invoke& call) {
  // The reply does not wait for the posted step, so null means the request was taken, not that the
  // placement has changed.
  post_apply(*call.app);
  call.responder->null();
}

void vessa_home_offer(shell::Invoke& call) {
  // Spent before the apply step is posted, so that step runs with the offer already used.
  companion::spend_offer(*call.app);
  post_apply(*call.app);
  call.responder->null();
}

void vessa_notch_status(shell::Invoke& call) { call.responder->json(status(*call.app).to_json()); }

}  // namespace app_lib::notch
