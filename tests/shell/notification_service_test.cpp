// Notifications through libnotify to a notification server of the test's own on a private
// session bus (run inside dbus-run-session).
#include <gtest/gtest.h>

#include "shell/plugins/notification/notification.hpp"
#include "support/fake_notifications.hpp"

namespace {

using lumora::testing::FakeNotificationServer;

// One server for the whole run: libnotify follows the name's first owner.
FakeNotificationServer& server(FakeNotificationServer::Options options) {
  static FakeNotificationServer s({});
  s.reset(std::move(options));
  return s;
}

TEST(DesktopNotifications, ABodyIsEscapedOnlyForAServerThatReadsMarkup) {
  const std::string body = "From <b>Dr A & B</b>: <a href=\"https://x.test\">open</a> <img src=/x>";
  struct Case {
    std::vector<std::string> caps;
    std::string shown;
  };
  for (const auto& c : std::vector<Case>{{{"body", "body-markup"},
                                          "From &lt;b&gt;Dr A &amp; B&lt;/b&gt;: &lt;a "
                                          "href=&quot;https://x.test&quot;&gt;open&lt;/a&gt; "
                                          "&lt;img src=/x&gt;"},
                                         {{"body"}, body}}) {
    auto& fake = server({c.caps, ""});
    ASSERT_TRUE(fake.ready());
    auto backend = shell::plugins::make_desktop_notifications("Lumora");
    ASSERT_TRUE(backend->show({"COMP1234 <due> soon", body}));
    auto notes = fake.notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].app, "Lumora");
    EXPECT_EQ(notes[0].summary, "COMP1234 <due> soon");  // a summary is plain text already
    EXPECT_EQ(notes[0].body, c.shown);
  }
}

TEST(DesktopNotifications, AServerThatRefusesIsAFailure) {
  ASSERT_TRUE(server({{"body"}, "too many notifications"}).ready());
  auto shown = shell::plugins::make_desktop_notifications("Lumora")->show({"t", "b"});
  ASSERT_FALSE(shown);
  EXPECT_NE(shown.error().find("too many notifications"), std::string::npos) << shown.error();
}

// Run on a bus of its own, where no server ever was.
TEST(DesktopNotifications, NoServerIsAFailure) {
  auto shown = shell::plugins::make_desktop_notifications("Lumora")->show({"t", "b"});
  EXPECT_FALSE(shown);
}

}  // namespace
