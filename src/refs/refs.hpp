#pragma once
// Link references: "Paste link" reads an https link from the clipboard and reads the page's
// title and details; a formatted reference goes back to the clipboard.
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "ics/gate.hpp"
#include "net/guard.hpp"
#include "net/guarded.hpp"
#include "net/link.hpp"
#include "refs/page.hpp"
#include "shell/app.hpp"
#include "shell/invoke.hpp"

namespace app_lib::refs {

inline constexpr const char* kNoClipboard = "Lumora could not read the clipboard";
inline constexpr const char* kCopyFirst = "Copy an https:// link first, then press Paste link";
inline constexpr const char* kTooManyLinks = "Too many links at once. Wait a minute and try again";
inline constexpr std::uint64_t kMaxPageBytes = 524'288;
inline constexpr std::chrono::seconds kPageTime{10};

namespace limiter {
/// The page-fetch window of this run with its mutex held; apart from the calendar gate.
struct Locked {
  std::unique_lock<std::mutex> guard;
  ics::Limiter& window;
};
/// The window with its mutex held, created on first use.
Locked LIMITER();
/// Starts the window afresh (tests only).
void reset();
}  // namespace limiter

/// Takes `refs::limiter::LIMITER`.
limiter::Locked locked();

using Pasted = std::function<void(std::optional<shell::Clipboard::Text>)>;

/// Main thread: the clipboard's text, or nothing when the desktop has no clipboard.
void clipboard_text(shell::App& app, Pasted done);
/// Any thread: reads the clipboard on the main thread; false when the hop could not be made.
bool read_clipboard(shell::App& app, Pasted done);
/// Main thread: replaces what the clipboard holds with the text; true on success.
bool write_clipboard(shell::App& app, const std::string& text);

/// The page's rules for the guarded download.
net::guarded::HopRules page_rules();

/// The first 524,288 bytes of the page as UTF-8, or why it could not be read.
shell::Result<std::string> fetch_head(const net::link::Url& url, const net::guard::Reach& reach,
                                      ics::Clock::time_point deadline);

/// The `refs_fetch` command: no arguments; answers a RefPage or a sentence.
void refs_fetch(shell::Invoke& call);

/// The `refs_copy` command: argument `text`; answers null or a sentence.
void refs_copy(shell::Invoke& call);

}  // namespace app_lib::refs
