#pragma once
// Vessa's reminders as desktop notifications: never in quiet hours, never the same id twice.
#include <cstdint>
#include <optional>
#include <string_view>

#include "shell/invoke.hpp"

namespace app_lib::companion {

/// A time of day "H:MM" as minutes after midnight; nothing for anything else.
std::optional<std::uint32_t> parse_hm(std::string_view text);

/// Whether `now` (minutes after the caller's local midnight) lies in the quiet hours from
/// `from` to `to`; unreadable or equal times mean no quiet hours.
bool quiet_at(std::string_view from, std::string_view to, std::uint32_t now);

/// The text for calls from any window but the main one.
inline constexpr const char* kNotifyRefused =
    "Only Lumora's main window can post Vessa's notifications";

/// {id, title, body, now}: true when the desktop showed the notification.
void vessa_notify(shell::Invoke& call);

/// {ids}: takes in what had already happened on the first run; true when this call did it.
void vessa_notify_seed(shell::Invoke& call);

/// Forgets the ids this run remembers beside the state file (for tests).
void forget_run_ids();

}  // namespace app_lib::companion
