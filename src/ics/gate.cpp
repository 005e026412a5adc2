/*
 * Decides whether a calendar host may be contacted, and keeps the list of hosts the user has
 * allowed. Each request passes the link checks, a sliding rate limit and the approved set in turn,
 * and ends approved, in need of a confirmation, or refused. The counters and the set sit in one
 * process-wide state behind a mutex, while the approvals file is read and written by separate
 * functions that don't touch that state.
 */
#include "ics/gate.hpp"

#include <fstream>
#include <sstream>

#include "shell/bounded_json.hpp"
#include "shell/log.hpp"
#include "shell/plugins/atomic_file.hpp"
#include "shell/plugins/dialog/dialog.hpp"
#include "text.hpp"

namespace app_lib::ics {
namespace {

struct Shared {
  std::mutex mutex;
  GateState gate;
};

Shared& shared() {
  static Shared s;
  return s;
}

std::filesystem::path approvals_path(const shell::App& app) {
  const auto& dir = app.paths().data_dir;
  return dir.empty() ? std::filesystem::path() : dir / kApprovalsFile;
}

}  // namespace

shell::Status Limiter::take_fetch(Clock::time_point now) {
  // Instants are stored in order of arrival, so the loop drops expired ones from the front and
  // stops at the first that is still inside the window. A refused fetch is not recorded and so
  // does not prolong the wait.
  while (!instants_.empty()) {
    // An instant in the future counts as just now.
    auto age = now > instants_.front() ? now - instants_.front() : Clock::duration::zero();
    if (age < kWindow) break;
    instants_.pop_front();
  }
  if (instants_.size() >= kPerWindow) return shell::Status::failure(kTooManyFetches);
  instants_.push_back(now);
  return {};
}

namespace state {
// The returned value holds the lock for as long as it lives. The mutex is not recursive, so
// calling this or reset again on the same thread before letting go would deadlock.
Locked STATE() {
  auto& s = shared();
  return Locked{std::unique_lock<std::mutex>(s.mutex), s.gate};
}
void reset() {
  auto locked = STATE();
  locked.gate = GateState{};
}
}  // namespace state

shell::Result<Verdict> gate(const Url& url, GateState& state, Clock::time_point now) {
  using R = shell::Result<Verdict>;
  // The order matters: a link that fails its checks uses up no slot in the window, whereas one
  // that still needs confirmation, or is refused below, has already used one.
  if (auto caps = net::link::check_caps(url); !caps) return R::failure(caps.error());
  if (auto taken = state.window.take_fetch(now); !taken) return R::failure(taken.error());
  if (state.approved.count(net::link::feed_host(url))) return Verdict::Approved;
  if (state.new_hosts < GateState::kNewHostsPerRun) {
    // Counts requests, not distinct hosts: asking twice for the same unapproved host uses two of
    // the run's allowance.
    ++state.new_hosts;
    return Verdict::NeedsConfirmation;
  }
  return R::failure(kTooManyHosts);
}

std::set<std::string> parse_approvals(std::string_view text) {
  std::set<std::string> hosts;
  if (!shell::json_nesting_within(text)) return hosts;
  shell::json doc;
  try {
    // A second "hosts" member makes the file count as empty, so the parser is told to notice it.
    int seen = 0;
    auto watch = [&seen](int depth, shell::json::parse_event_t event, shell::json& parsed) {
      // Depth 1 means the outermost object, so a "hosts" key nested deeper is not counted.
      if (event == shell::json::parse_event_t::key && depth == 1 && parsed == "hosts") ++seen;
      return true;
    };
    doc = shell::json::parse(text.begin(), text.end(), watch);
    if (seen > 1) return hosts;
  } catch (const std::exception&) {
    return hosts;
  }
  if (!doc.is_object() || !doc.contains("hosts") || !doc["hosts"].is_array()) return hosts;
  for (const auto& h : doc["hosts"]) {
    // A bad entry is skipped without losing the rest. " Cal.Example.ORG " is stored as
    // "cal.example.org", and entries that become the same key merge in the set.
    if (!h.is_string()) continue;
    std::string key(app_lib::text::trim(h.get<std::string>()));
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!key.empty() && key.size() <= 264) hosts.insert(std::move(key));
  }
  return hosts;
}

std::set<std::string> read_approvals(const shell::App& app) {
  auto path = approvals_path(app);
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return parse_approvals(text.str());
}

std::string approvals_text(const Approvals& approvals) {
  shell::json doc = shell::json::object();
  doc["hosts"] = shell::json::array();
  for (const auto& h : approvals.hosts) doc["hosts"].push_back(h);
  try {
    return doc.dump(2);
  } catch (const std::exception&) {
    // dump throws when a host is not valid UTF-8; the text then lists no hosts at all.
    return R"({"hosts":[]})";
  }
}

// Replaces the whole file, so the caller must pass the full set and not just the new host. A
// failure is only logged.
void write_approvals(const shell::App& app, const std::set<std::string>& hosts) {
  auto log = shell::log::target("app_lib::ics");
  auto path = approvals_path(app);
  if (path.empty()) {
    log->warn("couldn't record the approved calendar host (no data folder)");
    return;
  }
  if (auto written = shell::plugins::write_atomically(path, approvals_text(Approvals{hosts}));
      !written)
    log->warn("couldn't record the approved calendar host ({})", written.error());
}

void confirm_host(shell::App& app, const std::string& host, std::function<void(bool)> answered) {
  auto* dialogs = app.plugin_as<shell::plugins::dialog::DialogPlugin>("dialog");
  // Without the dialog plugin nobody can be asked, so the answer is no, given before this function
  // returns.
  if (!dialogs) return answered(false);
  shell::plugins::dialog::Message m;
  m.level = shell::plugins::dialog::Message::Level::Warning;
  m.title = "Allow a calendar download?";
  m.text = "Lumora wants to download a calendar from " + host +
           ".\n\nAllow this only if you just added or refreshed a calendar subscription. If you "
           "did not, choose Don't allow: something in the app may be trying to send your notes "
           "to that server.";
  m.ok_label = "Allow";
  m.cancel_label = "Don't allow";
  dialogs->ask(app, "main", m, std::move(answered));
}

}  // namespace app_lib::ics
