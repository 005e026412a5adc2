// The two commands as the web layer calls them: the real application's dispatcher, settings.json
// in the data folder and the token in a real keychain (run under scripts/with-keyring.sh), with
// the learning platform played on 127.0.0.1.
#include <gtest/gtest.h>

#include <fstream>

#include "commands.hpp"
#include "config/app_config.hpp"
#include "fake_platform.hpp"
#include "lib.hpp"
#include "shell/testing/test_platform.hpp"
#include "support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using namespace canvas_testing;
using shell::json;

// Each test gets its own temporary home, application and played platform. The order of the members
// matters: vault is built from home.root, so home must come first, and app is destroyed before the
// platform and the home folder it was used with.
class CanvasCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application is made before anything is written, because the data folder that settings
    // writes to is taken from its paths.
    auto made =
        shell::testing::make_test_app(app_lib::make_builder(), app_lib::config::generate_context());
    app = std::move(made.app);
    shell = made.platform;
    data = app->paths().data_dir;
    fs::create_directories(vault);
    // The address ends in a slash on purpose. Requests still reach /api/v1/... with a single
    // slash, while an address with a longer path is refused further down.
    settings({{"canvasBaseUrl", platform.url(kSite) + "/"}, {"vaultPath", vault.string()}});
  }
  // The keychain is not part of the temporary home, so a token left behind would reach the next
  // test, and one of them starts by expecting none. The result is ignored, as some tests store no
  // token.
  void TearDown() override { call("secret_delete", {{"key", "canvas_token"}}); }

  // Replaces the whole file, so a key left out of values is gone afterwards. The stream is a
  // temporary that closes at the end of the statement, which puts the text on disk before the next
  // command runs. Tests also call this midway, and the running application has to pick up the
  // change.
  void settings(const json& values) {
    fs::create_directories(data);
    std::ofstream(data / "settings.json") << values.dump(2);
  }
  shell::testing::CallResult call(const char* command, json args) {
    return shell::testing::call(*app, *shell, command, std::move(args));
  }

  lumora::testing::TempHome home;
  fs::path vault = home.root / "Documents" / "Uni";
  FakePlatform platform;
  std::unique_ptr<shell::App> app;
  // Shares its name with the namespace. Writing shell:: inside the class still finds the
  // namespace, since lookup before :: passes over variables.
  shell::testing::TestPlatform* shell = nullptr;
  fs::path data;
};

TEST_F(CanvasCommands, RunAsTasks) {
  for (const char* name : {"canvas_request", "canvas_download", "canvas_token_check"}) {
    const auto* row = app_lib::commands::find(name);
    // find answers null for a name that is not in the table, so this must stop the test before row
    // is dereferenced.
    ASSERT_NE(row, nullptr) << name;
    EXPECT_EQ(row->kind, app_lib::commands::Kind::Task) << name;
  }
}

TEST_F(CanvasCommands, NothingIsSentWithoutASiteAndAToken) {
  const json request = {
      {"method", "GET"}, {"path", "/api/v1/users/self"}, {"query", json::array()}};
  // The null filename has to pass as not given: the call gets beyond its arguments and fails on
  // the token.
  const json download = {{"fileId", 42u}, {"destDir", vault.string()}, {"filename", nullptr}};
  EXPECT_EQ(call("canvas_request", request).error(), "Add your Canvas token in Settings");
  EXPECT_EQ(call("canvas_download", download).error(), "Add your Canvas token in Settings");

  // With a token in place, the address is the one thing left for the first message to complain
  // about.
  ASSERT_FALSE(call("secret_set", {{"key", "canvas_token"}, {"value", kToken}}).is_error());
  for (const char* site : {"http://canvas.quenby.edu.au", "https://canvas.evil.example",
                           "https://canvas.quenby.edu.au/courses"}) {
    // This drops vaultPath as well, yet the download still names the address, so the address is
    // judged before the folder.
    settings({{"canvasBaseUrl", site}});
    EXPECT_EQ(call("canvas_request", request).error(), "Invalid Canvas base URL in Settings");
    EXPECT_EQ(call("canvas_download", download).error(), "Invalid Canvas base URL in Settings");
  }

  // The last refused address is still in the settings, so this also shows that arguments are read
  // before the settings are judged.
  EXPECT_EQ(call("canvas_request", {{"method", "GET"}, {"path", "/api/v1/users/self"}}).error(),
            "invalid args `query` for command `canvas_request`: command canvas_request missing "
            "required key query");
  auto negative = call("canvas_download", {{"fileId", -1}, {"destDir", vault.string()}});
  EXPECT_TRUE(negative.error().starts_with("invalid args `fileId` for command `canvas_download`: "))
      << negative.error();
  EXPECT_TRUE(platform.requests().empty());
}

TEST_F(CanvasCommands, AnswerWithTheStoredToken) {
  // Stored with a space in front and a newline behind. The Authorization header checked below
  // carries the bare token, as a newline has no place in a header value.
  ASSERT_FALSE(
      call("secret_set", {{"key", "canvas_token"}, {"value", std::string(" ") + kToken + "\n"}})
          .is_error());
  platform.on(kSite, "/api/v1/users/self", Reply::with(200, R"({"id": 9, "short_name": "Ada"})"));
  // A download takes two requests: the file's record on kSite gives an address on kFiles, and the
  // content comes from there. With no filename in the call, display_name names the file.
  platform.on(kSite, "/api/v1/files/42",
              Reply::with(200, json({{"url", platform.url(kFiles, "/f/42")},
                                     {"display_name", "Week 1.pdf"},
                                     {"content-type", "application/pdf"}})
                                   .dump()));
  platform.on(kFiles, "/f/42", Reply::with(200, "%PDF-1.7"));

  auto asked =
      call("canvas_request", {{"method", "GET"},
                              {"path", "/api/v1/users/self"},
                              {"query", json::array({json::array({"include[]", "avatar_url"})})}});
  ASSERT_FALSE(asked.is_error()) << asked.error();
  EXPECT_EQ(
      asked.value(),
      json({{"status", 200}, {"body", {{"id", 9}, {"short_name", "Ada"}}}, {"link", nullptr}}));
  auto seen = platform.requests();
  ASSERT_EQ(seen.size(), 1u);
  // The brackets of include[] are percent-encoded in the query, as %5B and %5D.
  EXPECT_EQ(seen[0].target, "/api/v1/users/self?include%5B%5D=avatar_url");
  EXPECT_EQ(seen[0].header("Authorization"), std::string("Bearer ") + kToken);

  // Into the notes folder, and into the downloads folder of the data folder.
  for (fs::path dest : {vault / "COMP1000" / "Materials", data / "downloads" / "COMP1000"}) {
    auto got = call("canvas_download", {{"fileId", 42u}, {"destDir", dest.string()}});
    ASSERT_FALSE(got.is_error()) << dest << ": " << got.error();
    // canonical fails on a path that does not exist, so it has to run after the download has
    // created the folder. The answer holds the resolved path, which can differ from dest when a
    // link lies on the way.
    fs::path file = fs::canonical(dest) / "Week 1.pdf";
    // 8 is the length of the body "%PDF-1.7".
    EXPECT_EQ(got.value(),
              json({{"path", file.string()}, {"bytes", 8}, {"content_type", "application/pdf"}}));
    EXPECT_TRUE(fs::is_regular_file(file));
  }

  // The rest of the data folder belongs to the back end and the settings store.
  for (fs::path dest : {data, data / "voice" / "kokoro-1.0", home.root / "outside"}) {
    auto got = call("canvas_download",
                    {{"fileId", 42u}, {"destDir", dest.string()}, {"filename", "ai.json"}});
    EXPECT_EQ(got.error(),
              "Download destination must be inside your notes folder or the app data folder")
        << dest;
  }
  EXPECT_FALSE(fs::exists(data / "ai.json"));
  // Two downloads were allowed and three refused, so the refused ones never fetched any content.
  EXPECT_EQ(platform.requests_to(kFiles).size(), 2u);
}

TEST_F(CanvasCommands, ATokenIsCheckedWithoutBeingStored) {
  // A token the played site does not accept, so that the stored one and the checked one can be
  // told apart by the status they get.
  ASSERT_FALSE(call("secret_set", {{"key", "canvas_token"}, {"value", "working"}}).is_error());
  platform.on(kSite, "/api/v1/users/self", [](const Received& r) {
    return r.header("Authorization") == std::string("Bearer ") + kToken
               ? Reply::with(200, R"({"id": 9})")
               : Reply::with(401, R"({"errors": [{"message": "Invalid access token."}]})");
  });

  struct Case {
    std::string token;
    int status;
  };
  for (const Case& c : {Case{std::string(" ") + kToken + "\n", 200}, Case{"typo", 401}}) {
    auto got = call("canvas_token_check", {{"token", c.token}});
    ASSERT_FALSE(got.is_error()) << got.error();
    // A token turned down by the site is not an error of the command: the call succeeds and
    // reports 401.
    EXPECT_EQ(got.value(), json({{"status", c.status}})) << c.token;
  }
  EXPECT_EQ(platform.requests().size(), 2u);
  auto stored = call("secret_exists", {{"key", "canvas_token"}});
  EXPECT_EQ(stored.value(), json(true));

  // The stored token still answers for the requests that follow.
  auto asked = call("canvas_request",
                    {{"method", "GET"}, {"path", "/api/v1/users/self"}, {"query", json::array()}});
  // 401 means "working" was sent. Had the check saved kToken, which passed just above, this would
  // be 200.
  EXPECT_EQ(asked.value()["status"], 401);

  EXPECT_EQ(call("canvas_token_check", {{"token", "  "}}).error(), "Paste your token first");
  EXPECT_EQ(call("canvas_token_check", {{"token", std::string(513, 'a')}}).error(),
            "That token is too long");
  EXPECT_TRUE(call("canvas_token_check", json::object())
                  .error()
                  .starts_with("invalid args `token` for command `canvas_token_check`"));
  settings({{"canvasBaseUrl", "http://canvas.quenby.edu.au"}});
  EXPECT_EQ(call("canvas_token_check", {{"token", kToken}}).error(),
            "Invalid Canvas base URL in Settings");
  // Two checks and one request with the stored token make three. The blank, overlong and missing
  // tokens and the bad address sent nothing.
  EXPECT_EQ(platform.requests().size(), 3u);
}

// The system would stop at the NUL and write into the folder before it, which the path checks
// never judged.
TEST_F(CanvasCommands, ADestinationHoldingANulIsRefusedAndNothingIsWritten) {
  ASSERT_FALSE(call("secret_set", {{"key", "canvas_token"}, {"value", kToken}}).is_error());
  // The replies are in place so that a destination accepted by mistake would complete its download
  // and leave a file to be found.
  platform.on(
      kSite, "/api/v1/files/42",
      Reply::with(
          200,
          json({{"url", platform.url(kFiles, "/f/42")}, {"display_name", "Week 1.pdf"}}).dump()));
  platform.on(kFiles, "/f/42", Reply::with(200, "%PDF-1.7"));
  // The lengths are given because a plain literal would end at the NUL. The first path, read as a
  // whole, climbs from Uni over Documents to home.root / "outside"; cut at the NUL, it is the
  // notes folder itself.
  for (const std::string& dest : {vault.string() + std::string("\0/../../outside", 15),
                                  (vault / "Materials").string() + std::string("\0", 1)}) {
    auto got = call("canvas_download", {{"fileId", 42u}, {"destDir", dest}});
    EXPECT_TRUE(got.is_error()) << got.value().dump();
    EXPECT_NE(got.error().find("destDir"), std::string::npos) << got.error();
  }
  EXPECT_TRUE(fs::is_empty(vault));
  EXPECT_FALSE(fs::exists(home.root / "outside"));
  // The refusal comes while the arguments are read, before even the file's record is asked for.
  EXPECT_TRUE(platform.requests().empty());
}

}  // namespace
