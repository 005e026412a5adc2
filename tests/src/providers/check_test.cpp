/*
 * Checks provider keys against a loopback server and pins the request sent, the models read back
 * and the verdict for each kind of failure. key_check takes the key from a fake keychain,
 * candidate_check takes one that is not stored, and ai_key_check picks between them by its
 * arguments. An outer error means that no check could be made, as with a failing keychain or an
 * unusable candidate. A rejected key, a missing one or a silent server is instead a proper result
 * with ok false and a detail. The log lines of each test are captured, so they can be searched for
 * keys and addresses.
 */
#include "providers/check.hpp"

#include <gtest/gtest.h>

#include "commands.hpp"
#include "config/app_config.hpp"
#include "lib.hpp"
#include "shell/testing/test_platform.hpp"
#include "support/fakes.hpp"
#include "support/loopback_server.hpp"

namespace app_lib::providers {
namespace {

using namespace std::chrono_literals;
using lumora::testing::Connection;
using lumora::testing::LoopbackServer;
using testing_support::Call;
using testing_support::Keychain;
using testing_support::LogLines;

// Points the four providers at the same server, so a test can run any of them without caring which
// base it uses. The roots stay unset unless a test brings its own certificate authority.
Endpoints all_at(const std::string& base, std::optional<std::string> roots = {}) {
  return Endpoints({base, base, base, base}, std::move(roots));
}

// Without a line ending, find returns npos and the whole text comes back.
std::string request_line(const std::string& raw) { return raw.substr(0, raw.find("\r\n")); }

// Entries that are unusable are skipped one by one, without giving up the list: an empty id, a
// missing one, a number, one with a space and a loose string. Duplicates are kept, so the same id
// appears twice in the result.
TEST(ModelIds, PicksValidIdsInOrder) {
  json listed = {{"data",
                  {{{"id", "claude-opus-5"}},
                   {{"id", ""}},
                   {{"name", "no id"}},
                   {{"id", 5}},
                   {{"id", "has space"}},
                   {{"id", "claude-opus-5"}},
                   "loose"}}};
  for (Provider p : {Provider::Anthropic, Provider::OpenAI, Provider::Xai})
    EXPECT_EQ(model_ids(p, listed), (std::vector<std::string>{"claude-opus-5", "claude-opus-5"}));
  // A Gemini entry needs both the "models/" prefix and generateContent among its methods; a tuned
  // model or one that only embeds is left out. The prefix is removed as often as it occurs, so
  // "models/models/gemini-x" gives "gemini-x".
  json gemini = {
      {"models",
       {{{"name", "models/gemini-2.5-pro"},
         {"supportedGenerationMethods", {"generateContent", "countTokens"}}},
        {{"name", "models/embedding-001"}, {"supportedGenerationMethods", {"embedContent"}}},
        {{"name", "models/models/gemini-x"}, {"supportedGenerationMethods", {"generateContent"}}},
        {{"name", "tunedModels/mine"}, {"supportedGenerationMethods", {"generateContent"}}},
        {{"name", 3}, {"supportedGenerationMethods", {"generateContent"}}},
        {{"name", "models/no-methods"}}}}};
  EXPECT_EQ(model_ids(Provider::Gemini, gemini),
            (std::vector<std::string>{"gemini-2.5-pro", "gemini-x"}));
  // Each reader looks only for its own list, so another provider's answer, a JSON null or a `data`
  // that is not a list gives no models and no failure.
  EXPECT_TRUE(model_ids(Provider::Gemini, listed).empty());
  EXPECT_TRUE(model_ids(Provider::OpenAI, gemini).empty());
  EXPECT_TRUE(model_ids(Provider::OpenAI, nullptr).empty());
  EXPECT_TRUE(model_ids(Provider::OpenAI, {{"data", "x"}}).empty());
}

// Every test starts with its own fake keychain, with no key in it until store is called, and with
// its own log capture.
class KeyCheckTest : public ::testing::Test {
 protected:
  Keychain keychain;
  LogLines logs;

  // The key goes under the provider's account name, where key_check looks for it. A failed ASSERT
  // here ends this helper only, not the test that called it.
  void store(Provider p, const std::string& key) {
    ASSERT_TRUE(keychain.secrets.secret_set(p.account(), key));
  }
};

TEST_F(KeyCheckTest, ListsEachProvidersModelsWithItsKey) {
  struct Case {
    Provider provider;
    std::string line;
    std::string auth;
    std::string answer;
    std::vector<std::string> models;
  };
  // Each row gives the exact request line and header bytes. The header text includes its line
  // ending, so a key with anything after it would not match; for Anthropic the version header must
  // follow the key directly.
  std::vector<Case> cases = {
      {Provider::Anthropic,
       "GET /v1/models?limit=100 HTTP/1.1",
       "x-api-key: key-anthropic\r\nanthropic-version: 2023-06-01\r\n",
       R"({"data":[{"id":"claude-opus-5"},{"id":"claude-sonnet-5"}],"has_more":false})",
       {"claude-opus-5", "claude-sonnet-5"}},
      {Provider::OpenAI,
       "GET /v1/models HTTP/1.1",
       "authorization: Bearer key-openai\r\n",
       R"({"object":"list","data":[{"id":"gpt-5"}]})",
       {"gpt-5"}},
      {Provider::Gemini,
       "GET /v1beta/models?pageSize=1000 HTTP/1.1",
       "x-goog-api-key: key-gemini\r\n",
       R"({"models":[{"name":"models/gemini-2.5-flash","supportedGenerationMethods":["generateContent"]}]})",
       {"gemini-2.5-flash"}},
      {Provider::Xai,
       "GET /v1/models HTTP/1.1",
       "authorization: Bearer key-xai\r\n",
       R"({"data":[{"id":"grok-4"}]})",
       {"grok-4"}},
  };
  for (const auto& c : cases) {
    LoopbackServer server([&](Connection& conn) { conn.respond(200, c.answer); });
    // The provider's id is part of the key, so a check that read another provider's account would
    // send the wrong header. The shared start "key-" also lets one search below cover all four
    // keys.
    store(c.provider, "key-" + std::string(c.provider.id()));
    auto checked = key_check(c.provider, keychain.secrets, all_at(server.base()), 5s);
    ASSERT_TRUE(checked) << checked.error();
    EXPECT_TRUE(checked->ok);
    EXPECT_EQ(checked->models, c.models);
    // The dumped text also shows that a good result has no `detail` member at all.
    EXPECT_EQ(checked->to_json().dump(), R"({"ok":true,"models":)" + json(c.models).dump() + "}");
    // A check costs one request. This must be an ASSERT, because the next line reads the first
    // entry.
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string raw = server.requests()[0].raw;
    EXPECT_EQ(request_line(raw), c.line);
    EXPECT_NE(raw.find(c.auth), std::string::npos) << raw;
  }
  auto lines = logs.all();
  // The log tells the provider, the operation and the status. The two searches below make sure
  // that it holds neither a key nor the address that was called.
  EXPECT_NE(lines.find("app_lib::providers GET gemini models 200 "), std::string::npos) << lines;
  EXPECT_EQ(lines.find("key-"), std::string::npos);
  EXPECT_EQ(lines.find("127.0.0.1"), std::string::npos);
}

TEST_F(KeyCheckTest, OverTls) {
  auto pki = lumora::testing::make_test_pki();
  LoopbackServer server(
      [](Connection& conn) { conn.respond(200, R"({"data":[{"id":"grok-4"}]})"); }, &pki);
  store(Provider::Xai, "xai-key");
  // The test's own authority is passed as the roots, which is what lets this connection succeed.
  auto checked = key_check(Provider::Xai, keychain.secrets, all_at(server.base(), pki.ca_pem), 5s);
  ASSERT_TRUE(checked);
  EXPECT_TRUE(checked->ok);
  EXPECT_EQ(checked->models, std::vector<std::string>{"grok-4"});
  // Without the test's CA the server is not trusted.
  auto untrusted = key_check(Provider::Xai, keychain.secrets, all_at(server.base()), 5s);
  ASSERT_TRUE(untrusted);
  // A certificate that fails the check counts as a provider that could not be reached, not as an
  // outer error.
  EXPECT_EQ(untrusted->detail, "unreachable");
}

// The status alone does not decide. Two answers of 429 part ways by the error code in the body:
// insufficient_quota means billing, any other limit stays "status:429". Gemini reports a bad key
// with 400, so its reason is read. A body that is not JSON leaves just the status.
TEST_F(KeyCheckTest, FailedChecks) {
  struct Case {
    Provider provider;
    int status;
    std::string body;
    std::string detail;
  };
  std::vector<Case> cases = {
      {Provider::Anthropic, 401, R"({"error":{"type":"authentication_error","message":"x"}})",
       "rejected"},
      {Provider::OpenAI, 429, R"({"error":{"code":"insufficient_quota","message":"q"}})",
       "billing"},
      {Provider::OpenAI, 429, R"({"error":{"code":"rate_limit_exceeded","message":"q"}})",
       "status:429"},
      {Provider::Gemini, 400, R"({"error":{"details":[{"reason":"API_KEY_INVALID"}]}})",
       "rejected"},
      {Provider::Xai, 500, "oops", "status:500"},
  };
  for (const auto& c : cases) {
    LoopbackServer server([&](Connection& conn) { conn.respond(c.status, c.body); });
    store(c.provider, "k");
    auto checked = key_check(c.provider, keychain.secrets, all_at(server.base()), 5s);
    ASSERT_TRUE(checked);
    // A failed check still lists `models`, as an empty array, so the page can read that member
    // either way.
    EXPECT_EQ(checked->to_json().dump(),
              R"({"ok":false,"detail":")" + c.detail + R"(","models":[]})");
  }
}

// The status of 200 already proves that the key was accepted. An unreadable list costs only the
// models and must not turn a working key into a failed one.
TEST_F(KeyCheckTest, OkEvenWhenTheListIsNotJson) {
  LoopbackServer server([](Connection& conn) { conn.respond(200, "<html>", "text/html"); });
  store(Provider::OpenAI, "k");
  auto checked = key_check(Provider::OpenAI, keychain.secrets, all_at(server.base()), 5s);
  ASSERT_TRUE(checked);
  EXPECT_TRUE(checked->ok);
  EXPECT_TRUE(checked->models.empty());
  EXPECT_FALSE(checked->detail);
}

// Nothing was stored, and that is an ordinary result with the detail "no_key". The server is there
// only to show that no request was sent.
TEST_F(KeyCheckTest, NoKeyAsksNobody) {
  LoopbackServer server([](Connection& conn) { conn.respond(200, "{}"); });
  auto checked = key_check(Provider::Gemini, keychain.secrets, all_at(server.base()), 5s);
  ASSERT_TRUE(checked);
  EXPECT_EQ(checked->to_json().dump(), R"({"ok":false,"detail":"no_key","models":[]})");
  EXPECT_TRUE(server.requests().empty());
}

// A keychain that cannot be read is not the same as one without a key: the message is passed on
// unchanged as the outer error instead of becoming "no_key".
TEST_F(KeyCheckTest, KeychainFailureIsTheCommandsError) {
  keychain.state->fail_read = "Couldn't access platform secure storage: locked";
  auto checked = key_check(Provider::Gemini, keychain.secrets, Endpoints::fixed(), 5s);
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error(), "Couldn't access platform secure storage: locked");
}

TEST_F(KeyCheckTest, UnreachableWhenNothingAnswers) {
  store(Provider::Anthropic, "k");
  // Nothing listens on this port, so the connection is refused at once and the long timeout plays
  // no part.
  auto port = lumora::testing::closed_port();
  auto refused = key_check(Provider::Anthropic, keychain.secrets,
                           all_at("http://127.0.0.1:" + std::to_string(port)), 5s);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->detail, "unreachable");
  // The result says only "unreachable", the same word as for a timeout. The actual cause is found
  // in the log alone.
  EXPECT_NE(logs.all().find("GET anthropic models transport-error "), std::string::npos);
  EXPECT_NE(logs.all().find("ms (Connection refused)"), std::string::npos) << logs.all();

  // This server accepts the connection but sends nothing until the client hangs up or five seconds
  // pass. The bound of three seconds below lies under that wait, so only the client's own 300 ms
  // timeout can meet it.
  LoopbackServer stalled([](Connection& conn) { conn.wait_closed(5s); });
  auto started = std::chrono::steady_clock::now();
  auto slow = key_check(Provider::Anthropic, keychain.secrets, all_at(stalled.base()), 300ms);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  ASSERT_TRUE(slow);
  EXPECT_EQ(slow->detail, "unreachable");
  EXPECT_NE(logs.all().find("ms (timed out)"), std::string::npos);
}

// A server that knows one good key and refuses every other, as a provider does.
LoopbackServer knows_only(const std::string& good) {
  // The key is captured by value, because the server goes on using it after this function has
  // returned. The line ending in the search makes the match exact, so a longer key that merely
  // starts with the good one is refused too.
  return LoopbackServer([good](Connection& conn) {
    if (conn.request().raw.find("x-api-key: " + good + "\r\n") != std::string::npos)
      conn.respond(200, R"({"data":[{"id":"claude-opus-5"}]})");
    else
      conn.respond(401,
                   R"({"error":{"type":"authentication_error","message":"invalid x-api-key"}})");
  });
}

TEST_F(KeyCheckTest, ACandidateKeyIsTriedWithoutBeingStored) {
  LoopbackServer server = knows_only("sk-good");
  // The server accepts only the exact header value, so this passes only if the outer white space
  // is removed before sending.
  auto accepted = candidate_check(Provider::Anthropic, "  sk-good\n", all_at(server.base()), 5s);
  ASSERT_TRUE(accepted) << accepted.error();
  EXPECT_TRUE(accepted->ok);
  EXPECT_EQ(accepted->models, std::vector<std::string>{"claude-opus-5"});
  auto refused = candidate_check(Provider::Anthropic, "sk-typo", all_at(server.base()), 5s);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->detail, "rejected");
  auto stored = keychain.secrets.get(Provider(Provider::Anthropic).account());
  // Two layers are checked: the read itself must succeed, and the value inside it must be absent.
  // A failed read would otherwise look like an empty keychain.
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored.value());
  EXPECT_EQ(logs.all().find("sk-"), std::string::npos) << logs.all();
}

// A candidate has to meet the limits for stored keys before it is sent. White space alone is empty
// once trimmed, and 513 characters are one byte over the limit. The line break inside "sk-a\nb"
// survives trimming, and in a request it would end the header early, so that key is refused as
// well.
TEST_F(KeyCheckTest, ACandidateOutsideTheKeychainLimitsAsksNobody) {
  LoopbackServer server([](Connection& conn) { conn.respond(200, "{}"); });
  struct Case {
    std::string key;
    std::string error;
  };
  std::vector<Case> cases = {
      {"", "Secret value must not be empty"},
      {" \t\n", "Secret value must not be empty"},
      {std::string(513, 'k'), "Secret value is too long (max 512 bytes)"},
      {"sk-a\nb", kKeyNotUsable},
  };
  for (const auto& c : cases) {
    auto checked = candidate_check(Provider::OpenAI, c.key, all_at(server.base()), 5s);
    ASSERT_FALSE(checked) << c.key;
    EXPECT_EQ(checked.error(), c.error);
  }
  EXPECT_TRUE(server.requests().empty());
}

// The command as the page calls it: trying a new key that is refused leaves the working one.
TEST_F(KeyCheckTest, ARefusedReplacementLeavesTheWorkingKey) {
  auto made =
      shell::testing::make_test_app(app_lib::make_builder(), app_lib::config::generate_context());
  LoopbackServer server = knows_only("sk-good");
  store(Provider::Anthropic, "sk-good");
  // Calls the command with the test's own keychain and server. value() gives either the result or,
  // for a refused call, the error text, which the last case relies on.
  auto check = [&](json args) {
    Call call("ai_key_check", std::move(args), made.app.get());
    ai_key_check(call.invoke(), keychain.secrets, all_at(server.base()), 5s);
    EXPECT_TRUE(call.wait());
    return call.value();
  };
  EXPECT_EQ(check({{"provider", "anthropic"}, {"key", "sk-typo"}}),
            (json{{"ok", false}, {"detail", "rejected"}, {"models", json::array()}}));
  auto stored = keychain.secrets.get(Provider(Provider::Anthropic).account());
  ASSERT_TRUE(stored);
  // The rejected candidate must not have replaced or removed the stored key.
  EXPECT_EQ(stored.value(), "sk-good");
  // Without a key, and with a null one, the stored key is checked.
  for (json args :
       {json{{"provider", "anthropic"}}, json{{"provider", "anthropic"}, {"key", nullptr}}})
    EXPECT_EQ(check(args), (json{{"ok", true}, {"models", {"claude-opus-5"}}})) << args.dump();
  // Only a missing or null key falls back to the stored one. A key of the wrong type is an error,
  // so a faulty call cannot pass as a successful check of the old key.
  EXPECT_EQ(check({{"provider", "anthropic"}, {"key", 5}}),
            "invalid args `key` for command `ai_key_check`: invalid type: integer `5`, expected a "
            "string");
}

}  // namespace
}  // namespace app_lib::providers
