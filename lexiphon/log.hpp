#pragma once
#include <spdlog/spdlog.h>

#include <memory>

namespace lexiphon {

/// The logger the pipeline writes its debug and error lines to; spdlog's default logger until
/// the program sets its own.
std::shared_ptr<spdlog::logger> logger();
void set_logger(std::shared_ptr<spdlog::logger> logger);

}  // namespace lexiphon
