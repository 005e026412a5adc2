#pragma once
#include "recordings.hpp"
#include "shell/app.hpp"

namespace app_lib::exit {

/// The run-event hook: holds an exit back while a recording dictation is live, until the main
/// window has filed it.
void on_run_event(shell::App& app, shell::RunEvent& event);

/// Awaits the quit handshake, then asks the shell to exit with the code.
void exit_task(shell::App& app, int code, recordings::SettleTiming timing = {});

/// The `update_restart` command: settles recordings, then restarts.
void update_restart(shell::Invoke& call);

/// Lets tests shorten the handshake's wait.
void set_settle_timing(recordings::SettleTiming timing);

}  // namespace app_lib::exit
