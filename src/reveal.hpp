#pragma once
// Showing a file of the notes folder in the file manager, or opening it in its default app.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/invoke.hpp"
#include "shell/result.hpp"

namespace app_lib::reveal {

inline constexpr std::string_view kUnknownAction =
    "Lumora can show a file in the file manager or open it, and nothing else";
inline constexpr std::string_view kNotOpenable =
    "Lumora only opens documents, sheets, decks, pictures and text from here";
inline constexpr std::string_view kNoApp = "This computer has no app that opens that file";
inline constexpr std::string_view kNoAnswer =
    "The file manager did not answer, so nothing was opened";

enum class Action { Reveal, Open };

/// Exactly "open" or "reveal".
std::optional<Action> action_of(std::string_view text);
std::string_view action_name(Action action);

/// True when the file's last extension, in lower case, is one that may be opened.
bool openable(const std::filesystem::path& file);

/// The desktop side: shows or opens a confined file within the limit, or answers the sentence.
class Launcher {
 public:
  virtual ~Launcher() = default;
  virtual shell::Status run(Action action, const std::filesystem::path& file,
                            std::chrono::milliseconds limit) = 0;
};

/// Opening through GIO's `gio open` (a child without a shell); revealing through the file
/// manager's D-Bus interface, or, when no file manager answers the bus, by opening the folder.
class DesktopLauncher final : public Launcher {
 public:
  explicit DesktopLauncher(std::filesystem::path gio = "/usr/bin/gio");
  shell::Status run(Action action, const std::filesystem::path& file,
                    std::chrono::milliseconds limit) override;

 private:
  shell::Status open_uri(const std::string& uri, std::chrono::milliseconds limit);
  std::filesystem::path gio_;
};

/// The whole request: confinement, the extension rule and the launch.
shell::Status reveal(std::string_view rel, std::string_view action,
                     const std::optional<std::filesystem::path>& notes, Launcher& launcher,
                     std::chrono::milliseconds limit = std::chrono::seconds(10));

/// The `vault_reveal` command.
void vault_reveal(shell::Invoke& call);

}  // namespace app_lib::reveal
