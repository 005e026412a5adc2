/*
 * Checks accelerator parsing, then the global shortcut and notification plugins, both by direct
 * calls and by commands sent under a window label. Fake backends replace the desktop: one keeps
 * the press callbacks so that a test can fire them, the other records notices or refuses them. The
 * fixture moves the backends into the plugins and the plugins into the app, keeping plain pointers
 * to look inside. Permissions are granted to one window label, so the label passed with a command
 * decides whether it gets through.
 */
#include <gtest/gtest.h>

#include "shell/accelerator.hpp"
#include "shell/app.hpp"
#include "shell/plugins/global_shortcut/global_shortcut.hpp"
#include "shell/plugins/notification/notification.hpp"
#include "shell/testing/test_platform.hpp"

namespace {

using shell::Accelerator;
using shell::json;
using shell::plugins::GlobalShortcut;
using shell::plugins::Notifications;

TEST(Accelerator, ReadsModifiersAndKeysAsTheDesktopNamesThem) {
  struct Case {
    const char* text;
    std::string canonical;  // empty: refused
  };
  // Modifiers come out in a fixed order however they were typed, so Shift+Ctrl+o becomes
  // Ctrl+Shift+O. Cmd reads as Ctrl and Option as Alt, and letter case is ignored. An unknown
  // modifier, a missing key after the last plus or a key such as OO refuses the whole text.
  for (const auto& c : std::vector<Case>{
           {"CmdOrCtrl+Shift+O", "Ctrl+Shift+O"},
           {"commandorcontrol+shift+o", "Ctrl+Shift+O"},
           {"Cmd+Q", "Ctrl+Q"},
           {"Shift+Ctrl+o", "Ctrl+Shift+O"},
           {"Alt+Super+F5", "Alt+Super+F5"},
           {"Option+space", "Alt+Space"},
           {"Ctrl+Hyper+O", ""},
           {"Ctrl+Shift+", ""},
           {"Ctrl+OO", ""},
           {"", ""},
       }) {
    auto parsed = Accelerator::parse(c.text);
    if (c.canonical.empty()) {
      EXPECT_FALSE(parsed) << c.text;
    } else {
      ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
      EXPECT_EQ(parsed->text(), c.canonical) << c.text;
    }
  }
}

// Stores callbacks under the canonical text, so spellings that parse alike share one entry. grab
// overwrites and succeeds even for a key already held, so refusing a duplicate is left to the
// plugin.
struct FakeKeys : shell::plugins::ShortcutBackend {
  std::map<std::string, std::function<void()>> held;
  shell::Status grab(const Accelerator& a, std::function<void()> on_press) override {
    held[a.text()] = std::move(on_press);
    return {};
  }
  void release(const Accelerator& a) override { held.erase(a.text()); }
};

struct FakeNotices : shell::plugins::NotificationBackend {
  std::vector<shell::plugins::Notification> shown;
  // While this is not empty, show fails with this text and records nothing.
  std::string refuse;
  shell::Status show(const shell::plugins::Notification& n) override {
    if (!refuse.empty()) return shell::Status::failure(refuse);
    shown.push_back(n);
    return {};
  }
};

class DesktopPlugins : public ::testing::Test {
 protected:
  void SetUp() override {
    auto keys = std::make_unique<FakeKeys>();
    auto notices = std::make_unique<FakeNotices>();
    // Taken before the unique pointers are moved away; the fixture does not own the backends after
    // that.
    keys_ = keys.get();
    notices_ = notices.get();
    shell::Context c;
    // A window granted both plugins, which no window of the application is.
    c.capabilities = {{"test",
                       "",
                       {"granted"},
                       {"global-shortcut:allow-register", "global-shortcut:allow-is-registered",
                        "notification:allow-notify"},
                       json::object()}};
    shell::Builder b;
    b.plugin(std::make_unique<GlobalShortcut>(std::move(keys)))
        .plugin(std::make_unique<Notifications>(std::move(notices)));
    app_ = shell::testing::make_test_app(std::move(b), std::move(c));
    shell::WindowConfig w;
    // Has to match the label in the capability above, or the calls made under it would be refused.
    w.label = "granted";
    app_.app->build_window({w, {}, {}});
  }
  shell::testing::CallResult call(const std::string& cmd, json args,
                                  const std::string& label = "granted") {
    return shell::testing::call(*app_.app, *app_.platform, cmd, std::move(args), label);
  }
  GlobalShortcut& shortcuts() {
    // Casting to a reference throws std::bad_cast if the plugin is of another type, so a wrong
    // type cannot pass unnoticed.
    return dynamic_cast<GlobalShortcut&>(*app_.app->plugin("global-shortcut"));
  }

  FakeKeys* keys_ = nullptr;
  FakeNotices* notices_ = nullptr;
  shell::testing::TestApp app_;
};

TEST_F(DesktopPlugins, AShortcutIsRegisteredOnceAndReleasedWhenUnregistered) {
  int presses = 0;
  auto handler = [&](shell::App&, const shell::plugins::ShortcutEvent& e) {
    // The event carries the spelling used at registration, not the canonical Ctrl+Shift+O.
    EXPECT_EQ(e.shortcut, "CmdOrCtrl+Shift+O");
    ++presses;
  };
  ASSERT_TRUE(shortcuts().register_shortcut("CmdOrCtrl+Shift+O", handler));
  // Another spelling of the same keys: CmdOrCtrl parses to Ctrl, so this must count as a
  // duplicate.
  auto again = shortcuts().register_shortcut("Ctrl+Shift+O", handler);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "Ctrl+Shift+O is already registered");
  EXPECT_FALSE(shortcuts().register_shortcut("Ctrl+Shift+", handler));
  // Plays the desktop's part by running the stored callback; at throws if the plugin never grabbed
  // the key under its canonical text.
  keys_->held.at("Ctrl+Shift+O")();
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(shortcuts().is_registered("ctrl+shift+o"));
  ASSERT_TRUE(shortcuts().unregister("CmdOrCtrl+Shift+O"));
  // Forgetting the shortcut inside the plugin is not enough; the backend must have released the
  // key as well.
  EXPECT_TRUE(keys_->held.empty());
  EXPECT_FALSE(shortcuts().is_registered("CmdOrCtrl+Shift+O"));
}

TEST_F(DesktopPlugins, PagesReachThePluginsOnlyWhereACapabilityGrantsThem) {
  // The capability names only the granted window, so this label is refused, and the error tells
  // which permission would be needed.
  auto refused = call("plugin:global-shortcut|is_registered", {{"shortcut", "Ctrl+K"}}, "main");
  EXPECT_EQ(refused.error(),
            "global-shortcut.is_registered not allowed. Permissions associated with this command: "
            "global-shortcut:allow-is-registered");
  EXPECT_TRUE(call("plugin:notification|notify", {{"options", {{"title", "x"}}}}, "vessa-popover")
                  .is_error());

  // A page cannot pass a function, so its handler travels as a channel id. The 3 given here is the
  // 3 expected in the script that reports the press.
  auto registered = call("plugin:global-shortcut|register",
                         {{"shortcuts", {"Alt+K"}}, {"handler", {{"__channel__", 3u}}}});
  ASSERT_FALSE(registered.is_error()) << registered.error();
  EXPECT_EQ(call("plugin:global-shortcut|is_registered", {{"shortcut", "Alt+K"}}).value(), true);
  keys_->held.at("Alt+K")();
  // Drains the platform before the scripts are counted, so that work the press left waiting has
  // been done.
  app_.platform->drain();
  auto* w = dynamic_cast<shell::testing::FakeWindow*>(app_.app->window("granted").get());
  ASSERT_EQ(w->scripts().size(), 1u);
  EXPECT_NE(w->scripts()[0].find("channel(3,{\"shortcut\":\"Alt+K\",\"state\":\"Pressed\"})"),
            std::string::npos)
      << w->scripts()[0];

  auto shown =
      call("plugin:notification|notify", {{"options", {{"title", "Class soon"}, {"body", "B"}}}});
  ASSERT_FALSE(shown.is_error()) << shown.error();
  // Exactly one: the notice refused above for lack of permission must not have reached the
  // backend.
  ASSERT_EQ(notices_->shown.size(), 1u);
  EXPECT_EQ(notices_->shown[0].title, "Class soon");
  EXPECT_EQ(notices_->shown[0].body, "B");
  // From here the backend fails, and its message must reach the caller unchanged.
  notices_->refuse = "org.freedesktop.Notifications was not provided by any .service files";
  EXPECT_EQ(call("plugin:notification|notify", {{"options", {{"title", "x"}}}}).error(),
            "org.freedesktop.Notifications was not provided by any .service files");
}

}  // namespace
