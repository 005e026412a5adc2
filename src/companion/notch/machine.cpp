/*
 * Takes one input at a time, changes the phase and returns the effects that follow from it. Hiding
 * and showing are settled first, and while hidden every other input is dropped. The rest goes
 * through a visit whose branches share the `open`, `close`, `toggle` and `say` helpers. Timers are
 * not cancelled: raising `ticket` makes an older timer's number stale, and its input is then
 * ignored.
 */
#include "companion/notch/machine.hpp"

#include "text.hpp"

namespace app_lib::notch {
namespace {

using K = Effect::Kind;

Effect fx(K kind) { return {kind}; }
Effect timer(K kind, std::uint64_t ticket) { return {kind, ticket}; }
Effect drop(DropSide side) { return {K::DropFiles, 0, side}; }

template <typename P>
bool in(const Phase& p) {
  return std::holds_alternative<P>(p);
}

// The phases in which a hover may grow into a peek and a new line may be shown.
bool rest_or_said(const Phase& p) { return in<phase::Rest>(p) || in<phase::Said>(p); }

}  // namespace

std::vector<Effect> Machine::step(const Input& input, bool peek_on_hover, bool sneak) {
  if (auto* s = std::get_if<input::Suppress>(&input)) {
    if (s->hide && !in<phase::Hidden>(phase)) {
      std::vector<Effect> out;
      if (in<phase::Open>(phase)) out.push_back(fx(K::CloseBody));
      out.push_back(fx(K::Render));
      phase = phase::Hidden{};
      hovering = false;
      // Voids the timers still running: one armed with ticket 7 finds 8 here and does nothing,
      // even if the notch is shown again before it fires.
      ++ticket;
      return out;
    }
    if (!s->hide && in<phase::Hidden>(phase)) {
      phase = phase::Rest{};
      return {fx(K::Render)};
    }
    return {};
  }
  if (in<phase::Hidden>(phase)) return {};

  // The ticket is left alone, as each timer input also checks the phase and none of them acts
  // while open.
  auto open = [&]() -> std::vector<Effect> {
    phase = phase::Open{};
    return {fx(K::See), fx(K::Render), fx(K::OpenBody)};
  };
  auto close = [&]() -> std::vector<Effect> {
    if (in<phase::Open>(phase)) {
      phase = phase::Rest{};
      return {fx(K::CloseBody), fx(K::Render)};
    }
    if (in<phase::Said>(phase) || in<phase::Peek>(phase)) {
      phase = phase::Rest{};
      return {fx(K::Render)};
    }
    // Rest has nothing to close, and a drag ends only by its own leave or drop, by opening or by
    // hiding.
    return {};
  };
  auto toggle = [&]() -> std::vector<Effect> { return in<phase::Open>(phase) ? close() : open(); };
  auto say = [&](const std::string& text, bool allowed) -> std::vector<Effect> {
    // Blank text and lines arriving during a peek, a drag or an open body are dropped, not queued.
    if (!allowed || !rest_or_said(phase) || text::trim(text).empty()) return {};
    phase = phase::Said{plain(text)};
    // A second line replaces the first and gets its full time, since the first line's timer now
    // carries an old ticket.
    ++ticket;
    return {timer(K::ArmSneak, ticket), fx(K::Render)};
  };

  return std::visit(
      [&](const auto& i) -> std::vector<Effect> {
        using T = std::decay_t<decltype(i)>;
        if constexpr (std::is_same_v<T, input::Enter>) {
          hovering = true;
          // Also voids a pending leave timer: leaving a peek arms ticket 8, coming back makes it
          // 9, and the peek stays when 8 fires.
          ++ticket;
          if (peek_on_hover && rest_or_said(phase)) return {timer(K::ArmHover, ticket)};
          // The new ticket voids the said line's timer; a fresh one still ends the line.
          if (in<phase::Said>(phase)) return {timer(K::ArmSneak, ticket)};
          return {};
        } else if constexpr (std::is_same_v<T, input::Leave>) {
          hovering = false;
          ++ticket;
          if (in<phase::Peek>(phase)) return {timer(K::ArmLeave, ticket)};
          if (in<phase::Said>(phase)) return {timer(K::ArmSneak, ticket)};
          return {};
        } else if constexpr (std::is_same_v<T, input::HoverTimer>) {
          if (!rest_or_said(phase) || i.ticket != ticket || !hovering) return {};
          phase = phase::Peek{};
          return {fx(K::See), fx(K::Render)};
        } else if constexpr (std::is_same_v<T, input::LeaveTimer>) {
          if (i.ticket != ticket || hovering || !in<phase::Peek>(phase)) return {};
          phase = phase::Rest{};
          return {fx(K::Render)};
        } else if constexpr (std::is_same_v<T, input::Click> || std::is_same_v<T, input::Toggle>) {
          return toggle();
        } else if constexpr (std::is_same_v<T, input::Swipe>) {
          if (i.up) return close();
          // A downward swipe only opens; unlike a click it never closes an open body.
          if (in<phase::Open>(phase)) return {};
          return open();
        } else if constexpr (std::is_same_v<T, input::Close>) {
          return close();
        } else if constexpr (std::is_same_v<T, input::OutsideClick>) {
          if (!in<phase::Open>(phase)) return {};
          return close();
        } else if constexpr (std::is_same_v<T, input::DragEnter>) {
          if (in<phase::Open>(phase)) return {};
          // The side stays empty until the first move, so that move always differs and causes a
          // render.
          phase = phase::Drag{};
          return {fx(K::Render)};
        } else if constexpr (std::is_same_v<T, input::DragMove>) {
          auto* d = std::get_if<phase::Drag>(&phase);
          if (!d || d->side == i.side) return {};
          d->side = i.side;
          return {fx(K::Render)};
        } else if constexpr (std::is_same_v<T, input::DragLeave>) {
          if (!in<phase::Drag>(phase)) return {};
          // `hovering` is kept up to date during a drag too, so it tells whether the pointer is
          // still over the notch.
          if (hovering)
            phase = phase::Peek{};
          else
            phase = phase::Rest{};
          return {fx(K::Render)};
        } else if constexpr (std::is_same_v<T, input::Drop>) {
          if (!in<phase::Drag>(phase)) return {};
          if (i.side == DropSide::Ask) {
            phase = phase::Open{};
            // The files are handed over before the body opens, as effects are carried out in
            // order.
            return {drop(DropSide::Ask), fx(K::See), fx(K::Render), fx(K::OpenBody)};
          }
          phase = phase::Rest{};
          return {drop(DropSide::File), fx(K::Render)};
        } else if constexpr (std::is_same_v<T, input::Sneak>) {
          return say(i.text, sneak);
        } else if constexpr (std::is_same_v<T, input::Say>) {
          return say(i.text, true);
        } else if constexpr (std::is_same_v<T, input::SneakTimer>) {
          if (!in<phase::Said>(phase) || i.ticket != ticket) return {};
          phase = phase::Rest{};
          return {fx(K::Render)};
        } else {
          // Only `Suppress` gets here, and it was answered above; the visit still needs a result
          // for it.
          return {};
        }
      },
      input);
}

}  // namespace app_lib::notch
