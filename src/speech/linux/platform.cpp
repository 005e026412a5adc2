/*
 * Assembles the desktop's Platform from the pocketsphinx recogniser, the GStreamer device input,
 * the system clock and permissions that answer at once without asking. Sessions reach these
 * through the stored functions, so making the Platform opens no device and starts no recording.
 */
#include "speech/linux/platform.hpp"

#include <chrono>

#include "recordings/audio.hpp"
#include "shell/log.hpp"

namespace app_lib::speech::linux {
namespace {

class Granted final : public Permissions {
 public:
  Grant speech() override { return Grant::Authorized; }
  std::optional<Grant> ask_speech(std::chrono::seconds) override { return Grant::Authorized; }
  bool has_audio_media() override { return true; }
  Grant microphone() override { return Grant::Authorized; }
  std::optional<bool> ask_microphone(std::chrono::seconds) override { return true; }
};

}  // namespace

std::shared_ptr<Permissions> granted() { return std::make_shared<Granted>(); }

std::uint64_t now_ms() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  // A clock set before 1970 gives a negative count, which would wrap to a huge unsigned value.
  return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

Platform desktop_platform() {
  Platform p;
  p.permissions = granted();
  p.recognizer = &pocketsphinx_recognizer;
  p.audio = [] { return gstreamer_input("device"); };
  p.now = &now_ms;
  p.recording = [](const std::filesystem::path& root, const std::string& id, std::uint64_t at,
                   double rate) -> std::unique_ptr<Recording> {
    // A failed start is logged here, since the null returned to the caller carries no reason.
    auto started = recordings::audio::Recording::start(root, id, at, rate);
    if (started) return std::move(started.value());
    shell::log::target("app_lib::speech")
        ->warn("the recording could not start: {}", started.error());
    return nullptr;
  };
  return p;
}

}  // namespace app_lib::speech::linux
