/*
 * Sets up the notch's commands on top of the companion fixture and gives tests a panel that writes
 * each call down as a short string. The shared state is cleared on both sides of a test, and the
 * panel is detached before the base fixture is torn down. A separate helper reads the drag events
 * back out of the scripts a fake popover was given.
 */
#pragma once
// The notch's commands on the display-less platform, with a panel that records what the
// notch's operations asked of it.
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "companion/notch/link.hpp"
#include "companion/notch/shared.hpp"
#include "src/companion_fixture.hpp"

namespace notch_test {

using namespace app_lib::notch;

class NotchCommands : public companion_test::Companion {
 protected:
  void SetUp() override {
    Companion::SetUp();
    reset_shared();
  }
  void TearDown() override {
    set_panel(nullptr);
    reset_shared();
    Companion::TearDown();
  }
};

struct RecordingPanel : Panel {
  std::vector<std::string> calls;
  void feed(shell::App&, const Input& in) override {
    // Only a sneak keeps its text. Inputs other than a sneak or a toggle are all logged as
    // "input".
    if (auto* s = std::get_if<input::Sneak>(&in))
      calls.push_back("sneak " + s->text);
    else if (std::holds_alternative<input::Toggle>(in))
      calls.push_back("toggle");
    else
      calls.push_back("input");
  }
  void closed(shell::App&, bool forced) override {
    calls.push_back(forced ? "closed forced" : "closed");
  }
  void apply(shell::App&) override { calls.push_back("apply"); }
  void refresh(shell::App&) override { calls.push_back("refresh"); }
  void drop(shell::App&, std::vector<std::filesystem::path> paths, DropSide side) override {
    std::string line = side == DropSide::Ask ? "drop ask" : "drop file";
    for (const auto& p : paths) line += " " + p.string();
    calls.push_back(line);
  }
};

/// The payloads of the `vessa://drag` events the popover's page received, in order.
inline std::vector<std::string> drag_events(const shell::testing::FakeWindow& popover) {
  const std::string head = "event(\"vessa://drag\",";
  std::vector<std::string> out;
  for (const auto& script : popover.scripts()) {
    auto at = script.find(head);
    if (at == std::string::npos) continue;
    at += head.size();
    // The payload ends at the script's last closing bracket, so brackets inside the JSON don't cut
    // it short.
    out.push_back(script.substr(at, script.rfind(')') - at));
  }
  return out;
}

}  // namespace notch_test
