/*
 * Delays an exit while a recording is live and lets it through once the recording has been
 * settled. The first request is cancelled and a background task takes over, which settles the
 * recordings and then exits with the same code. Restarts are not held back by the hook, so
 * update_restart does the settling itself before it asks for one.
 */
#include "exit.hpp"

#include "companion.hpp"
#include "shell/log.hpp"
#include "speech.hpp"

namespace app_lib::exit {
namespace {

recordings::SettleTiming& timing() {
  static recordings::SettleTiming t;
  return t;
}

}  // namespace

void set_settle_timing(recordings::SettleTiming t) { timing() = t; }

void on_run_event(shell::App& app, shell::RunEvent& event) {
  if (event.kind != shell::RunEvent::Kind::ExitRequested || !event.exit_request) return;
  shell::ExitRequest& request = *event.exit_request;
  bool live = speech::RECORDING_LIVE.load(std::memory_order_acquire);
  bool begun = recordings::QUIT_BEGUN.load(std::memory_order_acquire);
  bool restart = request.code == shell::kRestartCode;
  if (!live || begun || restart) {
    companion::QUITTING.store(true, std::memory_order_release);
    if (auto& slot = speech::session_slot()) slot->begin_stop();
    return;
  }
  // Set before the task starts, so that a later exit request, including one raised by the task's
  // own exit call, takes the branch above instead of being held again.
  recordings::QUIT_BEGUN.store(true, std::memory_order_release);
  request.prevent();
  int code = request.code.value_or(0);
  shell::App* a = &app;
  auto t = timing();
  app.runtime().spawn([a, code, t] { exit_task(*a, code, t); });
}

void exit_task(shell::App& app, int code, recordings::SettleTiming timing) {
  recordings::settle_for_exit(app, timing);
  app.exit(code);
}

void update_restart(shell::Invoke& call) {
  shell::App& app = *call.app;
  recordings::settle_for_exit(app, timing());
  shell::log::target("app_lib")->info("relaunching to finish an update");
  app.restart();
  call.responder->null();
}

}  // namespace app_lib::exit
