#pragma once
// What a dictation session needs of the system, each behind a small interface so that tests can
// stand in for it: authorisations, the on-device recogniser, audio input, the recording that
// keeps the same audio, the channel to the page and the clock.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/result.hpp"
#include "speech/events.hpp"
#include "speech/results.hpp"

namespace app_lib::speech {

/// Microphone and speech-recognition authorisation.
class Permissions {
 public:
  virtual ~Permissions() = default;
  virtual Grant speech() = 0;
  /// Asks the student; nothing when no answer came within the wait.
  virtual std::optional<Grant> ask_speech(std::chrono::seconds wait) = 0;
  /// False when the system has no audio capture at all.
  virtual bool has_audio_media() = 0;
  virtual Grant microphone() = 0;
  /// Asks the student; true when granted, nothing when no answer came within the wait.
  virtual std::optional<bool> ask_microphone(std::chrono::seconds wait) = 0;
};

/// Interleaved 32-bit float frames, valid only for the call they are handed to.
struct AudioBuffer {
  const float* samples = nullptr;
  std::size_t frames = 0;
  std::uint32_t channels = 0;
  double rate = 0;
};

struct AudioFormat {
  double rate = 0;
  std::uint32_t channels = 0;
};

/// A source of audio frames, such as the microphone. The tap runs on the input's own thread.
class AudioInput {
 public:
  using Tap = std::function<void(const AudioBuffer&)>;
  virtual ~AudioInput() = default;
  /// The format the tap will receive; a rate of 0 or no channel when the input is unusable.
  virtual AudioFormat format() = 0;
  /// Buffers of `frames` frames each (the last one before an end may be shorter).
  virtual void install_tap(std::size_t frames, Tap tap) = 0;
  /// After it returns the tap is not running and is never called again.
  virtual void remove_tap() = 0;
  virtual shell::Status start() = 0;
  virtual void stop() = 0;
  /// False once the input stopped by itself: the device went away or the source ended.
  virtual bool is_running() const = 0;
};

/// One recognition task: the audio of one stretch of speech and its transcription.
class RecognitionTask {
 public:
  virtual ~RecognitionTask() = default;
  /// Called on the audio thread.
  virtual void append(const AudioBuffer& buffer) = 0;
  /// No more audio: the task finishes with a final report.
  virtual void end_audio() = 0;
  /// The task ends without reporting anything more.
  virtual void cancel() = 0;
};

/// An on-device recogniser for one locale.
class Recognizer {
 public:
  using Report = std::function<void(const Outcome&)>;
  virtual ~Recognizer() = default;
  virtual bool available() = 0;
  /// Partial reports, then one final report or an error; all on the recogniser's own thread.
  virtual std::shared_ptr<RecognitionTask> start_task(Report report) = 0;
};

/// The recording of a dictation's audio into chunk files.
class Recording {
 public:
  virtual ~Recording() = default;
  /// Called on the audio thread with every buffer after the recogniser has had it.
  virtual void append(const AudioBuffer& buffer) = 0;
  /// Moves on to the next chunk when the current one is old enough.
  virtual void rotate(std::uint64_t now) = 0;
  /// Whether the current chunk stopped taking audio since the last call.
  virtual bool take_audio_stopped() = 0;
  /// Closes the last chunk and lists it; a list that could not be saved counts as audio stopped.
  virtual void finish() = 0;
};

/// Where a session's messages go; false when they can no longer be delivered.
class Events {
 public:
  virtual ~Events() = default;
  virtual bool send(const SpeechEvent& event) = 0;
};

/// The system facilities the sessions use, one set per process.
struct Platform {
  std::shared_ptr<Permissions> permissions;
  /// The on-device recogniser of a locale, or null when there is none.
  std::function<std::shared_ptr<Recognizer>(const std::string& locale)> recognizer;
  std::function<std::unique_ptr<AudioInput>()> audio;
  /// Starts recording (recordings root, id, start time, input rate); null when it cannot.
  /// Unset: no recorder.
  std::function<std::unique_ptr<Recording>(const std::filesystem::path&, const std::string&,
                                           std::uint64_t, double)>
      recording;
  /// Milliseconds since the Unix epoch.
  std::function<std::uint64_t()> now;
};

}  // namespace app_lib::speech
