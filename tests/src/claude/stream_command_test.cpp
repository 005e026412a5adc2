// claude_stream and claude_stream_stop as a page calls them, with events on a real channel.
#include <gtest/gtest.h>

#include "claude/stream.hpp"
#include "lib.hpp"
#include "shell/testing/test_platform.hpp"
#include "support/fakes.hpp"
#include "support/loopback_server.hpp"

namespace app_lib::claude {
namespace {

using namespace std::chrono_literals;
using lumora::testing::Connection;
using lumora::testing::LoopbackServer;
using providers::Endpoints;
using testing_support::Call;
using testing_support::Keychain;

// Stands in for pages: start makes a claude_stream call, finish pumps the fake platform until that
// call is answered, and channel reads back what a window was sent. Two windows exist so that a
// test can use the same channel number in both.
class StreamCommand : public ::testing::Test {
 protected:
  StreamCommand() {
    for (const char* label : {"main", "vessa-popover"}) {
      shell::WindowBuilder b;
      b.config.label = label;
      windows[label] =
          std::dynamic_pointer_cast<shell::testing::FakeWindow>(app.app->build_window(b).value());
    }
  }

  shell::testing::TestApp app = shell::testing::make_test_app(make_builder(), shell::Context{});
  std::map<std::string, std::shared_ptr<shell::testing::FakeWindow>> windows;
  Keychain keychain;

  // claude_stream returns while the stream is still running, so a test can act between start and
  // finish. The keychain is the fixture's own, so a test that stores no key runs without one.
  std::unique_ptr<Call> start(json args, const Endpoints& endpoints,
                              std::chrono::milliseconds timeout = 20s) {
    auto call = std::make_unique<Call>("claude_stream", std::move(args), app.app.get());
    claude_stream(call->invoke(), keychain.secrets, endpoints, timeout);
    return call;
  }
  // Gives false if limit passes without an answer; a call answered with an error still counts as
  // done. The drain afterwards runs what is still queued, so that channel sees the last events
  // too.
  bool finish(Call& call, std::chrono::milliseconds limit = 10s) {
    bool done = app.platform->pump_until([&] { return call.answered(); }, limit);
    app.platform->drain();
    return done;
  }
  void pump_until(const std::function<bool()>& done) { app.platform->pump_until(done, 10s); }
  // The messages a window has received on a channel, in order.
  std::vector<json> channel(std::uint64_t id, const std::string& label = "main") {
    // The comma after the number is part of the prefix, so that channel 1 does not also match the
    // scripts of channel 11.
    std::string prefix =
        "window.__LUMORA_IPC__&&window.__LUMORA_IPC__.channel(" + std::to_string(id) + ",";
    std::vector<json> out;
    for (const auto& script : windows[label]->scripts())
      if (script.rfind(prefix, 0) == 0)
        out.push_back(json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 1)));
    return out;
  }
  // A failed ASSERT_TRUE leaves only this function: the failure is recorded, but the calling test
  // goes on.
  void store_key(const char* account = "anthropic_api_key") {
    ASSERT_TRUE(keychain.secrets.secret_set(account, "sk-secret"));
  }
};

Endpoints all_at(const std::string& base) { return Endpoints({base, base, base, base}); }

// A channel travels as an object with its number under "__channel__", and claude_stream_stop names
// a stream by the same number. With via null the key stored as anthropic_api_key is used.
json args(json body, json via = nullptr, std::uint64_t channel = 7) {
  return {{"body", std::move(body)},
          {"betas", json::array()},
          {"via", std::move(via)},
          {"onEvent", {{"__channel__", channel}}}};
}

// Sent when no key is stored. The call itself is answered with null, so the page learns of the
// missing key from its channel alone.
const json kNoKey = {
    {"event", "__error"},
    {"data",
     {{"status", 400}, {"message", "Add your own AI key in Settings"}, {"code", "no_key"}}}};

TEST_F(StreamCommand, CallsThatNeverStartSendNothing) {
  store_key();
  struct Case {
    json args;
    std::string error;
  };
  // Provider names must match exactly: "Anthropic" and "" are both unknown. The items of betas are
  // checked one by one, so ["a", 1] fails on the 1 and not on the list.
  std::vector<Case> cases = {
      {args({{"m", 1}}, "Anthropic"), "Unknown AI provider"},
      {args({{"m", 1}}, ""), "Unknown AI provider"},
      {args("not an object"), "Claude request body must be a JSON object"},
      {{{"betas", json::array()}, {"onEvent", {{"__channel__", 7u}}}},
       "invalid args `body` for command `claude_stream`: command claude_stream missing required "
       "key body"},
      {{{"body", json::object()}, {"betas", {"a", 1}}, {"onEvent", {{"__channel__", 7u}}}},
       "invalid args `betas` for command `claude_stream`: invalid type: integer `1`, expected a "
       "string"},
      {{{"body", json::object()}, {"betas", {"files-api"}}, {"onEvent", {{"__channel__", 7u}}}},
       "Unsupported anthropic beta: files-api"},
      {{{"body", json::object()}, {"betas", json::array()}, {"via", "openai"}, {"onEvent", 7}},
       "invalid args `onEvent` for command `claude_stream`: invalid type: integer `7`, expected a "
       "channel"},
  };
  for (const auto& c : cases) {
    auto call = start(c.args, Endpoints::fixed());
    ASSERT_TRUE(finish(*call));
    EXPECT_EQ(call->value(), c.error);
  }
  EXPECT_TRUE(channel(7).empty());
  // A keychain that can't be read is an error of the call, in the keychain's own words, unlike a
  // missing key, which is reported as an event.
  keychain.state->fail_read = "Couldn't access platform secure storage: locked";
  keychain.secrets.forget("anthropic_api_key");
  auto call = start(args(json::object()), Endpoints::fixed());
  ASSERT_TRUE(finish(*call));
  EXPECT_EQ(call->value(), "Couldn't access platform secure storage: locked");
  EXPECT_TRUE(channel(7).empty());
}

TEST_F(StreamCommand, NoKeySendsOneEventEvenForABadBody) {
  // The key is looked for before the body is checked: the string body, refused with an error when
  // a key is stored, gives the same event as the object here. Both calls use channel 3, so it ends
  // up with two events.
  for (json body : {json::object(), json("not an object")}) {
    auto call = start(args(body, "gemini", 3), Endpoints::fixed());
    ASSERT_TRUE(finish(*call));
    EXPECT_TRUE(call->answered());
    EXPECT_EQ(call->value(), nullptr);
  }
  EXPECT_EQ(channel(3), (std::vector<json>{kNoKey, kNoKey}));
}

TEST_F(StreamCommand, StreamsOnTheCallersChannel) {
  // Each provider has a key of its own: via "xai" reads xai_api_key, which then shows up in the
  // authorization header.
  store_key("xai_api_key");
  LoopbackServer server([](Connection& conn) {
    conn.start_chunked();
    conn.chunk("event: response.created\ndata: {\"sequence_number\":0}\n\n");
    conn.chunk("event: response.output_text.delta\ndata: {\"delta\":\"Hi\"}\n\n");
    conn.finish();
  });
  auto endpoints = all_at(server.base());
  auto call = start(args({{"model", "grok-4"}}, "xai", 11), endpoints);
  ASSERT_TRUE(finish(*call));
  EXPECT_EQ(call->value(), nullptr);
  // The server sends two events; the third, "__end", is added when the body ends properly and has
  // no data.
  EXPECT_EQ(channel(11), (std::vector<json>{
                             {{"event", "response.created"}, {"data", {{"sequence_number", 0}}}},
                             {{"event", "response.output_text.delta"}, {"data", {{"delta", "Hi"}}}},
                             {{"event", "__end"}}}));
  EXPECT_NE(server.requests().at(0).raw.find("authorization: Bearer sk-secret\r\n"),
            std::string::npos);
}

// A server that sends one event and then waits for the client to hang up.
struct Hanging {
  // Declared before server, so that it exists before the handler can run and is destroyed only
  // after the server.
  std::atomic<bool> closed{false};
  LoopbackServer server{[this](Connection& conn) {
    conn.start_chunked();
    conn.chunk("event: message_start\ndata: {}\n\n");
    closed = conn.wait_closed(8s);
  }};
};

TEST_F(StreamCommand, ThePageStopsItsStream) {
  store_key();
  Hanging hanging;
  auto endpoints = all_at(hanging.server.base());
  auto call = start(args({{"model", "m"}}, nullptr, 5), endpoints);
  // Waiting for the first event makes sure that the stop meets a stream already under way.
  pump_until([&] { return !channel(5).empty(); });

  // Another window's channel of the same number is another stream.
  Call elsewhere("claude_stream_stop", {{"onEvent", {{"__channel__", 5u}}}}, app.app.get(),
                 "vessa-popover");
  // A stop that matches no stream of its own window is still answered with null. The 1500 ms of
  // pumping then show that the main window's stream was left running.
  claude_stream_stop(elsewhere.invoke());
  EXPECT_EQ(elsewhere.value(), nullptr);
  EXPECT_FALSE(app.platform->pump_until([&] { return call->answered(); }, 1500ms));

  Call stop("claude_stream_stop", {{"onEvent", {{"__channel__", 5u}}}}, app.app.get());
  claude_stream_stop(stop.invoke());
  EXPECT_EQ(stop.value(), nullptr);
  // The limit of 4 s is shorter than the server's wait of 8 s, so the answer can't come from the
  // server closing first.
  ASSERT_TRUE(finish(*call, 4s));
  // Being stopped is no error of the call: it answers null, and the reason is the last event, in
  // place of "__end".
  EXPECT_EQ(call->value(), nullptr);
  auto events = channel(5);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1],
            (json{{"event", "__error"},
                  {"data",
                   {{"status", 0}, {"message", "The answer was stopped"}, {"code", "stopped"}}}}));
  // The server's thread sets closed, which may happen a little after the call is answered.
  pump_until([&] { return hanging.closed.load(); });
  EXPECT_TRUE(hanging.closed);
}

TEST_F(StreamCommand, APageThatGoesAwayEndsItsStreams) {
  store_key();
  using Leave = std::function<void(shell::App&)>;
  std::vector<std::pair<const char*, Leave>> ways = {
      {"reload", [](shell::App& a) { a.handle_page_load("main", shell::PageLoad::Started); }},
      {"crash", [](shell::App& a) { a.handle_content_terminated("main"); }},
      {"closed", [](shell::App& a) { a.handle_window_destroyed("main"); }},
  };
  for (auto& [name, leave] : ways) {
    // A page that left may have taken its window with it. The new window must also replace the
    // entry in windows, because channel reads the scripts from there.
    if (!app.app->window("main")) {
      shell::WindowBuilder b;
      b.config.label = "main";
      windows["main"] =
          std::dynamic_pointer_cast<shell::testing::FakeWindow>(app.app->build_window(b).value());
    }
    Hanging hanging;
    auto endpoints = all_at(hanging.server.base());
    auto call = start(args({{"model", "m"}}, nullptr, 9), endpoints);
    pump_until([&] { return !channel(9).empty(); });
    // A page that has only finished loading keeps its streams.
    app.app->handle_page_load("main", shell::PageLoad::Finished);
    // Staying unanswered for 1 s shows that the finished load ended nothing, so the answer that
    // follows is due to leave.
    EXPECT_FALSE(app.platform->pump_until([&] { return call->answered(); }, 1s)) << name;
    leave(*app.app);
    EXPECT_TRUE(finish(*call, 4s)) << name;
    pump_until([&] { return hanging.closed.load(); });
    EXPECT_TRUE(hanging.closed) << name;
  }
}

}  // namespace
}  // namespace app_lib::claude
