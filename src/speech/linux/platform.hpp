#pragma once
// The desktop's dictation facilities: pocketsphinx with Debian's US English model for
// recognition, GStreamer for audio input, and authorisations that are always granted (the desktop
// has no per-application microphone permission).
#include <memory>
#include <string>

#include "speech/platform.hpp"

namespace app_lib::speech::linux {

/// The recogniser of a locale: US English only, when the model is installed; otherwise null.
std::shared_ptr<Recognizer> pocketsphinx_recognizer(const std::string& locale);

/// An audio input described by `source`: "device" (the default input through PulseAudio or
/// PipeWire), "file:PATH" (a sound file played in real time, then silence; a ".raw" file is
/// 16-bit 16 kHz mono) or "test:WAVE@RATE/CHANNELS[:BUFFERS]" (a generated wave such as sine or
/// silence, ending after that many buffers of 1024 frames when given). Null for a bad description.
std::unique_ptr<AudioInput> gstreamer_input(const std::string& source);

/// Authorisations that are always granted.
std::shared_ptr<Permissions> granted();

/// Milliseconds since the Unix epoch; 0 before it.
std::uint64_t now_ms();

/// The default input device, pocketsphinx, granted authorisations and the system clock.
Platform desktop_platform();

}  // namespace app_lib::speech::linux
