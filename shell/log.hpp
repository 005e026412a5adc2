#pragma once
#include <spdlog/spdlog.h>

#include <memory>
#include <string>

namespace shell::log {

/// The logger for a module target such as "app_lib::window"; created on first use.
std::shared_ptr<spdlog::logger> target(const std::string& name);

/// Adds a sink that every logger, present and future, writes to (tests use this to read log lines).
void add_sink(spdlog::sink_ptr sink);
void remove_sink(const spdlog::sink_ptr& sink);

}  // namespace shell::log
