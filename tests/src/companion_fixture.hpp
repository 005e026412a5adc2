#pragma once
// The companion's commands on the display-less platform: the three windows on one display,
// notifications that only record what they were asked to show, and a notch link that records
// what the companion handed to it.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "commands.hpp"
#include "companion.hpp"
#include "companion/notify.hpp"
#include "shell/plugins/notification/notification.hpp"
#include "shell/testing/test_platform.hpp"
#include "support/log_capture.hpp"
#include "support/temp_home.hpp"

namespace companion_test {

using shell::json;
using shell::testing::FakeWindow;

struct Shown {
  std::mutex lock;
  std::vector<shell::plugins::Notification> notes;
  std::string fail_with;  // the desktop refuses with this text when set
};

class RecordingNotifications : public shell::plugins::NotificationBackend {
 public:
  explicit RecordingNotifications(std::shared_ptr<Shown> shown) : shown_(std::move(shown)) {}
  shell::Status show(const shell::plugins::Notification& n) override {
    std::lock_guard guard(shown_->lock);
    if (!shown_->fail_with.empty()) return shell::Status::failure(shown_->fail_with);
    shown_->notes.push_back(n);
    return {};
  }

 private:
  std::shared_ptr<Shown> shown_;
};

struct FakeNotch : app_lib::companion::NotchLink {
  bool live = false, is_docked = false;
  std::vector<std::string> calls;  // "toggle", "closed forced", "closed", "said <text>", "apply"
  std::vector<shell::DragDropEvent> drags;
  bool is_live() const override { return live; }
  bool docked() const override { return is_docked; }
  void toggle(shell::App&) override { calls.push_back("toggle"); }
  void body_closed(shell::App&, bool forced) override {
    calls.push_back(forced ? "closed forced" : "closed");
  }
  void said(shell::App&, const std::string& text) override { calls.push_back("said " + text); }
  void popover_drag(shell::App&, const shell::DragDropEvent& e) override { drags.push_back(e); }
  void apply(shell::App&) override { calls.push_back("apply"); }
};

/// A 1440 × 900 display whose work area leaves a 25-point bar at the top.
inline shell::Monitor display(double scale = 1) {
  int s = int(scale);
  return {{0, 0, 1440 * s, 900 * s}, shell::PhysicalRect{0, 25 * s, 1440 * s, 875 * s}, scale};
}

class Companion : public ::testing::Test {
 protected:
  void SetUp() override {
    app_lib::companion::forget_run_ids();
    app_lib::companion::QUITTING = false;
    notch = std::make_shared<FakeNotch>();
    app_lib::companion::set_notch(notch);
    shell::Context c;
    c.info = {"Lumora", "0.9.4", "com.torvinkestly.lumora", "", ""};
    shell::Builder b;
    b.plugin(std::make_unique<shell::plugins::Notifications>(
                 std::make_unique<RecordingNotifications>(shown)))
        .invoke_handler(&app_lib::commands::dispatch)
        .on_window_event(&app_lib::companion::on_window_event);
    made = shell::testing::make_test_app(std::move(b), std::move(c));
    for (const char* label : {"main", "vessa-orb", "vessa-popover"}) {
      shell::WindowConfig w;
      w.label = label;
      w.visible = false;
      auto& fake = static_cast<FakeWindow&>(*made.app->build_window({w, {}, {}, {}}).value());
      fake.monitor = display();
    }
  }
  void TearDown() override {
    made.app.reset();
    app_lib::companion::set_notch(nullptr);
    app_lib::companion::forget_run_ids();
  }

  shell::App& app() { return *made.app; }
  FakeWindow& window(const std::string& label) {
    return static_cast<FakeWindow&>(*made.app->window(label));
  }
  shell::testing::CallResult call(const std::string& command, json args = json::object(),
                                  const std::string& label = "main") {
    return shell::testing::call(*made.app, *made.platform, command, std::move(args), label);
  }
  /// Writes settings.json in the data folder.
  void settings(const json& values) {
    home.write(made.app->paths().data_dir.lexically_relative(home.root) / "settings.json",
               values.dump());
  }
  std::filesystem::path state_file() { return made.app->paths().data_dir / "vessa.json"; }

  lumora::testing::TempHome home;  // first: the app's folders are read from it
  std::shared_ptr<Shown> shown = std::make_shared<Shown>();
  std::shared_ptr<FakeNotch> notch;
  shell::testing::TestApp made;
};

}  // namespace companion_test
