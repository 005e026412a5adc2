#pragma once
// Files dropped on the notch: filed into the notes folder (the unit shown, or `Inbox`), or held
// for the main window so the student can ask Vessa about them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "companion/notch/shared.hpp"
#include "shell/app.hpp"

namespace app_lib::notch {

/// "file", "ask", or null for no side.
json to_json(const std::optional<DropSide>& side);

/// A held file as the popover learns of it.
struct Held {
  std::string token, name;
  bool operator==(const Held&) const = default;
  json to_json() const;
};

inline constexpr std::size_t kMaxHeld = 4;
inline constexpr std::uint64_t kMaxAttachmentBytes = 31'457'280;

/// A dropped file's name made safe to show and to file under; nothing when none is left.
std::optional<std::string> safe_name(std::string_view name);

/// Holds the file at `path` for the main window; nothing when its name is unusable or no
/// random token can be made. The oldest held file makes room for a fifth.
std::optional<Held> hold(const std::filesystem::path& path);

/// Copies `source` into the notes folder under `root`: into the unit's folder when `unit` is a
/// unit code, else `Inbox`, under a free name. The new file's path relative to the notes
/// folder, or a sentence for the student. Blocks on the file system.
shell::Result<std::string> file_into(const std::filesystem::path& root,
                                     const std::optional<std::string>& unit,
                                     const std::filesystem::path& source);

/// {token}: the held file's bytes, main window only; the token is spent either way.
void vessa_notch_drop_take(shell::Invoke& call);

/// {token}: forgets a held file; null whatever was held.
void vessa_notch_drop_forget(shell::Invoke& call);

inline constexpr const char* kTakeRefused = "Only Lumora's main window can read a dropped file";
inline constexpr const char* kNoLongerAttached =
    "That file is no longer attached. Drop it on the notch again.";
inline constexpr const char* kUnreadable = "That file could not be read";

}  // namespace app_lib::notch
