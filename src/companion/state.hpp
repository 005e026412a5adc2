#pragma once
// The companion's remembered state, `vessa.json` in the application data folder. Only the back
// end reads and writes it; the web views' file scope denies it.
#include <optional>
#include <string>
#include <vector>

#include "shell/app.hpp"

namespace app_lib::companion {

enum class OrbEdge { Top, Left, Right };

/// Where the floating orb rests: an edge of the work area and a place along it, 0 at the top or
/// left end and 1 at the bottom or right end (kept as computed; clamped where it is used).
struct OrbSpot {
  OrbEdge edge = OrbEdge::Right;
  double ratio = 0.72;
  bool operator==(const OrbSpot&) const = default;
};

struct VessaState {
  OrbSpot spot;
  /// Ids of notifications posted or taken in by the first-run seeding, oldest first.
  std::vector<std::string> notified;
  bool seeded = false;
  /// Where the persona was placed on the first start: "orb" or "notch".
  std::optional<std::string> home;
  /// The one-time offer to move the persona from the orb into the notch is still pending.
  bool offer = false;
  bool operator==(const VessaState&) const = default;
};

inline constexpr std::size_t kNotifiedLimit = 500;

/// Drops the oldest ids so that at most 500 remain; ids of released marks ("mark:...") go only
/// when nothing else is left to drop.
void cap_notified(VessaState& state);

/// Reads `vessa.json`; a missing, unreadable or malformed file gives the default state.
VessaState load_state(shell::App& app);

/// Writes the whole state; failures are logged, never reported.
void save_state(shell::App& app, const VessaState& state);

/// Marks the notch offer as answered; writes nothing when it was not pending.
void spend_offer(shell::App& app);

/// True when an entry of that name exists in the application data folder.
bool existing_install(shell::App& app, const std::string& file_name);

}  // namespace app_lib::companion
