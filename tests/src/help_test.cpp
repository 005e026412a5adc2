/*
 * Checks the help request from its text to its answer: validation and the exact JSON body, the
 * mapping of HTTP replies to result codes, the operating system name, and sending over HTTPS to a
 * server on loopback. The first tests call the pure functions directly. The sending tests then
 * start one server per case with a test certificate authority, and the command tests go through
 * the app's dispatcher to check how arguments are read.
 */
#include "help.hpp"

#include <fstream>

#include "support/app_fixture.hpp"

namespace lumora_test {
namespace {

using namespace app_lib::help;

const HelpDetails kDetails{"0.9.4", "Debian GNU/Linux 12"};

// Repeats the whole string, so repeat("é", 4000) is 4000 characters but 8000 bytes in UTF-8.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(HelpPrepare, MessageAndPlaceLimits) {
  // The message is trimmed first and may then hold 1 to 4000 characters, counted as characters and
  // not bytes: 4000 times é passes with 8000 bytes, while 4001 times a fails with fewer. The place
  // is trimmed too, and may hold 1 to 80 characters; capitals, inner spaces and accented letters
  // are refused, while lower-case letters, digits, underscore, hyphen and colon pass.
  struct Case {
    std::string message;
    std::string where;
    bool sent;
  } cases[] = {
      {"   ", "settings:help", false},
      {"", "settings:help", false},
      {repeat("é", 4000), "settings:help", true},
      {"  " + repeat("é", 4000) + "\n", "settings:help", true},
      {repeat("é", 4001), "settings:help", false},
      {repeat("a", 4001), "settings:help", false},
      {"Hello", "settings:help", true},
      {"Hello", "  settings:help  ", true},
      {"Hello", "Settings:help", false},
      {"Hello", "settings help", false},
      {"Hello", repeat("a", 80), true},
      {"Hello", repeat("a", 81), false},
      {"Hello", "", false},
      {"Hello", "a_b-c:9", true},
      {"Hello", "settings:héllo", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 12) + " / " + c.where);
    EXPECT_EQ(prepare({c.message, true, c.where}, kDetails).has_value(), c.sent);
  }
}

TEST(HelpPrepare, ExactBodies) {
  // Comparing the dumped text fixes the exact set of members, so an extra field in the body would
  // fail here.
  auto with = prepare({"  The sync is stuck \n", true, "settings:help"}, kDetails);
  ASSERT_TRUE(with);
  EXPECT_EQ(
      with->dump(),
      R"({"context":{"appVersion":"0.9.4","os":"Debian GNU/Linux 12","where":"settings:help"},"message":"The sync is stuck"})");
  // Without details the version and system are left out, and the place is replaced by "unshared"
  // although a valid one was given.
  auto without = prepare({"Hi", false, "settings:ai"}, kDetails);
  ASSERT_TRUE(without);
  EXPECT_EQ(without->dump(), R"({"context":{"where":"unshared"},"message":"Hi"})");
  // Without details the place must still pass its check.
  EXPECT_FALSE(prepare({"Hi", false, "Bad Place"}, kDetails));
}

TEST(HelpResultFor, StatusTable) {
  // Success needs both status 200 and a boolean true in "sent"; the string "yes" or a missing
  // member gives unavailable, and so does a 500 whose body claims success. The body with 60000
  // nested arrays is balanced JSON with "sent" set to true, yet it too must end as unavailable and
  // not exhaust the stack.
  struct Case {
    long status;
    std::string body;
    std::string json;
  } cases[] = {
      {200, R"({"sent":true})", R"({"ok":true})"},
      {200, R"({"sent":false})", R"({"ok":false,"code":"unavailable"})"},
      {200, "thanks!", R"({"ok":false,"code":"unavailable"})"},
      {200, R"({"sent":"yes"})", R"({"ok":false,"code":"unavailable"})"},
      {200, R"({})", R"({"ok":false,"code":"unavailable"})"},
      {200, R"({"sent":true,"x":)" + std::string(60000, '[') + std::string(60000, ']') + "}",
       R"({"ok":false,"code":"unavailable"})"},
      {400, "", R"({"ok":false,"code":"bad_request"})"},
      {413, "", R"({"ok":false,"code":"bad_request"})"},
      {422, "", R"({"ok":false,"code":"bad_request"})"},
      {429, "", R"({"ok":false,"code":"rate_limited"})"},
      {500, R"({"sent":true})", R"({"ok":false,"code":"unavailable"})"},
      {302, "", R"({"ok":false,"code":"unavailable"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    EXPECT_EQ(to_json(result_for(c.status, c.body)).dump(), c.json);
  }
}

TEST(HelpDetailsTest, SystemNameAndVersionFromOsRelease) {
  // Single and double quotes around a value are removed. A version is appended only when it is
  // plain and short: "40.1" is kept, while "24.04 LTS" and a version of 21 digits are dropped,
  // leaving the name alone. An empty file falls back to "Linux".
  struct Case {
    std::string file;
    std::string os;
  } cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n", "Debian GNU/Linux 12"},
      {"NAME=Fedora\nVERSION_ID=40.1\n", "Fedora 40.1"},
      {"NAME=\"Arch Linux\"\n", "Arch Linux"},
      {"NAME='Ubuntu'\nVERSION_ID=\"24.04 LTS\"\n", "Ubuntu"},
      {"NAME=X\nVERSION_ID=123456789012345678901\n", "X"},
      {"", "Linux"},
  };
  std::string path = ::testing::TempDir() + "/os-release";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.os);
    // The temporary stream truncates the previous case's file and is closed at the end of this
    // statement, so the text is on disk before details() reads it.
    std::ofstream(path) << c.file;
    auto d = details(path);
    EXPECT_EQ(d.app_version, "0.9.4");
    EXPECT_EQ(d.os, c.os);
  }
  EXPECT_EQ(details("/no/such/file").os, "Linux");
}

class HelpCommands : public AppFixture {};

TEST_F(HelpCommands, DetailsAnswerVersionThenOs) {
  auto r = call("help_details");
  ASSERT_FALSE(r.is_error());
  // Walking from begin() checks the order of the members, which a lookup by name would not show.
  auto it = r.value().begin();
  EXPECT_EQ(it.key(), "appVersion");
  EXPECT_EQ(*it, "0.9.4");
  EXPECT_EQ((++it).key(), "os");
}

}  // namespace
}  // namespace lumora_test

#include "support/loopback_server.hpp"

namespace lumora_test {
namespace {

using lumora::testing::LoopbackServer;
using lumora::testing::Received;
using lumora::testing::Reply;

// Sends through the real client code to a loopback server, with the test authority as the trusted
// root.
class HelpSend : public ::testing::Test {
 protected:
  // The static local creates the keys once and keeps them alive for the whole run, so servers can
  // hold a pointer to them.
  static const lumora::testing::TestPki& pki() {
    static auto p = lumora::testing::make_test_pki();
    return p;
  }
  SupportTarget target(const LoopbackServer& server,
                       std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    auto url = server.url("/");
    // The base address must not end in a slash, because send() adds the path: the server has to
    // see "/v1/help", not "//v1/help".
    url.pop_back();
    return SupportTarget{url, timeout, pki().ca_pem};
  }
  HelpRequest hello{"  The sync is stuck  ", true, "settings:help"};
};

TEST_F(HelpSend, SendsTheExactRequestAndReadsTheAnswer) {
  LogCapture logs;
  LoopbackServer server([](const Received&) { return Reply::with(200, R"({"sent":true})"); },
                        &pki());
  auto r = send(hello, target(server));
  EXPECT_EQ(to_json(r).dump(), R"({"ok":true})");
  auto got = server.requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "POST");
  EXPECT_EQ(got[0].target, "/v1/help");
  EXPECT_EQ(got[0].header("Content-Type"), "application/json");
  EXPECT_EQ(got[0].header("Accept"), "application/json");
  EXPECT_EQ(got[0].header("User-Agent"), "Lumora");
  auto body = shell::json::parse(got[0].body);
  EXPECT_EQ(body["message"], "The sync is stuck");
  EXPECT_EQ(body["context"]["where"], "settings:help");
  EXPECT_EQ(body["context"]["appVersion"], "0.9.4");
  EXPECT_TRUE(logs.has("app_lib::help: POST /v1/help 200 "));
  // The log names the method, path and status, but must not reveal the host.
  for (const auto& line : logs.lines())
    EXPECT_EQ(line.find("127.0.0.1"), std::string::npos) << line;
}

TEST_F(HelpSend, AnswerTable) {
  // Size is judged before status: a 429 with a short body is rate_limited, but with 9000 bytes,
  // above the 8192 limit, it is unavailable. A body that breaks off counts as a failed connection:
  // the head promises 100 bytes, only 7 arrive, and the result is offline.
  struct Case {
    Reply reply;
    const char* result;
  } cases[] = {
      {Reply::with(200, "thanks"), R"({"ok":false,"code":"unavailable"})"},
      {Reply::with(429, "slow down"), R"({"ok":false,"code":"rate_limited"})"},
      {Reply::with(429, std::string(9000, 'x')), R"({"ok":false,"code":"unavailable"})"},
      {Reply::with(500, R"({"sent":true})"), R"({"ok":false,"code":"unavailable"})"},
      {Reply::with(413, ""), R"({"ok":false,"code":"bad_request"})"},
      // No length given and more than 8192 bytes streamed.
      {Reply{{{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(9000, 'y'), {}}},
             false,
             true},
       R"({"ok":false,"code":"unavailable"})"},
      // The head, then the body breaks off.
      {Reply{{{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"sent\"", {}}}, false, true},
       R"({"ok":false,"code":"offline"})"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.result);
    LoopbackServer server([&](const Received&) { return c.reply; }, &pki());
    EXPECT_EQ(to_json(send(hello, target(server))).dump(), c.result);
  }
}

TEST_F(HelpSend, OversizedAndUnreachableAreLogged) {
  LogCapture logs;
  {
    LoopbackServer server([](const Received&) { return Reply::with(429, std::string(9000, 'x')); },
                          &pki());
    // The result is ignored because the answer table already covers this reply; only the log line
    // matters here.
    send(hello, target(server));
  }
  EXPECT_TRUE(logs.has("app_lib::help: POST /v1/help 429 oversized-body"));
  // Nothing is expected to listen on this port, so the connection itself fails and no status is
  // available to log.
  SupportTarget nowhere{"https://127.0.0.1:9", std::chrono::seconds(5), pki().ca_pem};
  EXPECT_EQ(to_json(send(hello, nowhere)).dump(), R"({"ok":false,"code":"offline"})");
  EXPECT_TRUE(logs.has("app_lib::help: POST /v1/help transport-error "));
}

TEST_F(HelpSend, ASilentServiceIsOfflineAtTheTimeOut) {
  LoopbackServer server([](const Received&) { return Reply::silent(); }, &pki());
  auto started = std::chrono::steady_clock::now();
  auto r = send(hello, target(server, std::chrono::milliseconds(400)));
  EXPECT_EQ(to_json(r).dump(), R"({"ok":false,"code":"offline"})");
  // The bound lies far below the 15 s default of target(), so passing it shows that the 400 ms
  // given here was used.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

TEST_F(HelpSend, ABadMessageSendsNothing) {
  LoopbackServer server([](const Received&) { return Reply::with(200, R"({"sent":true})"); },
                        &pki());
  EXPECT_EQ(to_json(send({"   ", true, "settings:help"}, target(server))).dump(),
            R"({"ok":false,"code":"bad_request"})");
  // Validation comes before any connection, so a bad message leaves no request on the server.
  EXPECT_TRUE(server.requests().empty());
}

class HelpSendCommand : public AppFixture {};

TEST_F(HelpSendCommand, TheRecordIsCheckedMemberByMember) {
  // Each record breaks one member, and the error must name the missing field or the wrong type.
  // These are faults of shape, answered as command errors before the content is looked at.
  struct Case {
    shell::json req;
    std::string error;
  } cases[] = {
      {{{"message", "hi"}, {"includeDetails", true}},
       "invalid args `req` for command `help_send`: missing field `context`"},
      {{{"message", 5}, {"includeDetails", true}, {"context", {{"where", "x"}}}},
       "invalid args `req` for command `help_send`: invalid type: integer `5`, expected a string"},
      {{{"message", "hi"}, {"includeDetails", "yes"}, {"context", {{"where", "x"}}}},
       "invalid args `req` for command `help_send`: invalid type: string \"yes\", expected a "
       "boolean"},
      {{{"message", "hi"}, {"includeDetails", true}, {"context", shell::json::object()}},
       "invalid args `req` for command `help_send`: missing field `where`"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.error);
    auto r = call("help_send", shell::json{{"req", c.req}});
    ASSERT_TRUE(r.is_error());
    EXPECT_EQ(r.error(), c.error);
  }
  // A request that fails the checks answers a result, not an error, and sends nothing.
  auto r = call("help_send", shell::json{{"req",
                                          {{"message", " "},
                                           {"includeDetails", false},
                                           {"context", {{"where", "settings:help"}}}}}});
  ASSERT_FALSE(r.is_error());
  EXPECT_EQ(r.value().dump(), R"({"ok":false,"code":"bad_request"})");
}

}  // namespace
}  // namespace lumora_test
