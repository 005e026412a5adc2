/*
 * Sets up the surroundings in which the fetch tests run whole commands. SetUp clears the global
 * gate and limiter state, gives the app scripted dialogs and opens a window labelled "main", from
 * which call() sends its commands. Before fetching, a test fills routes, queues its dialog answers
 * and calls reach_test_server() if the requests should arrive. The dialogs record what was asked,
 * and TearDown ends the reach before it destroys the app.
 */
#pragma once
// The application with the fetch commands on the display-less platform, a message dialog that
// answers as the test says, and an HTTPS server on loopback that the guard lets through only
// when the test installs its own reach.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands.hpp"
#include "ics/gate.hpp"
#include "net/guard.hpp"
#include "refs/refs.hpp"
#include "shell/plugins/dialog/dialog.hpp"
#include "shell/plugins/fixture.hpp"
#include "support/app_fixture.hpp"
#include "support/loopback_server.hpp"

namespace fetch_test {

using lumora::testing::Answer;
using lumora::testing::Received;
using lumora::testing::Reply;
using shell::json;
using shell::testing::CallResult;

/// Message dialogs that answer from a queue (no answer left means "Don't allow").
class ScriptedMessages : public shell::plugins::dialog::MessageDialogs {
 public:
  // The answer is given before show() returns, so it must be queued before the command runs. The
  // question is recorded even when the queue is empty and the answer is no.
  void show(shell::App&, const std::string& label, const shell::plugins::dialog::Message& m,
            std::function<void(bool)> done) override {
    asked.push_back(m);
    labels.push_back(label);
    bool yes = !answers.empty() && answers.front();
    if (!answers.empty()) answers.pop_front();
    done(yes);
  }
  std::deque<bool> answers;
  std::vector<shell::plugins::dialog::Message> asked;
  std::vector<std::string> labels;
};

/// The names the tests' resolver knows; every one but the private ones is this machine.
inline std::map<std::string, std::vector<std::string>> test_names() {
  // Lookup is by exact text, so the name with a trailing dot needs its own entry. "mixed.test"
  // pairs loopback with a private address, and "empty.test" is known but has no address, which
  // differs from an unknown name.
  return {{"feed.test", {"127.0.0.1"}},         {"feed.test.", {"127.0.0.1"}},
          {"other.test", {"127.0.0.1"}},        {"page.test", {"127.0.0.1"}},
          {"www.www.page.test", {"127.0.0.1"}}, {"mixed.test", {"127.0.0.1", "10.0.0.1"}},
          {"private.test", {"192.168.1.20"}},   {"empty.test", {}}};
}

// "rebind.test" has a certificate but no entry in test_names(), so a test that uses it must pass
// its own lookup.
inline std::vector<std::string> cert_names() {
  return {"feed.test",   "other.test", "page.test",    "www.www.page.test",
          "rebind.test", "mixed.test", "private.test", "localhost"};
}

class FetchTest : public ::testing::Test {
 protected:
  // The server receives a pointer to pki_, so pki_ must stay declared before server_: members are
  // built in order of declaration, not in the order written here.
  FetchTest()
      : pki_(lumora::testing::make_test_pki(cert_names(), {"127.0.0.1", "::1"})),
        server_([this](const Received& r) { return route(r); }, &pki_) {}

  void SetUp() override {
    // This state is global to the process, so approvals and used-up limits from an earlier test
    // would otherwise carry over.
    app_lib::ics::state::reset();
    app_lib::refs::limiter::reset();
    auto messages = std::make_unique<ScriptedMessages>();
    // Kept before ownership moves to the plugin, so tests can still queue answers and read
    // questions; it must not be used after TearDown has destroyed the app.
    messages_ = messages.get();
    shell::Builder b;
    b.plugin(shell::plugins::dialog::make(std::make_unique<plugin_test::ScriptedDialogs>(),
                                          std::move(messages)))
        .invoke_handler(&app_lib::commands::dispatch);
    built_ = shell::testing::make_test_app(std::move(b), app_lib::config::generate_context());
    shell::WindowConfig w;
    w.label = "main";
    built_.app->build_window({w, {}, {}});
  }

  void TearDown() override {
    reach_.reset();
    built_.app.reset();
  }

  /// Lets the guard reach this test's server through the test names (and 127.0.0.1 itself).
  void reach_test_server(app_lib::net::guard::Lookup lookup = {}) {
    app_lib::net::guard::Reach r;
    if (lookup) {
      r.lookup = std::move(lookup);
    } else {
      auto names = test_names();
      // The map is captured by copy because the lookup outlives this call. An unknown name gives
      // nullopt, a known one without addresses an empty list.
      r.lookup = [names](const std::string& host) -> std::optional<std::vector<std::string>> {
        auto it = names.find(host);
        if (it == names.end()) return std::nullopt;
        return it->second;
      };
    }
    r.allowed = {"127.0.0.1"};
    r.roots = pki_.ca_pem;
    r.feed_time = feed_time;
    r.page_time = page_time;
    // The old reach ends before the new one begins, so a test can call this again to change the
    // lookup or the times.
    reach_.reset();
    reach_.emplace(std::move(r));
  }

  /// An address on the test server.
  std::string at(const std::string& host, const std::string& path = "/") const {
    return "https://" + host + ":" + std::to_string(server_.port()) + path;
  }
  // Host and port joined by a colon, the form in which a server on a port other than 443 appears
  // among the approvals.
  std::string key(const std::string& host) const {
    return host + ":" + std::to_string(server_.port());
  }

  CallResult call(const std::string& command, json args = json::object()) {
    return shell::testing::call(*built_.app, *built_.platform, command, std::move(args), "main",
                                std::chrono::seconds(20));
  }
  CallResult fetch(const std::string& url) { return call("ics_fetch", {{"url", url}}); }

  shell::App& app() { return *built_.app; }
  shell::testing::FakeClipboard& clipboard() { return built_.platform->fake_clipboard; }
  std::filesystem::path approvals_file() const { return home_.data / "calendar-hosts.json"; }

  /// Answers by path; unknown paths are 404.
  std::map<std::string, Answer> routes;
  // Copied by reach_test_server(), so a value set afterwards has no effect until that is called
  // again.
  std::optional<std::chrono::milliseconds> feed_time, page_time;

  plugin_test::TempHome home_;
  lumora::testing::TestPki pki_;
  lumora::testing::LoopbackServer server_;
  ScriptedMessages* messages_ = nullptr;
  shell::testing::TestApp built_;
  std::optional<app_lib::net::guard::testing::ScopedReach> reach_;
  lumora_test::LogCapture logs_;

 private:
  Reply route(const Received& r) {
    std::lock_guard lock(routes_lock_);
    // The whole target must match a key; there is no matching by prefix.
    auto it = routes.find(r.target);
    if (it == routes.end()) return Reply::of({404, {}, "no such page"});
    return Reply::of(it->second);
  }
  std::mutex routes_lock_;
};

// The defaults make the smallest valid feed; a test overrides the body or the type to see how
// other content is treated.
inline Answer calendar(std::string body = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n",
                       std::string type = "text/calendar; charset=utf-8") {
  Answer r;
  r.headers = {{"Content-Type", type}};
  r.body = std::move(body);
  return r;
}

// The location is sent exactly as given, so it may be a relative path or an address on another
// host.
inline Answer redirect(int status, std::string location) {
  Answer r;
  r.status = status;
  r.headers = {{"Location", std::move(location)}};
  return r;
}

}  // namespace fetch_test
