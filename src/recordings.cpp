#include "recordings.hpp"

#include <thread>

#include "speech.hpp"

namespace app_lib::recordings {

std::atomic<bool> QUIT_BEGUN{false};
std::atomic<bool> QUIT_FILED{false};

bool valid_id(std::string_view id) {
  if (id.size() != 19 || id.substr(0, 4) != "rec-" || id[12] != '-') return false;
  for (std::size_t i = 4; i < id.size(); ++i)
    if (i != 12 && (id[i] < '0' || id[i] > '9')) return false;
  return true;
}

void settle_for_exit(shell::App& app, SettleTiming timing) {
  if (!speech::RECORDING_LIVE.load(std::memory_order_acquire)) return;
  QUIT_FILED.store(false, std::memory_order_release);
  app.emit_to("main", "recording://quit", nullptr);  // a failure to send still waits
  auto sent = std::chrono::steady_clock::now();
  for (;;) {
    if (std::chrono::steady_clock::now() - sent >= timing.limit) return;
    if (QUIT_FILED.load(std::memory_order_acquire)) return;
    std::this_thread::sleep_for(timing.poll);
  }
}

void recording_quit_done(shell::Invoke& call) {
  QUIT_FILED.store(true, std::memory_order_release);
  call.responder->null();
}

}  // namespace app_lib::recordings
