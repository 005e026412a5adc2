/*
 * Maps the command names sent by web views to their handlers and decides which window may call
 * which. A call enters at dispatch, which finds its row by name, works out whether the popover's
 * voice exception applies, and then passes the main-only gate and the orb and popover gate. A call
 * that gets through runs on the spot or as a task on the app's runtime, as its row says. A refusal
 * is answered here and still counts as handled; false is returned only for a name without a row.
 */
#include "commands.hpp"

#include <variant>

#include "args.hpp"
#include "canvas/download.hpp"
#include "canvas/request.hpp"
#include "claude/stream.hpp"
#include "companion.hpp"
#include "companion/notch/drops.hpp"
#include "companion/notch/link.hpp"
#include "companion/notify.hpp"
#include "exit.hpp"
#include "haptics.hpp"
#include "help.hpp"
#include "ics/ics.hpp"
#include "install.hpp"
#include "office/office.hpp"
#include "providers/check.hpp"
#include "providers/choice.hpp"
#include "quicklook/preview.hpp"
#include "recordings.hpp"
#include "refs/refs.hpp"
#include "reveal.hpp"
#include "screen.hpp"
#include "secrets.hpp"
#include "settings.hpp"
#include "shell/app.hpp"
#include "speech.hpp"
#include "voice/commands.hpp"
#include "voice/pack.hpp"

namespace app_lib::commands {
namespace {

// Searched from the top, so a name must appear once: a second row with the same name would never
// be reached. A new row is refused to the orb and the popover until it is listed for them below,
// but is open to windows with other labels unless it is also in kMainOnlyCommands.
constexpr Row kTable[] = {
    {"haptic", Kind::AtOnce, &haptics::command},
    {"help_details", Kind::AtOnce, &help::help_details},
    {"help_send", Kind::Task, &help::help_send},
    {"install_location", Kind::AtOnce, &install::install_location_command},
    {"move_to_applications", Kind::AtOnce, &install::move_to_applications_command},
    {"secret_exists", Kind::AtOnce, &secrets::secret_exists},
    {"secret_set", Kind::AtOnce, &secrets::secret_set},
    {"secret_delete", Kind::AtOnce, &secrets::secret_delete},
    {"settings_defaults", Kind::AtOnce, &settings::settings_defaults},
    {"claude_key_check", Kind::Task, &settings::claude_key_check},
    {"canvas_request", Kind::Task, &canvas::canvas_request},
    {"canvas_token_check", Kind::Task, &canvas::canvas_token_check},
    {"canvas_download", Kind::Task, &canvas::canvas_download},
    {"ics_fetch", Kind::Task, &ics::ics_fetch},
    {"refs_fetch", Kind::Task, &refs::refs_fetch},
    {"refs_copy", Kind::Task, &refs::refs_copy},
    {"quicklook_preview", Kind::Task, &quicklook::quicklook_preview},
    {"office_to_pdf", Kind::Task, &office::office_to_pdf},
    {"vault_reveal", Kind::Task, &reveal::vault_reveal},
    {"update_restart", Kind::Task, &exit::update_restart},
    {"ai_providers_status", Kind::AtOnce, &providers::ai_providers_status},
    {"ai_key_set", Kind::AtOnce, &providers::ai_key_set},
    {"ai_key_clear", Kind::AtOnce, &providers::ai_key_clear},
    {"ai_provider_select", Kind::AtOnce, &providers::ai_provider_select},
    {"ai_model_select", Kind::AtOnce, &providers::ai_model_select},
    {"ai_key_check", Kind::Task, &providers::ai_key_check},
    {"claude_stream", Kind::Task, &claude::claude_stream},
    {"claude_stream_stop", Kind::AtOnce, &claude::claude_stream_stop},
    {"voice_status", Kind::AtOnce, &voice::voice_status},
    {"voice_sentences", Kind::AtOnce, &voice::voice_sentences},
    {"voice_speak", Kind::Task, &voice::voice_speak},
    {"voice_unload", Kind::AtOnce, &voice::voice_unload},
    {"voice_remove", Kind::Task, &voice::voice_remove},
    {"voice_download", Kind::Task, &voice::pack::voice_download},
    {"voice_download_cancel", Kind::AtOnce, &voice::pack::voice_download_cancel},
    {"speech_availability", Kind::Task, &speech::speech_availability},
    {"speech_start", Kind::Task, &speech::speech_start},
    {"speech_stop", Kind::Task, &speech::speech_stop},
    {"recording_chunks", Kind::Task, &recordings::recording_chunks},
    {"recording_chunk", Kind::Task, &recordings::recording_chunk},
    {"recording_delete", Kind::Task, &recordings::recording_delete},
    {"recording_sweep", Kind::Task, &recordings::recording_sweep},
    {"recording_quit_done", Kind::AtOnce, &recordings::recording_quit_done},
    {"vessa_orb_drag", Kind::AtOnce, &companion::vessa_orb_drag},
    {"vessa_orb_drop", Kind::AtOnce, &companion::vessa_orb_drop},
    {"vessa_popover_toggle", Kind::AtOnce, &companion::vessa_popover_toggle},
    {"vessa_popover_close", Kind::AtOnce, &companion::vessa_popover_close},
    {"vessa_show_main", Kind::AtOnce, &companion::vessa_show_main},
    {"vessa_notify", Kind::AtOnce, &companion::vessa_notify},
    {"vessa_notify_seed", Kind::AtOnce, &companion::vessa_notify_seed},
    {"vessa_screen_status", Kind::AtOnce, &screen::vessa_screen_status},
    {"vessa_screen_request", Kind::AtOnce, &screen::vessa_screen_request},
    {"vessa_screen_capture", Kind::Task, &screen::vessa_screen_capture},
    {"vessa_notch_publish", Kind::AtOnce, &notch::vessa_notch_publish},
    {"vessa_notch_drop_take", Kind::AtOnce, &notch::vessa_notch_drop_take},
    {"vessa_notch_drop_forget", Kind::AtOnce, &notch::vessa_notch_drop_forget},
    {"vessa_home_offer", Kind::AtOnce, &notch::vessa_home_offer},
    {"vessa_apply_home", Kind::AtOnce, &notch::vessa_apply_home},
    {"vessa_notch_status", Kind::AtOnce, &notch::vessa_notch_status},
};

// Text broadcast from the assistant is rendered in the orb and the popover, so those windows reach
// only the commands their surfaces use: no secrets, downloads or the move into Applications.
constexpr std::string_view kCompanionCommands[] = {
    "vessa_orb_drag",
    "vessa_orb_drop",
    "vessa_popover_toggle",
    "vessa_popover_close",
    "vessa_show_main",
    "vessa_notch_status",
    "vessa_notch_drop_forget",
    "vessa_screen_status",
    "vessa_screen_request",
    "vessa_screen_capture",
    "refs_fetch",
    // These refuse every window but the main one themselves, with their own sentence.
    "vessa_notify",
    "vessa_notify_seed",
    "vessa_notch_publish",
    "vessa_notch_drop_take",
};

// The microphone and the recordings answer only the main window: the student starts and ends them
// there, and no other surface should record or reach the recorded audio.
constexpr std::string_view kMainOnlyCommands[] = {
    "speech_start",     "speech_stop",     "recording_chunks",    "recording_chunk",
    "recording_delete", "recording_sweep", "recording_quit_done",
};

// The popover hosts the hands-free conversation with Vessa: it may dictate (never record) and
// speak her answers aloud; the microphone's other uses stay with the main window.
constexpr std::string_view kPopoverVoiceCommands[] = {
    "speech_availability", "speech_start",    "speech_stop",
    "voice_status",        "voice_sentences", "voice_speak",
};

// True when the popover makes one of its voice calls, which lifts both gates in dispatch. For
// speech_start the payload decides too: {} or {"record": null} passes, while {"record": false}
// does not, because the key counts as soon as it holds something other than null.
bool popover_voice(const shell::Invoke& call) {
  if (call.label != "vessa-popover") return false;
  bool listed = false;
  for (auto command : kPopoverVoiceCommands)
    if (command == call.command) listed = true;
  if (!listed || call.command != "speech_start") return listed;
  // A payload that is not a JSON object cannot carry a `record` key, so it passes this test and
  // the command itself has to deal with it.
  const auto* args = std::get_if<shell::json>(&call.payload);
  if (args == nullptr || !args->is_object()) return true;
  auto record = args->find("record");
  return record == args->end() || record->is_null();
}

// Compares whole names, case included. speech_availability is not in the list, so the orb's call
// to it is stopped by the companion gate in dispatch and not by this one.
bool main_only(std::string_view name) {
  for (auto command : kMainOnlyCommands)
    if (command == name) return true;
  return false;
}

// Only these two exact labels are held to kCompanionCommands; a window with another label skips
// that list.
bool companion_window(std::string_view label) {
  return label == "vessa-orb" || label == "vessa-popover";
}

bool companion_may_call(std::string_view name) {
  for (auto allowed : kCompanionCommands)
    if (allowed == name) return true;
  return false;
}

}  // namespace

const char* const kCompanionRefused = "This command is not available in Vessa's windows";
const char* const kMainOnlyRefused = "permission_denied";

const Row* find(std::string_view name) {
  // Iterating by reference matters: the returned pointer must point into the static table, not at
  // a loop copy.
  for (const auto& row : kTable)
    if (row.name == name) return &row;
  return nullptr;
}

// The main-only gate comes first, and that settles which answer a window gets: the orb calling
// speech_start is told kMainOnlyRefused, although it would fail the companion gate as well.
bool dispatch(shell::Invoke& call) {
  const Row* row = find(call.command);
  if (!row) return false;
  // Worked out once, while the label, command and payload are still in the call, and used by both
  // gates.
  const bool voice = popover_voice(call);
  if (main_only(row->name) && call.label != "main" && !voice) {
    call.responder->error(kMainOnlyRefused);
    // True although refused: the call has its answer, and false would make the shell answer a
    // second time that the command was not found.
    return true;
  }
  if (companion_window(call.label) && !companion_may_call(row->name) && !voice) {
    call.responder->error(kCompanionRefused);
    return true;
  }
  // These bodies run on the calling thread before dispatch returns, so a slow one holds up the
  // caller.
  if (row->kind == Kind::AtOnce) {
    row->body(call);
    return true;
  }
  // The task can outlive the caller's Invoke, so the call is moved into shared ownership that the
  // closure keeps alive. From here on `call` is moved from, which is why the app is reached
  // through `owned`. The row can stay a plain pointer because the table is static.
  auto owned = std::make_shared<shell::Invoke>(std::move(call));
  owned->app->runtime().spawn([row, owned] { row->body(*owned); });
  return true;
}

}  // namespace app_lib::commands
