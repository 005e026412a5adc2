#pragma once
// Watching folders and files for changes, through GIO's file monitors.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../resources.hpp"

namespace shell::plugins::fs {

/// One change: "create", "modify", "remove" or "rename" (paths: from, to).
struct Change {
  std::string kind;
  std::vector<std::string> paths;
  bool operator==(const Change&) const = default;
};

/// Runs every watch on one thread with a GLib main context of its own, so watching needs no
/// display and never waits on the window system's loop.
class Watcher {
 public:
  Watcher();
  ~Watcher();
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  /// Starts watching the roots (and, when recursive, every folder below them that `allowed`
  /// admits). Changes to paths that `allowed` refuses are dropped; the rest reach `deliver` in
  /// batches, at most one per `delay`, or one change at a time when the delay is zero. Closing
  /// the handle stops the watch; nothing is delivered once close() has returned.
  std::shared_ptr<Resource> watch(std::vector<std::filesystem::path> roots, bool recursive,
                                  std::chrono::milliseconds delay,
                                  std::function<bool(const std::filesystem::path&)> allowed,
                                  std::function<void(std::vector<Change>)> deliver);

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace shell::plugins::fs
