#pragma once
// Stand-ins the back-end tests share: an in-memory keychain, a log reader, a temporary folder
// and a call whose answer the test can read.
#include <spdlog/sinks/base_sink.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "secrets.hpp"
#include "shell/invoke.hpp"

namespace testing_support {

/// A keychain in memory; a test may make any operation fail with a text of its own.
class MemoryStore final : public app_lib::secrets::Store {
 public:
  struct State {
    std::mutex lock;
    std::map<std::string, std::string> items;
    std::optional<std::string> fail_read, fail_write, fail_remove;
    int reads = 0, writes = 0, removes = 0;
  };

  explicit MemoryStore(std::shared_ptr<State> state) : state_(std::move(state)) {}

  shell::Result<std::optional<std::string>> read(const std::string& account) override {
    std::lock_guard guard(state_->lock);
    ++state_->reads;
    if (state_->fail_read)
      return shell::Result<std::optional<std::string>>::failure(*state_->fail_read);
    auto it = state_->items.find(account);
    if (it == state_->items.end()) return std::optional<std::string>();
    return std::optional<std::string>(it->second);
  }
  shell::Status write(const std::string& account, const std::string& value) override {
    std::lock_guard guard(state_->lock);
    ++state_->writes;
    if (state_->fail_write) return shell::Status::failure(*state_->fail_write);
    state_->items[account] = value;
    return {};
  }
  shell::Status remove(const std::string& account) override {
    std::lock_guard guard(state_->lock);
    ++state_->removes;
    if (state_->fail_remove) return shell::Status::failure(*state_->fail_remove);
    state_->items.erase(account);
    return {};
  }

 private:
  std::shared_ptr<State> state_;
};

/// Secrets over a fresh in-memory keychain, with the keychain's state at hand.
struct Keychain {
  std::shared_ptr<MemoryStore::State> state = std::make_shared<MemoryStore::State>();
  app_lib::secrets::Secrets secrets{std::make_unique<MemoryStore>(state)};
};

/// Collects the log lines of every logger while it lives.
class LogLines {
 public:
  LogLines();
  ~LogLines();
  /// "<target> <message>" for each line so far.
  std::vector<std::string> lines() const;
  /// Every line so far in one text, for searching.
  std::string all() const;

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
};

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// A call built by hand, whose one answer the test can wait for.
class Call {
 public:
  Call(std::string command, shell::json args, shell::App* app = nullptr,
       std::string label = "main");
  shell::Invoke& invoke() { return invoke_; }
  /// Waits for the answer; false when none came in time.
  bool wait(std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool answered() const;
  shell::Answer answer() const;
  /// The answer's JSON value, or the error text as a string.
  shell::json value() const;
  bool is_error() const;

 private:
  struct Slot {
    mutable std::mutex lock;
    std::condition_variable cv;
    std::optional<shell::Answer> answer;
  };
  std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
  shell::Invoke invoke_;
};

}  // namespace testing_support
