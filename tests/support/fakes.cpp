/*
 * Backs the shared test helpers with state that other threads may write to. Log lines go to a sink
 * that is registered for the reader's lifetime, and an answer goes to a slot shared by the call
 * and its responder. The temporary folder exists on disk as long as its object does.
 */
#include "support/fakes.hpp"

#include <random>

#include "shell/log.hpp"

namespace testing_support {

class LogLines::Sink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::string> copy() {
    // The base sink holds this same mutex around sink_it_, so a copy cannot catch a line half
    // added.
    std::lock_guard guard(mutex_);
    return lines_;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    lines_.push_back(std::string(msg.logger_name.begin(), msg.logger_name.end()) + " " +
                     std::string(msg.payload.begin(), msg.payload.end()));
  }
  void flush_() override {}

 private:
  std::vector<std::string> lines_;
};

LogLines::LogLines() : sink_(std::make_shared<Sink>()) { shell::log::add_sink(sink_); }
LogLines::~LogLines() { shell::log::remove_sink(sink_); }
std::vector<std::string> LogLines::lines() const { return sink_->copy(); }
std::string LogLines::all() const {
  std::string out;
  for (const auto& line : lines()) out += line + "\n";
  return out;
}

TempDir::TempDir() {
  std::random_device rd;
  // Two random numbers keep the folders of tests running side by side apart.
  path_ = std::filesystem::temp_directory_path() /
          ("lumora-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken the owner's rights off the folder, which would block its removal. The
  // error codes keep the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

Call::Call(std::string command, shell::json args, shell::App* app, std::string label) {
  invoke_.command = std::move(command);
  invoke_.label = std::move(label);
  invoke_.payload = std::move(args);
  invoke_.app = app;
  // The responder captures the slot and not this, so an answer may still arrive after the Call is
  // gone.
  auto slot = slot_;
  invoke_.responder = std::make_shared<shell::Responder>([slot](shell::Answer a) {
    {
      std::lock_guard guard(slot->lock);
      slot->answer = std::move(a);
    }
    slot->cv.notify_all();
  });
}

bool Call::wait(std::chrono::milliseconds limit) {
  std::unique_lock guard(slot_->lock);
  // The condition is tested before sleeping, so an answer that is already there returns at once.
  return slot_->cv.wait_for(guard, limit, [this] { return slot_->answer.has_value(); });
}

bool Call::answered() const {
  std::lock_guard guard(slot_->lock);
  return slot_->answer.has_value();
}

shell::Answer Call::answer() const {
  std::lock_guard guard(slot_->lock);
  // Does not wait: a call still pending reads as the failure "no answer", and is_error() is true
  // for it. Use wait() or answered() first to tell the two apart.
  return slot_->answer.value_or(shell::Answer::failure("no answer"));
}

shell::json Call::value() const {
  auto a = answer();
  return a.kind == shell::Answer::Kind::Error ? shell::json(a.error) : a.value;
}

bool Call::is_error() const { return answer().kind == shell::Answer::Kind::Error; }

}  // namespace testing_support
