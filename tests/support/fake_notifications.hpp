#pragma once
// A notification server of our own on the session bus: it owns org.freedesktop.Notifications,
// records every Notify call and answers as the test sets it up.
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumora::testing {

class FakeNotificationServer {
 public:
  struct Note {
    std::string app, summary, body;
  };
  struct Options {
    std::vector<std::string> capabilities{"body"};
    /// Notify answers this D-Bus error instead of an id, when set.
    std::string refuse_with;
  };

  /// Starts serving on a thread of its own; `ready()` is false when the name could not be had.
  explicit FakeNotificationServer(Options options);
  ~FakeNotificationServer();
  FakeNotificationServer(const FakeNotificationServer&) = delete;
  FakeNotificationServer& operator=(const FakeNotificationServer&) = delete;

  bool ready() const;
  std::vector<Note> notes() const;
  /// Answers from now on as the options say, and forgets the notes so far.
  void reset(Options options);

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace lumora::testing
