#pragma once
#include <string_view>

#include "shell/invoke.hpp"

namespace app_lib::commands {

enum class Kind { AtOnce, Task };

struct Row {
  std::string_view name;
  Kind kind;
  void (*body)(shell::Invoke& call);
};

/// The answer to a command that the orb or the popover may not call.
extern const char* const kCompanionRefused;

/// The answer to a microphone or recording command from a window other than the main one: the
/// code these commands give for access that is not granted.
extern const char* const kMainOnlyRefused;

/// Finds the row of a command by its exact, case-sensitive name.
const Row* find(std::string_view name);

/// The command handler: false when no command has the name (the shell then answers
/// "Command {} not found"). The orb and the popover reach only the commands of their surfaces.
bool dispatch(shell::Invoke& call);

}  // namespace app_lib::commands
