/*
 * Posts reminders sent by the main window as system notifications, letting each id through at most
 * once in a run. vessa_notify checks the settings, quiet hours and earlier ids, records the id,
 * and only then shows it; vessa_notify_seed marks a first batch of ids as already handled without
 * showing them. Ids live both in the saved companion state and in a set in memory behind its own
 * lock, and recorded consults both.
 */
#include "companion/notify.hpp"

#include <mutex>
#include <set>
#include <string>

#include "args.hpp"
#include "companion.hpp"
#include "settings.hpp"
#include "shell/app.hpp"
#include "shell/log.hpp"
#include "shell/plugins/notification/notification.hpp"
#include "text.hpp"

namespace app_lib::companion {
namespace {

auto log() { return shell::log::target("app_lib::companion"); }

// Ids posted or taken in during this run. The state file is the record across runs, but a
// state that cannot be saved would otherwise let the same reminder through on every tick.
struct RunIds {
  std::mutex lock;
  std::set<std::string> ids;
};

RunIds& run_ids() {
  static RunIds r;
  return r;
}

bool seen_this_run(const std::string& id) {
  auto& r = run_ids();
  std::lock_guard guard(r.lock);
  return r.ids.count(id) > 0;
}

void remember(const std::string& id) {
  auto& r = run_ids();
  std::lock_guard guard(r.lock);
  r.ids.insert(id);
}

bool recorded(const VessaState& state, const std::string& id) {
  for (const auto& known : state.notified)
    if (known == id) return true;
  return seen_this_run(id);
}

// One or more decimal digits with an optional leading "+", within the unsigned 32-bit range.
std::optional<std::uint32_t> number(std::string_view side) {
  // One plus sign is dropped; a second one, or a minus, fails the digit test below.
  if (!side.empty() && side.front() == '+') side.remove_prefix(1);
  if (side.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : side) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + std::uint64_t(c - '0');
    // Checked after every digit, so the 64-bit value never grows far past 32 bits and cannot
    // overflow, however long the text.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return std::uint32_t(value);
}

// Sends the refusal itself, so a caller that gets false must return without answering again.
bool from_main(shell::Invoke& call) {
  if (call.label == "main") return true;
  call.responder->error(kNotifyRefused);
  return false;
}

}  // namespace

// Gives minutes since midnight: "7:05" is 425 and " 22 : 30 " is 1350. "24:00" is refused, and so
// is "1:2:3", because the text after the first colon must be a number.
std::optional<std::uint32_t> parse_hm(std::string_view text) {
  text = text::trim(text);
  auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto hours = number(text::trim(text.substr(0, colon)));
  auto minutes = number(text::trim(text.substr(colon + 1)));
  if (!hours || !minutes || *hours >= 24 || *minutes >= 60) return std::nullopt;
  return *hours * 60 + *minutes;
}

bool quiet_at(std::string_view from_text, std::string_view to_text, std::uint32_t now) {
  auto from = parse_hm(from_text), to = parse_hm(to_text);
  // An unreadable time, or equal start and end, means no quiet hours at all rather than a whole
  // quiet day.
  if (!from || !to || *from == *to) return false;
  if (*from < *to) return *from <= now && now < *to;
  // From 22:00 to 07:00 is 1320 to 420: 1380 is quiet by the first test, 60 by the second, and 420
  // itself is not quiet.
  return now >= *from || now < *to;  // across midnight
}

void vessa_notify(shell::Invoke& call) {
  if (!from_main(call)) return;
  auto id = args::get<std::string>(call, "id");
  if (!id) return call.responder->error(id.error());
  auto title = args::get<std::string>(call, "title");
  if (!title) return call.responder->error(title.error());
  auto body = args::get<std::string>(call, "body");
  if (!body) return call.responder->error(body.error());
  auto now = args::get<std::uint32_t>(call, "now");
  if (!now) return call.responder->error(now.error());
  shell::App& app = *call.app;

  auto s = settings::load(app);
  VessaState state = load_state(app);
  // Answers false without recording the id, so a reminder held back by quiet hours or the setting
  // can still be shown by a later call.
  if (!settings::is_on(s.vessaNotify) || quiet_at(s.vessaQuietFrom, s.vessaQuietTo, now.value()) ||
      text::trim(id.value()).empty() || recorded(state, id.value()))
    return call.responder->json(false);

  // Recorded before it is shown, so no failure later can show it twice.
  state.notified.push_back(id.value());
  cap_notified(state);
  // Kept in memory whatever cap_notified or save_state does with the saved list, so the id stays
  // blocked until the process ends or forget_run_ids is called.
  remember(id.value());
  save_state(app, state);

  auto* plugin = app.plugin_as<shell::plugins::Notifications>("notification");
  // A missing plugin is turned into a failed status, so it takes the same path as a notification
  // the system refused.
  shell::Status shown = plugin ? plugin->show({title.value(), body.value()})
                               : shell::Status::failure("the notification plugin is missing");
  if (!shown) {
    // Not posted: the reminders do not count it. The id stays recorded, so it is not retried.
    log()->warn("macOS did not show a notification ({})", shown.error());
    return call.responder->json(false);
  }
  // The window event and the notch line follow only a notification that was actually shown.
  app.emit("vessa://nudge", nullptr);
  notch()->said(app, title.value());
  log()->info("notified: {}", id.value());
  call.responder->json(true);
}

void vessa_notify_seed(shell::Invoke& call) {
  if (!from_main(call)) return;
  auto ids = args::get<std::vector<std::string>>(call, "ids");
  if (!ids) return call.responder->error(ids.error());
  shell::App& app = *call.app;
  VessaState state = load_state(app);
  // Seeding happens once per saved state; later calls change nothing.
  if (state.seeded) {
    log()->info("notifications already seeded, {} ids on record", state.notified.size());
    return call.responder->json(false);
  }
  for (const auto& id : ids.value()) {
    // Each accepted id is added before the next is tested, so a duplicate within the same batch is
    // skipped as well.
    if (text::trim(id).empty() || recorded(state, id)) continue;
    state.notified.push_back(id);
    remember(id);
  }
  cap_notified(state);
  // Set even when the batch is empty, so having nothing to take in still uses up the one seeding.
  state.seeded = true;
  log()->info("took in {} notifications that had already happened", state.notified.size());
  save_state(app, state);
  call.responder->json(true);
}

// Clears only the set in memory; ids in the saved state still block their reminders.
void forget_run_ids() {
  auto& r = run_ids();
  std::lock_guard guard(r.lock);
  r.ids.clear();
}

}  // namespace app_lib::companion
