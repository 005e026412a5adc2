#pragma once
// "Explain my screen": the student picks a window, and its picture, made small enough for the
// assistant, goes back to the window that asked as Base64 text. The picture goes nowhere else.
#include <filesystem>
#include <functional>
#include <string>

#include "shell/invoke.hpp"
#include "shell/result.hpp"

namespace app_lib::screen {

inline constexpr int kLongestSide = 1568;
inline constexpr std::uintmax_t kMaxBytes = 5'200'000;

inline constexpr const char* kNoPermission =
    "The desktop has not let Lumora record the screen. Allow screen recording for Lumora in the "
    "system settings, then quit and open Lumora again.";
inline constexpr const char* kNothingPicked = "No window was picked";
inline constexpr const char* kTooLarge = "That window came back too large to send";

/// What a capture needs of the desktop, so that a test can stand in for each piece.
struct Desktop {
  /// Whether this program may record the screen.
  std::function<bool()> permitted;
  /// Asks the desktop for that permission, where it has one to give.
  std::function<void()> request;
  /// The student picks a window; its picture goes to the path. Main thread; `done` once.
  std::function<void(const std::filesystem::path&, std::function<void(shell::Status)> done)> pick;
  /// Resamples the picture in place so that neither side exceeds the limit.
  std::function<shell::Status(const std::filesystem::path&, int longest)> shrink;
};

/// The X11 desktop: no permission to ask for, the shell's window picker and resampling.
Desktop x11_desktop();

/// Puts a desktop in place for the commands (a test's fakes); the X11 one is the default.
void use_desktop(Desktop desktop);

/// "vessa-capture-" + 16 lowercase hexadecimal digits + ".png"; fails when the system has no
/// random bytes to give.
shell::Result<std::string> capture_name();

/// The standard Base64 form of RFC 4648, padded.
std::string base64(std::string_view bytes);

void vessa_screen_status(shell::Invoke& call);
void vessa_screen_request(shell::Invoke& call);
void vessa_screen_capture(shell::Invoke& call);

}  // namespace app_lib::screen
