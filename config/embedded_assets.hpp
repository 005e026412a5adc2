#pragma once
#include "shell/assets.hpp"

namespace app_lib::config {

/// The web layer's build output, compressed into the executable at build time.
const shell::AssetTable& embedded_assets();

}  // namespace app_lib::config
