#pragma once
#include <functional>
#include <optional>
#include <string>

#include "shell/app.hpp"

namespace app_lib::haptics {

struct Pattern {
  enum Value { Generic = 0, Alignment = 1, Level = 2 };
  Value value;
  /// Exact, case-sensitive names; the error text otherwise.
  static shell::Result<Pattern> parse(const std::string& text);
};

/// Performs a pattern; this desktop has no haptic hardware, so the default performer only logs.
using Performer = std::function<void(Pattern)>;
void set_performer(Performer performer);

/// Parses the text and has the pattern performed on the main thread.
shell::Status haptic(shell::App& app, const std::string& pattern);

/// The `haptic` command.
void command(shell::Invoke& call);

/// A text quoted as a debug string: backslash escapes, \0 \t \r \n, \u{…} for the rest.
std::string debug_quoted(const std::string& text);

}  // namespace app_lib::haptics
