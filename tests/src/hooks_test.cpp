/*
 * Checks the app's smaller hooks and commands: page loads and dead web processes end the speech
 * session of their own web view, the orb moves by a drag delta, two commands only set flags, and
 * window events hide or close the companion windows. Tests call the app's handlers directly or go
 * through the dispatcher, drain the main queue where work may be waiting there, and then read the
 * fake windows and global flags.
 */
#include "support/app_fixture.hpp"

namespace lumora_test {
namespace {

// The label given here is what the hooks match against the web view's label, and stop() is counted
// to show that the session was ended.
struct OwnedSession : app_lib::speech::Session {
  explicit OwnedSession(std::string l) : label(std::move(l)) {}
  std::string label;
  int stopped = 0;
  const std::string& owner() const override { return label; }
  void begin_stop() override {}
  void stop(bool) override { ++stopped; }
};

class WebViewHooks : public AppFixture {};

TEST_F(WebViewHooks, AStartedLoadEndsOnlyTheSessionOfThatWebView) {
  auto session = std::make_shared<OwnedSession>("main");
  app_lib::speech::session_slot() = session;
  app->handle_page_load("vessa-popover", shell::PageLoad::Started);
  // Draining before the check matters: without it, a count of 0 could just mean that the stop was
  // still queued.
  platform->drain();
  EXPECT_EQ(session->stopped, 0);
  EXPECT_EQ(app_lib::speech::session_slot(), session);

  app->handle_page_load("main", shell::PageLoad::Finished);
  platform->drain();
  EXPECT_EQ(session->stopped, 0);

  app->handle_page_load("main", shell::PageLoad::Started);
  platform->drain();
  EXPECT_EQ(session->stopped, 1);
  // The slot is emptied as well, so the ended session cannot be found again.
  EXPECT_EQ(app_lib::speech::session_slot(), nullptr);
}

TEST_F(WebViewHooks, AKilledWebProcessEndsItsSessionAndIsNotReloaded) {
  auto session = std::make_shared<OwnedSession>("vessa-popover");
  app_lib::speech::session_slot() = session;
  // True means the hook handled it, so the platform does not reload the web view.
  EXPECT_TRUE(app->handle_content_terminated("vessa-popover"));
  platform->drain();
  EXPECT_EQ(session->stopped, 1);
}

TEST(WebViewHooksDefault, WithoutAHookThePlatformReloads) {
  // A builder without any hooks: false leaves the reload to the platform.
  shell::Builder bare;
  auto made = shell::testing::make_test_app(std::move(bare), app_lib::config::generate_context());
  EXPECT_FALSE(made.app->handle_content_terminated("main"));
}

class OrbDrag : public AppFixture {};

TEST_F(OrbDrag, MovesByALogicalDeltaFromThePhysicalPosition) {
  auto& orb = add_window("vessa-orb");
  orb.position = shell::PhysicalPosition{200, 100};
  orb.scale = 2.0;
  auto r = call("vessa_orb_drag", json{{"dx", 10}, {"dy", -4}});
  ASSERT_FALSE(r.is_error()) << r.error();
  EXPECT_TRUE(r.value().is_null());
  ASSERT_TRUE(orb.last_logical_position.has_value());
  // The physical position is divided by the scale before the delta is added: 200 / 2 + 10 = 110,
  // and 100 / 2 - 4 = 46.
  EXPECT_DOUBLE_EQ(orb.last_logical_position->first, 110);
  EXPECT_DOUBLE_EQ(orb.last_logical_position->second, 46);
}

TEST_F(OrbDrag, UnreadableScaleCountsAsOneAndFailuresStillAnswerNull) {
  auto& orb = add_window("vessa-orb");
  orb.position = shell::PhysicalPosition{30, 40};
  // With no scale to read, 1 is used, so x becomes 30 / 1 + 1.5 = 31.5.
  orb.scale.reset();
  EXPECT_TRUE(call("vessa_orb_drag", json{{"dx", 1.5}, {"dy", 2}}).value().is_null());
  EXPECT_DOUBLE_EQ(orb.last_logical_position->first, 31.5);
  EXPECT_DOUBLE_EQ(orb.last_logical_position->second, 42);

  // Cleared so that the position from the first drag cannot pass for a new move. With no current
  // position there is nothing to add to, and the orb stays put.
  orb.last_logical_position.reset();
  orb.position.reset();
  EXPECT_TRUE(call("vessa_orb_drag", json{{"dx", 1}, {"dy", 1}}).value().is_null());
  EXPECT_FALSE(orb.last_logical_position.has_value());

  orb.position = shell::PhysicalPosition{0, 0};
  orb.fail_set_position = true;
  auto r = call("vessa_orb_drag", json{{"dx", 1}, {"dy", 1}});
  EXPECT_FALSE(r.is_error());
}

TEST_F(OrbDrag, WithoutAnOrbItAnswersNull) {
  auto r = call("vessa_orb_drag", json{{"dx", 10}, {"dy", -4}});
  EXPECT_FALSE(r.is_error());
  EXPECT_TRUE(r.value().is_null());
}

class SmallCommands : public AppFixture {};

TEST_F(SmallCommands, VoiceDownloadCancelSetsTheFlagAndReadsNothing) {
  // Raw bytes take the place of a JSON object to show that the command succeeds whatever its body
  // holds.
  auto r = call("voice_download_cancel", shell::Bytes{9, 9});
  EXPECT_FALSE(r.is_error());
  EXPECT_TRUE(app_lib::voice::pack::DOWNLOAD_CANCEL);
}

TEST_F(SmallCommands, RecordingQuitDoneSetsTheFiledFlag) {
  EXPECT_TRUE(call("recording_quit_done").value().is_null());
  // This is the flag that the exit handshake waits for.
  EXPECT_TRUE(app_lib::recordings::QUIT_FILED);
}

class CompanionWindows : public AppFixture {};

TEST_F(CompanionWindows, ClosingMainHidesItUnlessQuitting) {
  auto& main = add_window("main");
  main.visible = true;
  shell::WindowEvent close{shell::WindowEvent::Kind::CloseRequested};
  app->handle_window_event(main, close);
  EXPECT_TRUE(close.close_prevented);
  EXPECT_FALSE(main.visible);

  app_lib::companion::QUITTING = true;
  // A fresh event is needed, because close_prevented stays true on the first one.
  shell::WindowEvent again{shell::WindowEvent::Kind::CloseRequested};
  app->handle_window_event(main, again);
  EXPECT_FALSE(again.close_prevented);
}

TEST_F(CompanionWindows, ThePopoverHidesWhenItLosesFocus) {
  auto& popover = add_window("vessa-popover");
  auto& orb = add_window("vessa-orb");
  popover.visible = orb.visible = true;
  shell::WindowEvent blur{shell::WindowEvent::Kind::Unfocused};
  // The orb gets the same event first, to show that losing focus hides the popover only.
  app->handle_window_event(orb, blur);
  EXPECT_TRUE(orb.visible);
  app->handle_window_event(popover, blur);
  EXPECT_FALSE(popover.visible);
  shell::WindowEvent close{shell::WindowEvent::Kind::CloseRequested};
  app->handle_window_event(popover, close);
  // Unlike the main window, the popover may really close.
  EXPECT_FALSE(close.close_prevented);
}

}  // namespace
}  // namespace lumora_test
