/*
 * Checks how an exit request is treated while a recording is live: the run-event hook holds it
 * back, the main window is sent a quit event, and the real exit follows once the window answers or
 * a limit passes. The fixture runs the loop first so that the main window exists, then shortens
 * the limit to keep the waits brief. Tests make a request on the main thread, pump the platform
 * queue, and read the recorded quit codes, the window's scripts and the global flags.
 */
#include "exit.hpp"

#include <chrono>

#include "support/app_fixture.hpp"

namespace lumora_test {
namespace {

using namespace std::chrono_literals;

// Counts only begin_stop(), so a test can tell that the exit path started to stop the session;
// stop() leaves no trace.
struct FakeSession : app_lib::speech::Session {
  std::string label = "main";
  int stops_begun = 0;
  const std::string& owner() const override { return label; }
  void begin_stop() override { ++stops_begun; }
  void stop(bool) override {}
};

class ExitHandshake : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // Running the loop calls the setup hook, which builds the main window.
    app->run(&app_lib::exit::on_run_event);
    main = static_cast<FakeWindow*>(app->window("main").get());
    ASSERT_NE(main, nullptr);
    // A limit of 400 ms polled every 10 ms ends the unanswered case quickly. The setting lives
    // outside the fixture, so TearDown has to put it back for later tests.
    app_lib::exit::set_settle_timing({400ms, 10ms});
  }
  void TearDown() override {
    app_lib::exit::set_settle_timing({});
    AppFixture::TearDown();
  }

  /// An exit request from the main thread; true when it went through.
  bool request(std::optional<int> code) {
    // Comparing sizes judges this request alone, even when an earlier one has already quit: going
    // from 1 to 2 still counts.
    auto before = platform->quits.size();
    if (code)
      app->exit(*code);
    else
      app->exit_without_code();
    return platform->quits.size() > before;
  }

  int quit_events() const {
    int n = 0;
    // Each script adds 0 or 1, so the result is the number of scripts that carry the event.
    for (const auto& s : main->scripts()) n += s.find("\"recording://quit\"") != std::string::npos;
    return n;
  }

  /// Pumps the main queue, where the exit task's exit request arrives, until the app quits.
  bool wait_for_quit(std::chrono::milliseconds limit) {
    // A quit recorded earlier satisfies this at once, so waiting for a second one needs a check on
    // the size instead.
    return platform->pump_until([&] { return !platform->quits.empty(); }, limit);
  }

  FakeWindow* main = nullptr;
};

TEST_F(ExitHandshake, WithoutARecordingTheExitGoesThroughAtOnce) {
  auto session = std::make_shared<FakeSession>();
  app_lib::speech::session_slot() = session;
  EXPECT_TRUE(request(5));
  EXPECT_EQ(platform->quits, std::vector<int>{5});
  EXPECT_TRUE(app_lib::companion::QUITTING);
  EXPECT_EQ(session->stops_begun, 1);
  EXPECT_EQ(quit_events(), 0);
  EXPECT_FALSE(app_lib::recordings::QUIT_BEGUN);
}

TEST_F(ExitHandshake, ARecordingHoldsTheExitUntilTheMainWindowAnswers) {
  app_lib::speech::RECORDING_LIVE = true;
  auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(request(3));
  EXPECT_TRUE(app_lib::recordings::QUIT_BEGUN);
  EXPECT_FALSE(app_lib::companion::QUITTING);
  // The answer arrives 120 ms later, through the command.
  platform->pump_until([&] { return quit_events() == 1; }, 1s);
  std::this_thread::sleep_for(120ms);
  EXPECT_FALSE(call("recording_quit_done").is_error());
  ASSERT_TRUE(wait_for_quit(2s));
  auto took = std::chrono::steady_clock::now() - started;
  // Staying below the 400 ms limit shows that the answer, given after 120 ms, ended the wait and
  // not the timeout.
  EXPECT_LT(took, 350ms);
  EXPECT_EQ(platform->quits, std::vector<int>{3});
  EXPECT_EQ(quit_events(), 1);
  EXPECT_TRUE(app_lib::companion::QUITTING);
}

TEST_F(ExitHandshake, WithoutAnAnswerTheExitHappensAtTheLimitWithCodeZero) {
  app_lib::speech::RECORDING_LIVE = true;
  auto started = std::chrono::steady_clock::now();
  // A request without a code is recorded as code 0 when the delayed exit finally happens.
  EXPECT_FALSE(request(std::nullopt));
  ASSERT_TRUE(wait_for_quit(3s));
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, 400ms);
  EXPECT_LT(took, 1500ms);
  EXPECT_EQ(platform->quits, std::vector<int>{0});
  EXPECT_EQ(quit_events(), 1);
}

TEST_F(ExitHandshake, ASecondRequestDuringTheHandshakeGoesThrough) {
  app_lib::speech::RECORDING_LIVE = true;
  EXPECT_FALSE(request(0));
  // The first request has already begun the handshake, so this one is not held and quits within
  // the call.
  EXPECT_TRUE(request(0));
  EXPECT_EQ(platform->quits, std::vector<int>{0});
  // The handshake's own exit then goes through as well.
  EXPECT_TRUE(platform->pump_until([&] { return platform->quits.size() == 2; }, 2s));
}

TEST_F(ExitHandshake, ARestartIsNeverHeldBack) {
  app_lib::speech::RECORDING_LIVE = true;
  EXPECT_TRUE(request(shell::kRestartCode));
  EXPECT_FALSE(app_lib::recordings::QUIT_BEGUN);
  EXPECT_TRUE(app_lib::companion::QUITTING);
}

TEST_F(ExitHandshake, UpdateRestartSettlesThenRestarts) {
  LogCapture logs;
  app_lib::speech::RECORDING_LIVE = true;
  std::thread answer([&] {
    std::this_thread::sleep_for(100ms);
    app_lib::recordings::QUIT_FILED = true;
  });
  auto r = call("update_restart");
  // Joined before the first ASSERT: a failed ASSERT returns from the test, and destroying a thread
  // that is still joinable terminates the process.
  answer.join();
  ASSERT_TRUE(r.answered);
  EXPECT_TRUE(r.value().is_null());
  EXPECT_TRUE(app->restart_requested());
  platform->drain();
  EXPECT_EQ(quit_events(), 1);
  EXPECT_TRUE(logs.has("app_lib: relaunching to finish an update"));
}

TEST_F(ExitHandshake, UpdateRestartWithoutARecordingSendsNoQuitEvent) {
  LogCapture logs;
  auto r = call("update_restart");
  EXPECT_TRUE(r.value().is_null());
  EXPECT_TRUE(app->restart_requested());
  EXPECT_EQ(quit_events(), 0);
  EXPECT_TRUE(logs.has("app_lib: relaunching to finish an update"));
}

TEST(SettleTiming, DefaultsAreFourSecondsAndFiftyMilliseconds) {
  app_lib::recordings::SettleTiming t;
  EXPECT_EQ(t.limit, 4000ms);
  EXPECT_EQ(t.poll, 50ms);
}

}  // namespace
}  // namespace lumora_test
