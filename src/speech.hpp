#pragma once
// On-device dictation: the commands that start and stop a session streaming recognised text over
// a channel, the main thread's session slot, and ending the session a web view owns.
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/app.hpp"

namespace app_lib::speech {

struct Platform;

/// Set while a dictation session that also records audio is running.
extern std::atomic<bool> RECORDING_LIVE;

/// A running dictation session, as exit and the web-view hooks see it.
class Session {
 public:
  virtual ~Session() = default;
  virtual const std::string& owner() const = 0;  // the web view's label
  /// Starts ending the session and closes its audio; does not wait.
  virtual void begin_stop() = 0;
  /// Ends the session; `end` also sends its final event.
  virtual void stop(bool end) = 0;
};

/// The main thread's one session slot. Main thread only.
std::shared_ptr<Session>& session_slot();

/// Ends the session that the web view owns, on the main thread; returns at once.
void end_for_webview(shell::App& app, const std::string& label, bool end);

/// The locales whose recognisers are tried, in order: the requested one when it is well formed,
/// then "en-AU", then "en-US".
std::vector<std::string> candidate_locales(const std::optional<std::string>& requested);

/// Runs work on the main thread and waits for its result, or gives the reason it could not run.
/// Never called on the main thread.
template <typename T>
shell::Result<T> on_main(shell::App& app, std::function<T()> work) {
  auto done = std::make_shared<std::promise<T>>();
  auto result = done->get_future();
  if (!app.post_main([done, work = std::move(work)] { done->set_value(work()); }))
    return shell::Result<T>::failure("the main thread no longer takes work");
  done.reset();  // the closure holds the only promise; dropping it unrun breaks the wait
  try {
    return result.get();
  } catch (const std::future_error& e) {
    return shell::Result<T>::failure(e.what());
  }
}

/// The system facilities the sessions use: the desktop's unless replaced.
Platform& platform();
/// Replaces them; for tests and the test host.
void use_platform(Platform replacement);

void speech_availability(shell::Invoke& call);
void speech_start(shell::Invoke& call);
void speech_stop(shell::Invoke& call);

}  // namespace app_lib::speech
