#pragma once
// The panel's way out to the windows and the web layer: window operations on the popover and
// the main window, and the events the notch sends them.
#include <memory>

#include "companion/notch/chassis.hpp"

namespace app_lib::notch {

inline constexpr const char* kNoNotesFolder = "Choose a notes folder in Settings first";

/// `report` gets each filed file's outcome on the main thread: a sentence and whether it is
/// a failure.
std::unique_ptr<Host> app_host(shell::App& app,
                               std::function<void(std::string text, bool bad)> report);

/// Files one dropped file into the notes folder: "Filed in {}" with the copy's place, or the
/// reason it was not filed. Blocks on the file system.
std::pair<std::string, bool> file_dropped(shell::App& app, const std::filesystem::path& path,
                                          const std::optional<std::string>& unit);

}  // namespace app_lib::notch
