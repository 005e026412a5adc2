// The dispatcher keeps the companion windows to the commands of their surfaces.
#include <gtest/gtest.h>

#include "commands.hpp"
#include "config/app_config.hpp"
#include "lib.hpp"
#include "shell/testing/test_platform.hpp"

namespace {

using shell::json;

// Both companion labels run through the same three expectations: a command of their own succeeds,
// a command outside their surface is refused, and an unknown name is reported as such.
TEST(CompanionDispatch, WindowsReachOnlyTheirSurfacesCommands) {
  auto t =
      shell::testing::make_test_app(app_lib::make_builder(), app_lib::config::generate_context());
  auto call = [&](const char* name, json args, const char* label) {
    return shell::testing::call(*t.app, *t.platform, name, std::move(args), label);
  };
  for (const char* label : {"vessa-orb", "vessa-popover"}) {
    EXPECT_FALSE(call("vessa_orb_drag", {{"dx", 4}, {"dy", -2}}, label).is_error()) << label;
    // All three get haptic's arguments, since the refusal is expected whatever the arguments are.
    for (const char* refused : {"haptic", "update_restart", "voice_download_cancel"}) {
      auto r = call(refused, {{"pattern", "level"}}, label);
      EXPECT_EQ(r.error(), app_lib::commands::kCompanionRefused) << refused << " from " << label;
    }
    // An unknown name keeps its own message even from a companion window, so a misspelt command is
    // not mistaken for a refused one.
    EXPECT_EQ(call("no_such_command", json::object(), label).error(),
              "Command no_such_command not found");
  }
  // Same name and arguments as the refused call above, so the label alone accounts for the
  // difference.
  EXPECT_FALSE(call("haptic", {{"pattern", "level"}}, "main").is_error());
}

TEST(CompanionDispatch, ThePopoverMayDictateAndSpeakButNeverRecord) {
  auto t =
      shell::testing::make_test_app(app_lib::make_builder(), app_lib::config::generate_context());
  auto call = [&](const char* name, json args, const char* label) {
    return shell::testing::call(*t.app, *t.platform, name, std::move(args), label);
  };
  EXPECT_FALSE(call("speech_availability", json::object(), "vessa-popover").is_error());
  EXPECT_FALSE(call("voice_status", json::object(), "vessa-popover").is_error());
  // A recording from the popover is refused before the command runs.
  EXPECT_EQ(call("speech_start", {{"record", "2026-03-10-0900"}}, "vessa-popover").error(),
            app_lib::commands::kMainOnlyRefused);
  // The expected constant matters here: a popover asking for recordings gets the main-only
  // refusal, not the general companion one.
  EXPECT_EQ(call("recording_chunks", {{"id", "2026-03-10-0900"}}, "vessa-popover").error(),
            app_lib::commands::kMainOnlyRefused);
  // The orb neither listens nor speaks.
  EXPECT_EQ(call("speech_start", json::object(), "vessa-orb").error(),
            app_lib::commands::kMainOnlyRefused);
  // The popover's identical call succeeds above, so the permission is per window and not shared by
  // the companions.
  EXPECT_EQ(call("voice_status", json::object(), "vessa-orb").error(),
            app_lib::commands::kCompanionRefused);
}

}  // namespace
