#pragma once
#include "shell/app.hpp"

namespace app_lib::setup {

/// Runs once when the event loop is ready: builds the main window.
shell::Status setup(shell::App& app);

}  // namespace app_lib::setup
