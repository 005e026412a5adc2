#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "settings.hpp"
#include "support/log_capture.hpp"
#include "support/loopback_server.hpp"

namespace {

using namespace std::chrono_literals;
using app_lib::settings::ModelListTarget;
using lumora::testing::LoopbackServer;
using lumora::testing::Received;
using lumora::testing::Reply;

constexpr const char* kKey = "sk-ant-api03-secret-test-key";

struct MemoryStore : app_lib::secrets::Store {
  std::map<std::string, std::string> items;
  std::optional<std::string> fail;
  shell::Result<std::optional<std::string>> read(const std::string& account) override {
    if (fail) return shell::Result<std::optional<std::string>>::failure(*fail);
    auto it = items.find(account);
    if (it == items.end()) return std::optional<std::string>();
    return std::optional<std::string>(it->second);
  }
  shell::Status write(const std::string& a, const std::string& v) override {
    items[a] = v;
    return {};
  }
  shell::Status remove(const std::string& a) override {
    items.erase(a);
    return {};
  }
};

struct KeyCheck : ::testing::Test {
  MemoryStore* store = new MemoryStore;
  app_lib::secrets::Secrets secrets{std::unique_ptr<app_lib::secrets::Store>(store)};
  lumora::testing::LogLines log;

  KeyCheck() { store->items["anthropic_api_key"] = kKey; }

  shell::Result<app_lib::settings::KeyCheck> check(const LoopbackServer& server,
                                                   std::chrono::milliseconds timeout = 15s) {
    std::string base = server.url("");
    return app_lib::settings::claude_key_check(secrets, ModelListTarget{base, timeout});
  }

  void expect_key_in_no_line() {
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
  }
};

TEST_F(KeyCheck, AsksTheModelListWithTheKeyAndAnswersTheIds) {
  LoopbackServer server([](const Received&) {
    return Reply::with(200, R"({"data": [{"id": "claude-opus-5"}, {"type": "model"},
      {"id": "claude-sonnet-5"}, "claude-x", {"id": 7}, {"id": ""}, {"id": "claude-opus-5"}],
      "has_more": true})");
  });
  auto r = check(server);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->models,
            (std::vector<std::string>{"claude-opus-5", "claude-sonnet-5", "", "claude-opus-5"}));
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/v1/models?limit=100");
  EXPECT_EQ(seen[0].header("x-api-key"), kKey);
  EXPECT_EQ(seen[0].header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(seen[0].header("User-Agent"), "Lumora");
  EXPECT_TRUE(seen[0].body.empty());

  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(
      std::regex_match(lines[0], std::regex(R"(app_lib::settings: GET /v1/models 200 \d+ms)")))
      << lines[0];
  expect_key_in_no_line();
}

TEST_F(KeyCheck, StatusesAndBodiesMapToTheirCodes) {
  struct Case {
    int status;
    std::string body;
    std::optional<std::string> error;
    std::vector<std::string> models;
  };
  const Case cases[] = {
      {401, R"({"type":"error"})", "rejected", {}},
      {403, "", "rejected", {}},
      {429, "{}", "status:429", {}},
      {500, "oops", "status:500", {}},
      {404, "{}", "status:404", {}},
      {200, "not json", "status:200", {}},
      {200, "", "status:200", {}},
      {200, R"({"object": "list"})", std::nullopt, {}},
      {200, R"({"data": {"id": "x"}})", std::nullopt, {}},
      {200, R"([{"id": "x"}])", std::nullopt, {}},
      {204, "", "status:204", {}},
  };
  for (const auto& c : cases) {
    LoopbackServer server([&](const Received&) { return Reply::with(c.status, c.body); });
    auto r = check(server);
    if (c.error) {
      ASSERT_FALSE(r) << c.status << " " << c.body;
      EXPECT_EQ(r.error(), *c.error) << c.status << " " << c.body;
    } else {
      ASSERT_TRUE(r) << c.status << " " << c.body << ": " << r.error();
      EXPECT_EQ(r->models, c.models);
    }
  }
  expect_key_in_no_line();
}

TEST_F(KeyCheck, NoKeyMeansNoRequest) {
  LoopbackServer server([](const Received&) { return Reply::with(200, "{}"); });
  store->items.clear();
  EXPECT_EQ(check(server).error(), "no_key");
  store->items["anthropic_api_key"] = "  \n";
  secrets.forget("anthropic_api_key");
  EXPECT_EQ(check(server).error(), "no_key");
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(KeyCheck, AKeychainFailureIsPassedOnUnchanged) {
  LoopbackServer server([](const Received&) { return Reply::with(200, "{}"); });
  store->fail = "Couldn't access platform secure storage: locked";
  EXPECT_EQ(check(server).error(), "Couldn't access platform secure storage: locked");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(KeyCheck, AProviderThatNeverAnswersIsUnreachableAfterTheTimeOut) {
  LoopbackServer server([](const Received&) { return Reply::silent(); });
  auto r = check(server, 1s);
  EXPECT_EQ(r.error(), "unreachable");
  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      lines[0],
      std::regex(R"(app_lib::settings: GET /v1/models transport-error \d+ms \(timed out\))")))
      << lines[0];
  expect_key_in_no_line();
}

TEST_F(KeyCheck, ARefusedConnectionIsUnreachableWithTheSystemsReason) {
  int port;
  {
    LoopbackServer gone([](const Received&) { return Reply::with(200, ""); });
    port = gone.port();
  }
  auto r = app_lib::settings::claude_key_check(
      secrets, ModelListTarget{"http://127.0.0.1:" + std::to_string(port), 15s});
  EXPECT_EQ(r.error(), "unreachable");
  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      lines[0],
      std::regex(
          R"(app_lib::settings: GET /v1/models transport-error \d+ms \(Connection refused\))")))
      << lines[0];
}

TEST_F(KeyCheck, ABodyCutShortAfterASuccessStatusIsThatStatus) {
  LoopbackServer server([](const Received&) {
    return Reply{{{"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"data\":", {}}}, false, true};
  });
  EXPECT_EQ(check(server).error(), "status:200");
  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(
      std::regex_match(lines[0], std::regex(R"(app_lib::settings: GET /v1/models 200 \d+ms)")))
      << lines[0];
}

TEST(ModelIds, OnlyStringIdsOfObjectsInData) {
  using shell::json;
  EXPECT_EQ(app_lib::settings::model_ids(
                json::parse(R"({"data":[{"id":"a"},{},{"id":null},{"id":"b"}]})")),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(app_lib::settings::model_ids(json::parse(R"({"data":"a"})")).empty());
  EXPECT_TRUE(app_lib::settings::model_ids(json::parse(R"("data")")).empty());
}

}  // namespace
