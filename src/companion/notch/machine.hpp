#pragma once
// The notch's behaviour as one pure state machine: the panel feeds it pointer, drag, timer and
// placement inputs and carries out the effects it returns, in order. It owns no window and no
// timer; a timer is made harmless by the ticket it carries.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "companion/notch/shared.hpp"

namespace app_lib::notch {

namespace phase {
struct Hidden {};
struct Rest {};
struct Said {
  std::string text;
};
struct Peek {};
struct Drag {
  std::optional<DropSide> side;
};
struct Open {};
inline bool operator==(Hidden, Hidden) { return true; }
inline bool operator==(Rest, Rest) { return true; }
inline bool operator==(const Said& a, const Said& b) { return a.text == b.text; }
inline bool operator==(Peek, Peek) { return true; }
inline bool operator==(const Drag& a, const Drag& b) { return a.side == b.side; }
inline bool operator==(Open, Open) { return true; }
}  // namespace phase

using Phase =
    std::variant<phase::Hidden, phase::Rest, phase::Said, phase::Peek, phase::Drag, phase::Open>;

namespace input {
struct Enter {};
struct Leave {};
struct HoverTimer {
  std::uint64_t ticket;
};
struct LeaveTimer {
  std::uint64_t ticket;
};
struct Click {};
struct Swipe {
  bool up;
};
struct Toggle {};
struct Close {};
struct OutsideClick {};
struct DragEnter {};
struct DragMove {
  DropSide side;
};
struct DragLeave {};
struct Drop {
  DropSide side;
};
struct Sneak {
  std::string text;
};
struct Say {
  std::string text;
};
struct SneakTimer {
  std::uint64_t ticket;
};
struct Suppress {
  bool hide;
};
}  // namespace input

using Input =
    std::variant<input::Enter, input::Leave, input::HoverTimer, input::LeaveTimer, input::Click,
                 input::Swipe, input::Toggle, input::Close, input::OutsideClick, input::DragEnter,
                 input::DragMove, input::DragLeave, input::Drop, input::Sneak, input::Say,
                 input::SneakTimer, input::Suppress>;

struct Effect {
  enum class Kind { ArmHover, ArmLeave, ArmSneak, OpenBody, CloseBody, See, DropFiles, Render };
  Kind kind;
  /// The ticket of the timer to start.
  std::uint64_t ticket = 0;
  /// Where the dropped files go.
  DropSide side = DropSide::File;
  bool operator==(const Effect&) const = default;
};

/// The timers' lengths, in milliseconds.
inline constexpr int kHoverMs = 300, kLeaveMs = 150, kSneakMs = 4000;

struct Machine {
  Phase phase = phase::Hidden{};
  std::uint64_t ticket = 0;
  bool hovering = false;

  /// One input; the effects to carry out in order. Never fails, never blocks.
  std::vector<Effect> step(const Input& in, bool peek_on_hover, bool sneak);
};

}  // namespace app_lib::notch
