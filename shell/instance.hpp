#pragma once
// One running copy of the application per data folder. The running copy holds a lock on a file
// in the folder and answers on a socket beside it; a later launch on the same folder asks it to
// show itself and then ends, so two copies never write the same files.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace shell {

class Instance {
 public:
  enum class Outcome {
    /// This process holds the folder and should run.
    Running,
    /// The copy that holds the folder was asked to show itself; this process should end.
    HandedOver,
    /// Neither: the folder could not be locked, or its holder never answered.
    Failed,
  };
  struct Claim {
    Outcome outcome = Outcome::Failed;
    std::unique_ptr<Instance> instance;  // set when running
    std::string error;                   // set when failed
  };

  /// Takes the folder's lock, or asks its holder to show itself. A holder that is still starting
  /// (or ending) has up to `patience` to answer or let go.
  static Claim claim(const std::filesystem::path& folder, std::chrono::milliseconds patience);

  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  /// Starts answering later launches; `on_show` runs on the listening thread for each request.
  bool listen(std::function<void()> on_show);
  /// Stops answering. The lock is kept until the process ends, so the folder stays held while
  /// the last work finishes.
  void stop_listening();

 private:
  Instance(int folder, int lock) : folder_(folder), lock_(lock) {}
  void serve();

  int folder_;  // an O_PATH descriptor: the socket's address goes through it, whatever its length
  int lock_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::function<void()> on_show_;
  std::thread thread_;
};

}  // namespace shell
