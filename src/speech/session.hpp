#pragma once
// The dictation session: at most one per process, on the main thread. It owns the audio input
// with its tap, the recogniser and its chain of recognition tasks, the optional recording and the
// channel to the web view that started it; a watchdog ticks it every 250 ms.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "speech.hpp"
#include "speech/platform.hpp"

namespace app_lib::speech {

/// Queues work for the main thread; false when the loop can no longer take it.
using Post = std::function<bool(std::function<void()>)>;

/// Runs work with the session slot on the main thread. While another session operation holds the
/// slot, the work is posted again to run after it, so that nothing asked of a session is lost.
void with_session(std::function<void(std::shared_ptr<Session>&)> work);

struct OpenRequest {
  Post post;
  std::string label;
  std::vector<std::string> candidates;
  std::optional<std::string> record;
  std::unique_ptr<Events> channel;
  bool keep_audio = true;
  /// Where recordings live; nothing when the application data folder is unknown.
  std::optional<std::filesystem::path> recordings_root;
};

struct Opened {
  std::optional<Started> started;
  SpeechError error = SpeechError::Unknown;
};

/// Asks for speech recognition, then the microphone; blocks while a prompt waits.
std::optional<SpeechError> ensure_grants(Permissions& permissions,
                                         std::chrono::seconds wait = std::chrono::seconds(300));

/// Opens a session, replacing a live one where the rules allow. Main thread.
Opened open(Platform& platform, OpenRequest request);

/// The alive flag of the session the watchdog should tick, when that is the session `id`.
std::shared_ptr<std::atomic<bool>> watched(std::uint64_t id);

/// The operations below run through `with_session` on the main thread.
/// Begins to stop the session `id`; ends it at once when no task holds text.
void stop(std::uint64_t id);
/// Ends the session that the web view `label` started, when `flag` is set.
void end_if_owned_by(const std::string& label, bool flag);
/// One watchdog tick of the session `id`.
void tick(std::uint64_t id);
/// A report of task `task` of the session `id`.
void on_outcome(std::uint64_t id, std::uint32_t task, const Outcome& outcome);

/// The interval of the watchdog.
inline constexpr std::chrono::milliseconds kTickPeriod{250};

}  // namespace app_lib::speech
