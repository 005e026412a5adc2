#pragma once
#include <chrono>
#include <functional>
#include <memory>

namespace shell {

/// The async runtime: a worker pool for tasks and timers, a pool for blocking file and process
/// work, and a pool of its own for network exchanges, so that slow servers never hold the threads
/// that file work needs.
class Runtime {
 public:
  Runtime(unsigned workers, unsigned blocking, unsigned network);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  /// Runs a task on a worker thread.
  void spawn(std::function<void()> task);
  /// Runs file or process work on the blocking pool.
  void spawn_blocking(std::function<void()> work);
  /// Runs work that waits on the network on the network pool.
  void spawn_network(std::function<void()> work);
  /// Runs a task on a worker thread after the delay.
  void after(std::chrono::milliseconds delay, std::function<void()> task);
  /// Waits for queued work to finish and stops the threads.
  void shutdown();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace shell
