#pragma once
// Who may be fetched from and how often: the servers the student approved (remembered in
// calendar-hosts.json), a sliding window of fetches and a cap on new servers per run.
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "net/link.hpp"
#include "shell/app.hpp"
#include "shell/result.hpp"

namespace app_lib::ics {

using Clock = std::chrono::steady_clock;
using net::link::Url;

inline constexpr const char* kTooManyFetches =
    "Too many calendar fetches at once. Wait a few minutes and try again";
inline constexpr const char* kTooManyHosts =
    "Too many new calendar servers this session. Restart Lumora and try again";
inline constexpr const char* kApprovalsFile = "calendar-hosts.json";

/// The instants of the fetches admitted in the last 600 seconds, oldest first.
class Limiter {
 public:
  static constexpr std::chrono::seconds kWindow{600};
  static constexpr std::size_t kPerWindow = 20;

  /// Admits and records a fetch at `now`, or refuses without recording.
  shell::Status take_fetch(Clock::time_point now);
  std::size_t size() const { return instants_.size(); }

 private:
  std::deque<Clock::time_point> instants_;
};

/// The calendar gate of this run.
struct GateState {
  static constexpr int kNewHostsPerRun = 5;
  std::set<std::string> approved;
  bool loaded = false;
  Limiter window;
  int new_hosts = 0;
};

namespace state {
/// The process-wide gate record with its mutex held; created on first use.
struct Locked {
  std::unique_lock<std::mutex> guard;
  GateState& gate;
};
Locked STATE();
/// Starts the record afresh, as a new run would (tests only).
void reset();
}  // namespace state

enum class Verdict { Approved, NeedsConfirmation };

/// Decides one fetch: the length caps, the window (a fetch that passes it counts, whatever
/// happens next), then the approved set and the cap on new servers. Call with the lock held.
shell::Result<Verdict> gate(const Url& url, GateState& state, Clock::time_point now);

/// The contents of calendar-hosts.json: {"hosts": [host keys]}.
struct Approvals {
  std::set<std::string> hosts;
};

/// The host keys of an approvals file's text; anything malformed gives none.
std::set<std::string> parse_approvals(std::string_view text);
/// The approvals file of the data folder, read afresh; a missing or broken file gives none.
std::set<std::string> read_approvals(const shell::App& app);
/// Replaces the approvals file whole (through a temporary sibling); a failure is logged.
void write_approvals(const shell::App& app, const std::set<std::string>& hosts);
/// The file's text, pretty-printed, hosts in order.
std::string approvals_text(const Approvals& approvals);

/// Asks the student once whether calendars may come from the host; `answered` gets true only
/// for "Allow", false when the dialog could not be shown. It may run on the main thread.
void confirm_host(shell::App& app, const std::string& host, std::function<void(bool)> answered);

}  // namespace app_lib::ics
