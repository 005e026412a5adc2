#pragma once
// Child processes started without a shell, each in a process group of its own, watched until
// they end or their time is up; past the limit the whole group is killed.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app_lib::child {

/// What to start: an absolute program path and its arguments (argv[0] is added).
struct Spec {
  std::string program;
  std::vector<std::string> args;
  /// Keeps the first bytes the child writes to standard error; otherwise it goes nowhere.
  bool capture_stderr = false;
  /// Kills what is left of the group once the child has ended: helpers that fork workers of
  /// their own must not leave them running. Off for launchers whose started apps must live on.
  bool reap_group = false;
  /// Starts the child as the leader of a new process group, so the group can be killed whole.
  /// Off for a helper's own children, which stay in the helper's group and so are killed with it.
  bool own_group = true;
  /// Variables set for the child on top of the inherited environment.
  std::vector<std::pair<std::string, std::string>> env;
};

struct Outcome {
  enum class Kind { Exited, TimedOut, StartFailed, WaitFailed };
  Kind kind = Kind::Exited;
  /// The exit status for Exited (128 + the signal number when a signal ended it).
  int status = 0;
  /// The system's error text for StartFailed and WaitFailed.
  std::string error;
  /// The start of standard error, when captured.
  std::string stderr_text;
  std::chrono::steady_clock::duration took{};

  bool ok() const { return kind == Kind::Exited && status == 0; }
};

/// Starts the child, asks every `poll` whether it has ended and kills its group once `limit`
/// has passed. Standard input and output are connected to nothing.
Outcome run(const Spec& spec, std::chrono::milliseconds limit,
            std::chrono::milliseconds poll = std::chrono::milliseconds(25));

/// The first of the candidates that is an executable regular file, or nothing. Programs are
/// never looked up on the search path.
std::optional<std::filesystem::path> first_executable(
    const std::vector<std::filesystem::path>& candidates);

}  // namespace app_lib::child
