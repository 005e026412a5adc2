#include "speech.hpp"

namespace app_lib::speech {

std::atomic<bool> RECORDING_LIVE{false};

std::shared_ptr<Session>& session_slot() {
  static std::shared_ptr<Session> slot;
  return slot;
}

void end_for_webview(shell::App& app, const std::string& label, bool end) {
  // A failure to post means the loop is gone, and the session with it.
  app.post_main([label, end] {
    if (!end) return;
    auto& slot = session_slot();
    if (!slot || slot->owner() != label) return;
    auto session = std::move(slot);
    slot.reset();
    session->stop(end);
  });
}

}  // namespace app_lib::speech
