#pragma once
#include <functional>
#include <string>

#include "result.hpp"

namespace shell {

/// Hands a URL or path to the desktop's default handler without a shell and without waiting;
/// a handler that fails later is reported through `on_failure` on the main thread.
Status open_with_desktop(const std::string& target,
                         std::function<void(const std::string& error)> on_failure = {});

}  // namespace shell
