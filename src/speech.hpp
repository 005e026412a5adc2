#pragma once
// Dictation sessions. Only what start-up and exit rely on is here so far: the live-recording
// flag, the main thread's session slot and ending the session a web view owns.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "shell/app.hpp"

namespace app_lib::speech {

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

}  // namespace app_lib::speech
