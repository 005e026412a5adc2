#pragma once
#include <functional>

#include "shell/app.hpp"

namespace app_lib {

/// Assembles the application and runs the event loop; returns only when the process exits.
[[noreturn]] void run(int argc, char** argv);

/// The builder with every plugin and hook of the application, in their order.
shell::Builder make_builder();

/// Builds the context on a thread of its own with an 8 MiB stack, as start-up does.
shell::Context build_context_on_big_stack();

/// Extra command handling, for test hosts only; consulted after the application's own table.
using ExtraCommands = std::function<bool(shell::Invoke&)>;
[[noreturn]] void run_with(int argc, char** argv, ExtraCommands extra);

}  // namespace app_lib
