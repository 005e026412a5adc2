#pragma once
#include <vector>

#include "shell/context.hpp"

namespace app_lib::config {

/// The per-window permission sets of config/capabilities/: the companion windows and the main
/// window, with the opener's university sites filled in from config/universities.json.
std::vector<shell::Capability> capabilities();

}  // namespace app_lib::config
