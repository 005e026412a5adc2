#pragma once
#include <vector>

#include "shell/context.hpp"

namespace app_lib::config {

/// The per-window permission sets: the companion windows and the main window.
std::vector<shell::Capability> capabilities();

}  // namespace app_lib::config
