#pragma once
#include <chrono>
#include <functional>
#include <memory>

namespace shell {

/// The async runtime: a worker pool for tasks and timers, and a separate pool for blocking work.
class Runtime {
 public:
  Runtime(unsigned workers, unsigned blocking);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  /// Runs a task on a worker thread.
  void spawn(std::function<void()> task);
  /// Runs file, process or network work on the blocking pool.
  void spawn_blocking(std::function<void()> work);
  /// Runs a task on a worker thread after the delay.
  void after(std::chrono::milliseconds delay, std::function<void()> task);
  /// Waits for queued work to finish and stops the threads.
  void shutdown();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace shell
