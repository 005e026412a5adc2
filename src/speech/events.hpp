#pragma once
// What dictation says to the web layer: the channel messages, the failure codes, the availability
// values and the answer of a start, each in its JSON form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/invoke.hpp"

namespace app_lib::speech {

using shell::json;

enum class SpeechError {
  PermissionDenied,
  OnDeviceUnavailable,
  AudioEngine,
  Interrupted,
  RecordingUnavailable,
  RecordingInProgress,
  MicrophoneBusy,
  Unknown,
};

/// The snake_case code the web layer reads.
std::string_view code(SpeechError error);

/// A piece of transcript; its id is "session-task-index".
struct Segment {
  std::string id;
  std::string text;
  bool final = false;
  std::uint64_t started_at = 0;
  std::optional<std::uint64_t> ended_at;

  bool operator==(const Segment&) const = default;
};

/// One message on a dictation's channel.
struct SpeechEvent {
  enum class Kind { Segment, Error, AudioStopped, Ended };
  Kind kind = Kind::Ended;
  speech::Segment segment;  // for Kind::Segment
  SpeechError error{};      // for Kind::Error

  static SpeechEvent of(speech::Segment s) { return {Kind::Segment, std::move(s), {}}; }
  static SpeechEvent failed(SpeechError e) { return {Kind::Error, {}, e}; }
  static SpeechEvent audio_stopped() { return {Kind::AudioStopped, {}, {}}; }
  static SpeechEvent ended() { return {Kind::Ended, {}, {}}; }

  /// Tagged by `kind`; a segment's `endedAt` only when it has one.
  json to_json() const;
};

/// The state of an authorisation, as the system reports it.
enum class Grant { NotDetermined, Denied, Restricted, Authorized };

enum class Availability {
  Available,
  NotSupported,
  OnDeviceUnavailable,
  PermissionDenied,
  PermissionUndetermined,
  Restricted,
};

std::string_view code(Availability availability);

/// Whether dictation can work; `microphone` is absent when the system has no audio media type.
Availability decide_availability(bool has_recognizer, Grant speech,
                                 std::optional<Grant> microphone);

/// The answer of a start.
struct Started {
  std::uint64_t session = 0;
  std::string locale;
  std::optional<std::uint64_t> audio_started_at;

  json to_json() const;
};

}  // namespace app_lib::speech
