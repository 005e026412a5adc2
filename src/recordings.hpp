#pragma once
// The recordings' side of the quit handshake.
#include <atomic>
#include <chrono>
#include <string_view>

#include "shell/app.hpp"

namespace app_lib::recordings {

/// The shape of a recording id, "rec-YYYYMMDD-HHMMSS"; the digits are not read as a date.
bool valid_id(std::string_view id);

/// An exit has been held back for the quit handshake; set once, never cleared.
extern std::atomic<bool> QUIT_BEGUN;
/// The main window has answered the quit event.
extern std::atomic<bool> QUIT_FILED;

/// How long the main window gets to file its recording, and how often we look.
struct SettleTiming {
  std::chrono::milliseconds limit{4000};
  std::chrono::milliseconds poll{50};
};

/// Tells the main window to file a live recording and waits for its answer, at most the limit.
void settle_for_exit(shell::App& app, SettleTiming timing = {});

/// The command the main window answers the quit event with.
void recording_quit_done(shell::Invoke& call);

}  // namespace app_lib::recordings
