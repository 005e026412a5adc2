#pragma once
// The notch's one process-wide record, the content the main window publishes to it, and where
// the persona lives. The panel, the commands, the notifications and the popover's drag handling
// meet here from whatever thread they run on.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings.hpp"
#include "shell/app.hpp"

namespace app_lib::notch {

using shell::json;

/// The two halves of a drop: file it into the notes folder, or ask Vessa about it.
enum class DropSide { File, Ask };

/// A class or a study block.
struct Slot {
  std::string title;
  std::optional<std::string> unit, place, hue;
  std::int64_t start = 0, end = 0;
  bool operator==(const Slot&) const = default;
};

struct Due {
  std::string title;
  std::optional<std::string> unit;
  std::int64_t at = 0;
  bool operator==(const Due&) const = default;
};

struct Recording {
  std::string label;
  std::int64_t started = 0;
  bool operator==(const Recording&) const = default;
};

/// What the main window publishes for the notch to show.
struct NotchContent {
  std::vector<Slot> classes, blocks;
  std::vector<Due> due;
  std::optional<std::string> unit;
  std::int32_t tz_offset_min = 0;
  bool ask = false;
  std::optional<Recording> recording;
  bool operator==(const NotchContent&) const = default;

  /// Cut to the notch's limits with every text cleaned; never refused.
  NotchContent sanitised() const;
};

/// Reads published content; the failure text names what is wrong, as the argument reader does.
shell::Result<NotchContent> content_from_json(const json& value);

struct Prefs {
  bool peek_on_hover = true;
  bool sneak = true;
};

/// A file dropped to ask Vessa about, waiting for the main window to fetch it.
struct HeldFile {
  std::string name;
  std::filesystem::path path;
};

enum class Home { Notch, Orb, MenuBar };
enum class NoNotch { Nothing, Pill, Orb };
enum class Placement { Notch, Pill, Orb, Nothing };

std::string_view to_string(Home home);
std::string_view to_string(Placement placement);

struct Shared {
  std::optional<std::int64_t> hidden_until;
  NotchContent content;
  std::optional<std::string> pending, seen;
  /// Oldest first, at most four: the popover drops its oldest chip on a fifth file, so the
  /// record must forget the same one.
  std::vector<std::pair<std::string, HeldFile>> held;
  Prefs prefs;
  bool unread = false, notch = false, docked = false, live = false, broken = false;
  std::optional<DropSide> drag_side;
  std::optional<Placement> placement;

  /// The pending said line becomes the seen one.
  void see();
};

/// The record's lock; reach the record through `with_shared`.
std::mutex& shared_lock();
/// The record itself, made on first use.
std::optional<Shared>& shared_slot();

/// Runs `f` on the record under its lock, making the record first when there is none.
template <typename F>
auto with_shared(F&& f) {
  std::lock_guard guard(shared_lock());
  auto& slot = shared_slot();
  if (!slot) slot.emplace();
  return f(*slot);
}

/// Drops the record, as a fresh process has none (for tests).
void reset_shared();

/// `Shared::see` under the lock.
void see();

struct NotchPrefs {
  Home home = Home::Notch;
  NoNotch no_notch = NoNotch::Nothing;
  bool peek_on_hover = true;
  bool sneak = true;
  /// The home was left to the program: without a notch it falls back to the floating orb,
  /// whatever `no_notch` says, so the companion can always be reached.
  bool automatic = false;
};

/// The preferences from the settings. `recorded_home` is the home the companion state chose on
/// the first start: an install that kept its orb keeps it until the student picks a home.
NotchPrefs resolve_prefs(const settings::Settings& s,
                         const std::optional<std::string>& recorded_home);

/// The same, from the settings file and the companion state as they are now.
NotchPrefs read_prefs(shell::App& app);

struct NotchStatus {
  Home home = Home::Notch;
  Placement placement = Placement::Nothing;
  bool notch = false, offer = false, docked = false;
  json to_json() const;
};

/// Where the persona shows for these preferences on a display with or without a notch.
Placement placement_for(const NotchPrefs& prefs, bool has_notch);

/// The status from its parts: `offer_pending` is the companion state's one-time offer and
/// `vessa_home` the setting as stored.
NotchStatus status_of(const NotchPrefs& prefs, bool has_notch, bool docked, bool offer_pending,
                      std::string_view vessa_home);

NotchStatus status(shell::App& app);

/// Whether Vessa can be asked about a dropped file now.
bool can_ask();

/// Text with runs of white space and control characters made single spaces, at most 80
/// characters.
std::string plain(std::string_view text);

/// Five digits, or four capital letters and four digits, after trimming; nothing otherwise.
std::optional<std::string> unit_code(std::string_view text);

struct Rgb {
  double red = 0, green = 0, blue = 0;
};

/// "#" and six hexadecimal digits as fractions of 255.
std::optional<Rgb> hex_rgb(std::string_view text);

/// {content}: from the main window only; stores the cleaned content and asks for a redraw.
void vessa_notch_publish(shell::Invoke& call);

inline constexpr const char* kPublishRefused = "Only Lumora's main window can update the notch";

}  // namespace app_lib::notch
