/*
 * Gives each test a freshly assembled application and clears the state that lives outside it.
 * SetUp resets the flags, builds the app and keeps a pointer to its test platform; TearDown
 * destroys the app and resets once more. Tests derive from the fixture and send commands through
 * it.
 */
#pragma once
// The application as start-up assembles it, on the display-less test platform.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "companion.hpp"
#include "config/app_config.hpp"
#include "lib.hpp"
#include "recordings.hpp"
#include "shell/log.hpp"
#include "shell/testing/test_platform.hpp"
#include "speech.hpp"
#include "support/log_capture.hpp"
#include "voice/pack.hpp"

namespace lumora_test {

using shell::json;
using shell::testing::CallResult;
using shell::testing::FakeWindow;

using LogCapture = lumora::testing::LogLines;

// These are globals, so a value left by one test would carry over to the next in the same process.
inline void reset_flags() {
  app_lib::speech::RECORDING_LIVE = false;
  app_lib::recordings::QUIT_BEGUN = false;
  app_lib::recordings::QUIT_FILED = false;
  app_lib::companion::QUITTING = false;
  app_lib::voice::pack::DOWNLOAD_CANCEL = false;
  app_lib::speech::session_slot().reset();
}

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_flags();
    auto made =
        shell::testing::make_test_app(app_lib::make_builder(), app_lib::config::generate_context());
    app = std::move(made.app);
    platform = made.platform;
  }
  void TearDown() override {
    // The app goes first, so flags it sets while shutting down are cleared by the reset after it.
    app.reset();
    reset_flags();
  }

  CallResult call(const std::string& command, shell::Payload args = json::object(),
                  const std::string& label = "main") {
    return shell::testing::call(*app, *platform, command, std::move(args), label);
  }

  /// Adds a window as the setup hook would, without its page.
  FakeWindow& add_window(const std::string& label) {
    shell::WindowConfig c;
    c.label = label;
    auto built = app->build_window({c, {}, {}});
    return static_cast<FakeWindow&>(*built.value());
  }

  std::unique_ptr<shell::App> app;
  // The fixture does not delete this; use it only while app lives.
  shell::testing::TestPlatform* platform = nullptr;
};

}  // namespace lumora_test
