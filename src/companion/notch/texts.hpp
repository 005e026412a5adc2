#pragma once
// What the notch says: the closed notch's wings, the lines under it for each phase, and the
// wording of durations and due times. Pure: the panel passes the content and the time.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "companion/notch/machine.hpp"
#include "companion/notch/shared.hpp"

namespace app_lib::notch {

namespace activity {
struct Recording {
  std::int64_t started;
  std::string label;
};
struct Block {
  std::int64_t end;
  std::optional<std::string> hue;
  std::string label;
};
struct Class {
  std::int64_t end;
  std::optional<std::string> hue;
  std::string label;
};
struct Next {
  std::int64_t start;
  std::optional<std::string> hue;
  std::string label;
};
struct Due {
  std::int64_t at;
  std::string label;
};
struct Unread {};
}  // namespace activity

/// What the closed notch is about.
using Activity = std::variant<activity::Recording, activity::Block, activity::Class, activity::Next,
                              activity::Due, activity::Unread>;

/// Everything one rendering shows.
struct Text {
  std::string label, detail;  // the wings beside the notch
  std::string line1, line2;   // the lines under it
  std::optional<std::string> hue;
  std::optional<DropSide> side;
  /// 0 none, 1 slot, 2 due, 3 unread, 4 recording.
  int kind = 0;
  bool operator==(const Text&) const = default;
};

std::optional<Activity> activity_of(const NotchContent& content, std::int64_t now, bool unread);

/// The texts for a phase; `seen` is the seen line, passed only while peeking.
Text text_for(const Phase& phase, const NotchContent& content, std::int64_t now, bool unread,
              const std::optional<std::string>& seen);

/// A due moment after now: "in 12 min", "today 3pm", "tomorrow 9:30am", "Sat 5pm", "14 Mar".
std::string when(std::int64_t at, std::int64_t now, std::int32_t offset_min);

/// A class in the peek: its unit before its title unless the title already names it.
std::string peek_label(const Slot& slot);

/// Time left until a moment, in whole minutes counted upwards: "25m", "1h 5m", "2h".
std::string remaining(std::int64_t moment, std::int64_t now);

/// Time since a start, in completed minutes and at least one.
std::string elapsed(std::int64_t started, std::int64_t now);

/// The local clock time: "3pm", "3:05pm", "12am".
std::string clock(std::int64_t moment, std::int32_t offset_min);

}  // namespace app_lib::notch
