#pragma once
// Collects the log lines of every module target while it lives.
#include <spdlog/sinks/base_sink.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/log.hpp"

namespace lumora::testing {

class LogLines {
 public:
  LogLines() : sink_(std::make_shared<Sink>()) { shell::log::add_sink(sink_); }
  ~LogLines() { shell::log::remove_sink(sink_); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  /// "<target>: <message>" for each line, in order.
  std::vector<std::string> lines() const {
    std::lock_guard lock(sink_->lines_lock);
    return sink_->lines;
  }
  /// True when some line holds the text.
  bool has(const std::string& text) const {
    for (const auto& l : lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  struct Sink : spdlog::sinks::base_sink<std::mutex> {
    std::mutex lines_lock;
    std::vector<std::string> lines;
    void sink_it_(const spdlog::details::log_msg& msg) override {
      std::lock_guard lock(lines_lock);
      lines.push_back(std::string(msg.logger_name.begin(), msg.logger_name.end()) + ": " +
                      std::string(msg.payload.begin(), msg.payload.end()));
    }
    void flush_() override {}
  };
  std::shared_ptr<Sink> sink_;
};

}  // namespace lumora::testing
