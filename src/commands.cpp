#include "commands.hpp"

#include <cmath>

#include "args.hpp"
#include "canvas/download.hpp"
#include "canvas/request.hpp"
#include "exit.hpp"
#include "haptics.hpp"
#include "recordings.hpp"
#include "secrets.hpp"
#include "settings.hpp"
#include "shell/app.hpp"
#include "voice/pack.hpp"

namespace app_lib::commands {
namespace {

// Moves the orb by a delta in logical pixels, so the web layer never handles screen positions.
void vessa_orb_drag(shell::Invoke& call) {
  auto dx = args::get<double>(call, "dx");
  if (!dx) return call.responder->error(dx.error());
  auto dy = args::get<double>(call, "dy");
  if (!dy) return call.responder->error(dy.error());
  auto orb = call.app->window("vessa-orb");
  if (!orb) return call.responder->null();
  auto at = orb->outer_position();
  if (!at) return call.responder->null();
  auto scale = orb->scale_factor();
  double s = scale && scale.value() > 0 ? scale.value() : 1.0;
  orb->set_position(at->x / s + dx.value(), at->y / s + dy.value());
  call.responder->null();
}

void voice_download_cancel(shell::Invoke& call) {
  voice::pack::DOWNLOAD_CANCEL.store(true, std::memory_order_seq_cst);
  call.responder->null();
}

constexpr Row kTable[] = {
    {"haptic", Kind::AtOnce, &haptics::command},
    {"secret_exists", Kind::AtOnce, &secrets::secret_exists},
    {"secret_set", Kind::AtOnce, &secrets::secret_set},
    {"secret_delete", Kind::AtOnce, &secrets::secret_delete},
    {"settings_defaults", Kind::AtOnce, &settings::settings_defaults},
    {"claude_key_check", Kind::Task, &settings::claude_key_check},
    {"canvas_request", Kind::Task, &canvas::canvas_request},
    {"canvas_download", Kind::Task, &canvas::canvas_download},
    {"update_restart", Kind::Task, &exit::update_restart},
    {"voice_download_cancel", Kind::AtOnce, &voice_download_cancel},
    {"recording_quit_done", Kind::AtOnce, &recordings::recording_quit_done},
    {"vessa_orb_drag", Kind::AtOnce, &vessa_orb_drag},
};

}  // namespace

const Row* find(std::string_view name) {
  for (const auto& row : kTable)
    if (row.name == name) return &row;
  return nullptr;
}

bool dispatch(shell::Invoke& call) {
  const Row* row = find(call.command);
  if (!row) return false;
  if (row->kind == Kind::AtOnce) {
    row->body(call);
    return true;
  }
  auto owned = std::make_shared<shell::Invoke>(std::move(call));
  owned->app->runtime().spawn([row, owned] { row->body(*owned); });
  return true;
}

}  // namespace app_lib::commands
