/*
 * Calls the speech commands as a page would, with the fakes of World in place of the microphone,
 * the recogniser and the permission prompts. A command answers at once with a value or an error
 * code, while segments and the end of a session come later. For those a fake task reports, the
 * work waits in the platform's queue, drain() runs it, and messages() finds the result among the
 * scripts sent to the window. The speech platform and the session slot are shared by the whole
 * process, so the fixture installs the fakes before each test and puts the desktop platform back
 * afterwards.
 */
#include "speech/linux/platform.hpp"
#include "src/speech/fakes.hpp"
#include "support/app_fixture.hpp"

namespace lumora_test {
namespace {

using speech::World;

// Adds the channel on which speech_start sends its events. The id 7 must match the one messages()
// searches for.
json with_channel(json args = json::object()) {
  args["onEvent"] = {{"__channel__", 7}};
  return args;
}

class SpeechCommands : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    app_lib::speech::use_platform(world.platform);
  }
  void TearDown() override {
    // The session goes first, while the application it posts to and the fakes it uses are still
    // alive.
    app_lib::speech::session_slot().reset();
    AppFixture::TearDown();
    app_lib::speech::use_platform(app_lib::speech::linux::desktop_platform());
  }

  /// Every channel message the main window's page received, in order.
  std::vector<std::string> messages(FakeWindow& main) {
    // Picks the scripts addressed to channel 7 and leaves out others the window was sent. The list
    // covers the window's whole life, so tests compare counts.
    std::vector<std::string> out;
    for (const auto& s : main.scripts())
      if (s.find(".channel(7,") != std::string::npos) out.push_back(s);
    return out;
  }

  // Its destructor also empties the session slot and clears RECORDING_LIVE.
  World world;
};

TEST_F(SpeechCommands, AStartStreamsSegmentsToThePageAndAStopEndsIt) {
  auto& main = add_window("main");
  // A null locale expresses no preference; en-US is the only one the fake world offers.
  auto started = call("speech_start", with_channel({{"locale", nullptr}}));
  ASSERT_FALSE(started.is_error()) << started.error();
  EXPECT_EQ(started.value()["locale"], "en-US");
  EXPECT_FALSE(started.value().contains("audioStartedAt"));
  // Calls the callback the session gave to the task. The text reaches the page only when the queue
  // is drained.
  world.recognizer->tasks.at(0)->report({std::string("go forward"), false, {}});
  platform->drain();
  auto got = messages(main);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0].find(R"("text":"go forward")"), std::string::npos);

  auto stopped = call("speech_stop", json{{"session", started.value()["session"]}});
  ASSERT_FALSE(stopped.is_error()) << stopped.error();
  EXPECT_TRUE(stopped.value().is_null());
  platform->drain();
  EXPECT_EQ(messages(main).size(), 1u);  // the stop waits for the task's final result
  // The final result releases the pending stop: one message closes the segment and another ends
  // the session, which makes three with the earlier partial.
  world.recognizer->tasks.at(0)->report({std::string("go forward"), true, {}});
  platform->drain();
  got = messages(main);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_NE(got[1].find(R"("final":true)"), std::string::npos);
  EXPECT_NE(got[2].find(R"("kind":"ended")"), std::string::npos);
}

// The id is checked before the permissions are even read, so a malformed one cannot cause a prompt
// and leaves no session behind.
TEST_F(SpeechCommands, ABadRecordingIdAnswersUnknownBeforeAnyPrompt) {
  auto r = call("speech_start", with_channel({{"record", "rec-1"}}));
  EXPECT_EQ(r.error(), "unknown");
  EXPECT_TRUE(world.permissions->calls.empty());
  EXPECT_FALSE(app_lib::speech::session_slot());
}

TEST_F(SpeechCommands, RefusedGrantsAnswerPermissionDenied) {
  // The speech grant keeps its default of Authorized, so the refusal comes from the microphone
  // alone.
  world.permissions->mic_grant = app_lib::speech::Grant::Denied;
  auto r = call("speech_start", with_channel());
  EXPECT_EQ(r.error(), "permission_denied");
  EXPECT_FALSE(app_lib::speech::session_slot());
}

TEST_F(SpeechCommands, OnlyTheMainWindowReachesTheMicrophoneAndTheRecordings) {
  add_window("main");
  add_window("notes-preview");
  for (const char* label : {"notes-preview", "vessa-orb"}) {
    EXPECT_EQ(call("speech_start", with_channel(), label).error(), "permission_denied") << label;
    EXPECT_EQ(call("speech_stop", json{{"session", 1}}, label).error(), "permission_denied");
    EXPECT_EQ(call("recording_quit_done", json::object(), label).error(), "permission_denied");
  }
  // The popover dictates for its conversation with Vessa, but never records.
  json recording = with_channel();
  // A well-formed id, so the refusal is due to the window; a malformed one would answer unknown.
  recording["record"] = "2026-03-10-0900";
  EXPECT_EQ(call("speech_start", recording, "vessa-popover").error(), "permission_denied");
  EXPECT_EQ(call("recording_quit_done", json::object(), "vessa-popover").error(),
            "permission_denied");
  EXPECT_TRUE(world.permissions->calls.empty());
  // A refused recording_quit_done must leave no trace, and this flag shows it had no effect.
  EXPECT_FALSE(app_lib::recordings::QUIT_FILED);
  EXPECT_FALSE(app_lib::speech::session_slot());
  // The same arguments succeed for the default caller, so it was the label that refused the
  // others.
  EXPECT_FALSE(call("speech_start", with_channel()).is_error());
}

TEST_F(SpeechCommands, AStopOfASessionThatIsNotLiveAnswersNull) {
  auto& main = add_window("main");
  auto started = call("speech_start", with_channel());
  // One more than the live id, so it matches no session. The answer is null, not an error, and the
  // live session goes on: no ended message follows.
  auto r =
      call("speech_stop", json{{"session", started.value()["session"].get<std::uint64_t>() + 1}});
  EXPECT_TRUE(r.value().is_null());
  platform->drain();
  EXPECT_TRUE(messages(main).empty());
  EXPECT_TRUE(call("speech_stop", json{{"session", 5}}).value().is_null());
}

// The cases fix which answer wins. A missing model comes before authorised grants, a restricted
// microphone beats a denied speech grant, and absent audio media gives restricted although both
// grants are there.
TEST_F(SpeechCommands, AvailabilityAsksTheRecogniserAndThePermissions) {
  using G = app_lib::speech::Grant;
  struct Case {
    bool model;
    G speech, mic;
    bool media;
    const char* want;
  } cases[] = {
      {true, G::Authorized, G::Authorized, true, "available"},
      {false, G::Authorized, G::Authorized, true, "on_device_unavailable"},
      {true, G::NotDetermined, G::Authorized, true, "permission_undetermined"},
      {true, G::Denied, G::Restricted, true, "restricted"},
      {true, G::Authorized, G::Authorized, false, "restricted"},
  };
  for (const auto& c : cases) {
    // With no locales the fake platform returns no recogniser at all.
    world.locales = c.model ? std::set<std::string>{"en-US"} : std::set<std::string>{};
    world.permissions->speech_grant = c.speech;
    world.permissions->mic_grant = c.mic;
    world.permissions->audio_media = c.media;
    EXPECT_EQ(call("speech_availability").value(), c.want);
  }
}

TEST_F(SpeechCommands, ReloadingOrClosingTheWebViewEndsItsSessionWithEndedOnly) {
  auto& main = add_window("main");
  for (bool reload : {true, false}) {
    auto started = call("speech_start", with_channel());
    ASSERT_FALSE(started.is_error());
    // Messages pile up over both rounds, so each round compares with its own starting count.
    auto before = messages(main).size();
    if (reload) {
      app->handle_page_load("main", shell::PageLoad::Started);
    } else {
      shell::WindowEvent destroyed{shell::WindowEvent::Kind::Destroyed};
      app->handle_window_event(main, destroyed);
    }
    platform->drain();
    // The slot must be free again, or the second round could not start a session.
    EXPECT_FALSE(app_lib::speech::session_slot()) << reload;
    auto got = messages(main);
    // Exactly one more message, so no error or segment goes out along with the ended one.
    ASSERT_EQ(got.size(), before + 1) << reload;
    EXPECT_NE(got.back().find(R"("kind":"ended")"), std::string::npos);
  }
}

}  // namespace
}  // namespace lumora_test
