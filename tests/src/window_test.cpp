/*
 * Checks how addresses are sorted into the application's own pages and everything else, and what
 * becomes of each kind. A table covers the sorting alone. The fixture tests put a recording opener
 * in place, pass addresses to the navigation and new-window handlers, and read the outcome from
 * the opened list and the captured log. The last tests build the main window from the
 * configuration, and from one whose window list was emptied.
 */
#include "window.hpp"

#include "support/app_fixture.hpp"

namespace lumora_test {
namespace {

using app_lib::window::is_app_origin;

TEST(IsAppOrigin, Table) {
  struct Case {
    const char* url;
    bool development;
    bool own;
  } cases[] = {
      {"lumora://localhost/index.html", false, true},
      {"lumora://localhost/", false, true},
      {"lumora://localhost:8080/index.html", false, true},  // the port is not looked at
      {"lumora://localhost/index.html?surface=orb#x", false, true},
      {"LUMORA://LOCALHOST/index.html", false, true},
      {"lumora://evil.example/index.html", false, false},
      {"lumora://user@localhost/index.html", false, false},
      {"lumora://user:pw@localhost/index.html", false, false},
      {"lumora://:pw@localhost/index.html", false, false},
      {"https://lumora.localhost/index.html", false, true},
      {"http://lumora.localhost/", false, true},
      {"https://lumora.localhost:443/", false, false},
      {"https://user@lumora.localhost/", false, false},
      {"https://example.com/", false, false},
      {"http://localhost:5173/", false, false},
      {"http://localhost:5173/", true, true},
      {"http://127.0.0.1:5173/", true, true},
      {"http://127.0.0.1:5174/", true, false},
      {"http://example.com:5173/", true, false},
      {"http://localhost/", true, false},
      {"mailto:tutor@uni.example", false, false},
      {"file:///etc/passwd", false, false},
      {"javascript:alert(1)", false, false},
      {"about:blank", false, false},
      {"//localhost/index.html", false, false},
      {"not a url", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    // Names the failing row by its address, since all rows share one expectation.
    SCOPED_TRACE(c.url);
    EXPECT_EQ(is_app_origin(c.url, c.development), c.own);
  }
}

class Navigation : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    app_lib::window::set_opener([this](const std::string& url) -> shell::Status {
      opened.push_back(url);
      // The address is recorded before the failure is returned, so opened also lists attempts that
      // failed.
      if (!fail_with.empty()) return shell::Status::failure(fail_with);
      return {};
    });
  }
  void TearDown() override {
    // The opener captures this fixture, so it has to be replaced before the fixture is destroyed;
    // otherwise a later call would reach a dead object.
    app_lib::window::set_opener({});
    AppFixture::TearDown();
  }
  shell::WindowBuilder handlers() { return app_lib::window::attach_handlers(*app, {}); }

  std::vector<std::string> opened;
  std::string fail_with;
  // Built with the fixture, before SetUp runs, so lines logged while the app is assembled are
  // captured too.
  LogCapture logs;
};

TEST_F(Navigation, OwnPagesStayOutsideLinksOpenInTheBrowser) {
  auto b = handlers();
  // The fragment does not change whose page it is.
  EXPECT_TRUE(b.on_navigation("lumora://localhost/index.html#/units"));
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(b.on_navigation("https://canvas.example.edu/courses/1"));
  EXPECT_FALSE(b.on_navigation("mailto:tutor@uni.example?subject=Hi"));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://canvas.example.edu/courses/1",
                                              "mailto:tutor@uni.example?subject=Hi"}));
}

TEST_F(Navigation, OtherSchemesAreRefusedAndLogged) {
  auto b = handlers();
  // The local server address is in the list too: the handlers are expected to run without
  // development mode here, so it is refused like other http links.
  for (const char* url : {"http://example.com/", "file:///etc/passwd", "ftp://x.example/",
                          "http://localhost:5173/"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(b.on_navigation(url));
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(logs.has("app_lib::window: refused a link with scheme http"));
  EXPECT_TRUE(logs.has("app_lib::window: refused a link with scheme file"));
  EXPECT_TRUE(logs.has("app_lib::window: refused a link with scheme ftp"));
}

TEST_F(Navigation, AFailedOpenIsLoggedWithHostOrScheme) {
  fail_with = "no browser";
  auto b = handlers();
  EXPECT_FALSE(b.on_navigation("https://docs.example.org/page"));
  EXPECT_FALSE(b.on_navigation("mailto:someone@example.org"));
  // The line names the host for https and just the scheme for mailto, not the page path or the
  // mail address.
  EXPECT_TRUE(logs.has("couldn't open docs.example.org in the browser (no browser)"));
  EXPECT_TRUE(logs.has("couldn't open mailto in the browser (no browser)"));
}

TEST_F(Navigation, NewWindowRequestsGoToTheOpener) {
  auto b = handlers();
  b.on_new_window("https://example.org/new");
  b.on_new_window("http://example.org/plain");
  // The plain http request is not passed on, so a single entry remains.
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/new"});
}

TEST_F(Navigation, BuildMainFromTheConfiguration) {
  ASSERT_TRUE(app_lib::window::build_main(*app).ok());
  // Fatal on purpose: built[0] below would be out of range without a window.
  ASSERT_EQ(platform->built.size(), 1u);
  const auto& built = platform->built[0];
  EXPECT_EQ(built.config.label, "main");
  EXPECT_EQ(built.config.title, "Lumora");
  EXPECT_EQ(built.config.url, "index.html");
  // Calling an empty std::function throws, so both handlers are tested before use.
  ASSERT_TRUE(built.on_navigation && built.on_new_window);
  EXPECT_FALSE(built.on_navigation("https://example.org/"));
  // A second build is refused: there is one main window.
  EXPECT_FALSE(app_lib::window::build_main(*app).ok());
}

// Makes its own app because the fixture assembles one from the unchanged configuration.
TEST(BuildMain, MissingEntryIsAnError) {
  auto context = app_lib::config::generate_context();
  context.windows.clear();
  auto made = shell::testing::make_test_app(app_lib::make_builder(), std::move(context));
  auto status = app_lib::window::build_main(*made.app);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "the configuration has no window named \"main\"");
}

}  // namespace
}  // namespace lumora_test
