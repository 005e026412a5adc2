/*
 * Gives the speech types their outward form and reduces the system's grants to a single
 * availability value. The two code functions map enum values to fixed strings, and
 * SpeechEvent::to_json uses the error one to build its message. The JSON methods leave out
 * optional times that are unset. Nothing here keeps state, so calls may come in any order.
 */
#include "speech/events.hpp"

namespace app_lib::speech {

std::string_view code(SpeechError error) {
  switch (error) {
    case SpeechError::PermissionDenied:
      return "permission_denied";
    case SpeechError::OnDeviceUnavailable:
      return "on_device_unavailable";
    case SpeechError::AudioEngine:
      return "audio_engine";
    case SpeechError::Interrupted:
      return "interrupted";
    case SpeechError::RecordingUnavailable:
      return "recording_unavailable";
    case SpeechError::RecordingInProgress:
      return "recording_in_progress";
    case SpeechError::MicrophoneBusy:
      return "microphone_busy";
    case SpeechError::Unknown:
      return "unknown";
  }
  // Reached only by a value outside the enumerators; the switch has no default label, so a
  // compiler can warn when a new enumerator lacks a case.
  return "unknown";
}

json SpeechEvent::to_json() const {
  json out = json::object();
  switch (kind) {
    case Kind::Segment:
      out["kind"] = "segment";
      out["id"] = segment.id;
      out["text"] = segment.text;
      out["final"] = segment.final;
      out["startedAt"] = segment.started_at;
      // Without an end time the key is absent, not null, so a reader has to test for its presence.
      if (segment.ended_at) out["endedAt"] = *segment.ended_at;
      break;
    case Kind::Error:
      out["kind"] = "error";
      out["error"] = std::string(code(error));
      break;
    case Kind::AudioStopped:
      out["kind"] = "audio_stopped";
      break;
    case Kind::Ended:
      out["kind"] = "ended";
      break;
  }
  return out;
}

std::string_view code(Availability availability) {
  switch (availability) {
    case Availability::Available:
      return "available";
    case Availability::NotSupported:
      return "not_supported";
    case Availability::OnDeviceUnavailable:
      return "on_device_unavailable";
    case Availability::PermissionDenied:
      return "permission_denied";
    case Availability::PermissionUndetermined:
      return "permission_undetermined";
    case Availability::Restricted:
      return "restricted";
  }
  return "not_supported";
}

// The first matching rule wins, so the order is the policy: a denied microphone with no recogniser
// gives PermissionDenied, not OnDeviceUnavailable.
Availability decide_availability(bool has_recognizer, Grant speech,
                                 std::optional<Grant> microphone) {
  // The test for an absent microphone comes first because this line and the later ones dereference
  // it.
  if (!microphone || *microphone == Grant::Restricted || speech == Grant::Restricted)
    return Availability::Restricted;
  if (speech == Grant::Denied || *microphone == Grant::Denied)
    return Availability::PermissionDenied;
  if (!has_recognizer) return Availability::OnDeviceUnavailable;
  if (speech == Grant::NotDetermined || *microphone == Grant::NotDetermined)
    return Availability::PermissionUndetermined;
  return Availability::Available;
}

json Started::to_json() const {
  json out = {{"session", session}, {"locale", locale}};
  if (audio_started_at) out["audioStartedAt"] = *audio_started_at;
  return out;
}

}  // namespace app_lib::speech
