/*
 * Gives each logger created here the same distributing sink, so a sink added or removed later
 * affects loggers that already exist.
 */
#include "log.hpp"

#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <mutex>

namespace shell::log {
namespace {

std::shared_ptr<spdlog::sinks::dist_sink_mt> shared_sinks() {
  static auto sinks = [] {
    auto d = std::make_shared<spdlog::sinks::dist_sink_mt>();
    d->add_sink(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    return d;
  }();
  return sinks;
}

std::mutex& registry_lock() {
  static std::mutex m;
  return m;
}

}  // namespace

std::shared_ptr<spdlog::logger> target(const std::string& name) {
  // Lookup and registration happen under one lock, because spdlog throws when a name is registered
  // twice and two threads could both find it absent.
  std::lock_guard lock(registry_lock());
  if (auto found = spdlog::get(name)) return found;
  auto logger = std::make_shared<spdlog::logger>(name, shared_sinks());
  logger->set_pattern("%Y-%m-%dT%H:%M:%S.%e %l %n: %v");
  logger->set_level(spdlog::level::info);
  spdlog::register_logger(logger);
  return logger;
}

void add_sink(spdlog::sink_ptr sink) { shared_sinks()->add_sink(std::move(sink)); }
void remove_sink(const spdlog::sink_ptr& sink) { shared_sinks()->remove_sink(sink); }

}  // namespace shell::log
