/*
 * Runs send, which carries out one provider request and relays its events, against loopback
 * servers scripted by each test. A test builds the request with request_for, passes it to send
 * with a Recorder and reads the recorded events afterwards. send blocks until the exchange is
 * over, so a stop or a second stream needs a thread of its own. The last event is "__end" after a
 * proper finish and "__error" otherwise. SendTest also captures the log, which must tell the
 * outcome without the key, the address or the body. The ChannelEvent tests check the conversions
 * to events without a network.
 */
#include "claude/stream.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "support/fakes.hpp"
#include "support/loopback_server.hpp"

namespace app_lib::claude {
namespace {

using namespace std::chrono_literals;
using lumora::testing::Connection;
using lumora::testing::LoopbackServer;
using providers::Endpoints;
using providers::Provider;
using testing_support::LogLines;

// Keeps what a stream delivered; the test may stop it or make deliveries fail.
class Recorder final : public Relay {
 public:
  // The event is recorded even when the delivery is refused, so a test can see what send tried to
  // hand over. Returning false tells send to end the exchange. The lock is needed because server
  // handlers and helper threads wait on the same list.
  bool deliver(const ClaudeEvent& event) override {
    std::lock_guard guard(lock_);
    events_.push_back(event.to_json());
    cv_.notify_all();
    return !refuse_delivery.load();
  }
  // The flag notifies no one when it is set, so send has to keep asking, even while no bytes
  // arrive.
  bool stopped() const override { return stop.load(); }

  // Returns a copy made under the lock, so the caller can compare it while a stream is still
  // delivering.
  std::vector<json> events() const {
    std::lock_guard guard(lock_);
    return events_;
  }
  // Counts the events already recorded as well, so it returns at once if enough are there; false
  // means that limit passed first. Handlers call it from the server's thread to hold back the rest
  // of an answer.
  bool wait_for(std::size_t count, std::chrono::milliseconds limit = 5s) {
    std::unique_lock guard(lock_);
    return cv_.wait_for(guard, limit, [&] { return events_.size() >= count; });
  }

  // Atomic because a helper thread sets it while send reads it on another.
  std::atomic<bool> stop{false};
  std::atomic<bool> refuse_delivery{false};

 private:
  mutable std::mutex lock_;
  std::condition_variable cv_;
  std::vector<json> events_;
};

// The same base serves for the four providers, so whichever one a request names, it reaches the
// test's server. roots is the PEM text of the authorities to trust over TLS; without it the test's
// own CA is not trusted.
Endpoints all_at(const std::string& base, std::optional<std::string> roots = {}) {
  return Endpoints({base, base, base, base}, std::move(roots));
}

// The model of the default body, "m-1", becomes part of Gemini's path,
// /v1beta/models/m-1:streamGenerateContent, which the tests look for.
providers::Outbound request_for(Provider p, const Endpoints& endpoints,
                                json body = {{"model", "m-1"}, {"messages", json::array()}}) {
  auto out = providers::outbound(p, "sk-secret-key", std::move(body), {}, endpoints);
  EXPECT_TRUE(out) << out.error();
  return out.value();
}

// Waits a little for a flag another thread sets.
bool eventually(const std::atomic<bool>& flag) {
  // 250 rounds of 20 ms give the other thread about 5 s; the value returned is read afresh after
  // the last round.
  for (int i = 0; i < 250 && !flag; ++i) std::this_thread::sleep_for(20ms);
  return flag;
}

json event(const std::string& name, json data) { return {{"event", name}, {"data", data}}; }
// Has no "data" member at all, which does not compare equal to one that is null.
const json kEnd = {{"event", "__end"}};
// Refused connections, timeouts, cut-off streams and oversized events all reach the page as this
// same event; which of them it was is told only in the log.
json unreachable() {
  return event("__error", {{"status", 0}, {"message", "Couldn't reach the AI service"}});
}

TEST(ChannelEvent, DataIsJsonWhenItParses) {
  struct Case {
    SseEvent in;
    json out;
  };
  // Data that is one whole JSON value is relayed as that value, and other data as the original
  // string: "  42 \n" gives the number 42, while "{} {}" holds two values and stays text. Missing
  // data leaves the member out, but empty data gives "". The 200 nested arrays are valid JSON, yet
  // too deep, so they stay text too.
  std::vector<Case> cases = {
      {{"message_start", R"({"z":{"b":1,"a":2},"a":[1.5e3]})"},
       // Relayed as the provider wrote it, key order included.
       event("message_start", {{"z", {{"b", 1}, {"a", 2}}}, {"a", {1500.0}}})},
      {{"message", "[DONE]"}, event("message", "[DONE]")},
      {{"message", "  42 \n"}, event("message", 42)},
      {{"message", "a\nb"}, event("message", "a\nb")},
      {{"message", "{} {}"}, event("message", "{} {}")},
      {{"message", ""}, event("message", "")},
      {{"ping", std::nullopt}, json{{"event", "ping"}}},
      {{"message", std::string(200, '[') + std::string(200, ']')},
       event("message", std::string(200, '[') + std::string(200, ']'))},
  };
  for (const auto& c : cases) EXPECT_EQ(to_channel_event(c.in).to_json(), c.out) << c.out.dump();
  // Brackets and an escaped quote inside a string are plain text, so this still parses as an
  // object.
  EXPECT_EQ(to_channel_event({"message", R"({"s":"[[[[\"]]"})"}).to_json(),
            event("message", {{"s", "[[[[\"]]"}}));
}

TEST(ChannelEvent, RefusalEvents) {
  // A body that is not JSON is not quoted to the page; the message is a fixed text with the status
  // in it.
  EXPECT_EQ(refusal_event(Provider::Anthropic, 401, "<html>nope</html>").to_json(),
            event("__error", {{"status", 401}, {"message", "Claude API error (401)"}}));
  // The status can differ from the one received: a 400 whose message says that the key is invalid
  // is reported as 401. The code still comes from the error's type.
  EXPECT_EQ(
      refusal_event(Provider::Anthropic, 400,
                    R"({"error":{"type":"invalid_request_error","message":"invalid x-api-key"}})")
          .to_json(),
      event(
          "__error",
          {{"status", 401}, {"message", "invalid x-api-key"}, {"code", "invalid_request_error"}}));
  // Anthropic's own message goes whole, even when empty or long.
  std::string long_message(700, 'm');
  EXPECT_EQ(refusal_event(Provider::Anthropic, 529,
                          json{{"error", {{"type", "overloaded_error"}, {"message", ""}}}}.dump())
                .to_json()["data"]["message"],
            "");
  EXPECT_EQ(
      refusal_event(Provider::Anthropic, 400, json{{"error", {{"message", long_message}}}}.dump())
          .to_json()["data"]["message"],
      long_message);
  // OpenAI's message is cut: of the 700 characters 500 are kept.
  EXPECT_EQ(
      refusal_event(Provider::OpenAI, 400, json{{"error", {{"message", long_message}}}}.dump())
          .to_json()["data"]["message"],
      std::string(500, 'm'));
  EXPECT_EQ(refusal_event(Provider::Gemini, 429, "quota").to_json(),
            event("__error", {{"status", 429}, {"message", "AI provider error (429)"}}));
}

// Each test gets a new log and a new relay. Tests with more than one exchange add Recorders of
// their own, as one would go on collecting, and look at the last log line for the latest exchange.
class SendTest : public ::testing::Test {
 protected:
  LogLines logs;
  Recorder relay;

  std::vector<std::string> claude_lines() {
    std::vector<std::string> out;
    // The prefix "app_lib::claude " is 16 characters long, so substr(16) leaves the message alone.
    // Lines from other modules are dropped.
    for (auto& line : logs.lines())
      if (line.rfind("app_lib::claude ", 0) == 0) out.push_back(line.substr(16));
    return out;
  }
  // The log lines with their milliseconds replaced by "N".
  std::vector<std::string> claude_forms() {
    std::vector<std::string> out;
    for (auto line : claude_lines()) {
      // "POST /v1/messages 200 37ms" becomes "POST /v1/messages 200 Nms": the digits lie between
      // "ms" and the last space before it. The first "ms" in the line is taken, so nothing ahead
      // of the time may contain those letters.
      auto ms = line.find("ms");
      auto start = line.rfind(' ', ms);
      out.push_back(line.substr(0, start + 1) + "N" + line.substr(ms));
    }
    return out;
  }
  // Each check prints the whole log when it fails, to show which line let the text through.
  void expect_no_secrets() {
    auto all = logs.all();
    EXPECT_EQ(all.find("sk-secret-key"), std::string::npos) << all;
    EXPECT_EQ(all.find("127.0.0.1"), std::string::npos) << all;
    EXPECT_EQ(all.find("\"model\""), std::string::npos) << all;
  }
};

TEST_F(SendTest, RelaysANormalStreamAndSendsTheRequestAsBuilt) {
  // The pieces break in awkward places: between the two line feeds of a block end, inside the euro
  // sign (e2, then 82 ac) and inside "\r\n\r\n". The comment and the lone id yield no event. The
  // last event has no blank line after it and must still come out when the body ends.
  const std::vector<std::string> pieces = {
      "event: message_start\ndata: {\"type\":\"message_start\",\"message\":{\"model\":\"m\"}}\n",
      "\nevent: content_block_delta\r\ndata: {\"delta\":{\"text\":\"G'day \xe2",
      "\x82\xac\"}}\r\n\r", "\n: ping\n\ndata: [DONE]\n\nevent: content_block_stop\n\nid: 4\n\n",
      "event: message_stop\ndata: {\"type\":\"message_stop\"}"};
  LoopbackServer server([&](Connection& conn) {
    conn.start_chunked();
    for (const auto& p : pieces) conn.chunk(p);
    conn.finish();
  });
  auto endpoints = all_at(server.base());
  auto out = request_for(Provider::Anthropic, endpoints,
                         {{"stream", false}, {"model", "claude-x"}, {"max_tokens", 10}});
  send(out, relay, endpoints, 10s);
  EXPECT_EQ(relay.events(),
            (std::vector<json>{
                event("message_start", {{"type", "message_start"}, {"message", {{"model", "m"}}}}),
                event("content_block_delta", {{"delta", {{"text", "G'day \xe2\x82\xac"}}}}),
                event("message", "[DONE]"), json{{"event", "content_block_stop"}},
                event("message_stop", {{"type", "message_stop"}}), kEnd}));
  ASSERT_EQ(server.requests().size(), 1u);
  std::string raw = server.requests()[0].raw;
  // "stream" is true although the caller passed false, since the answer is read as a stream in any
  // case. The keys are in alphabetical order.
  std::string body = R"({"max_tokens":10,"model":"claude-x","stream":true})";
  std::string expected_head =
      "POST /v1/messages HTTP/1.1\r\n"
      "Host: 127.0.0.1:" +
      std::to_string(server.port()) +
      "\r\n"
      "User-Agent: Lumora\r\n"
      "content-type: application/json\r\n"
      "accept: text/event-stream\r\n"
      "x-api-key: sk-secret-key\r\n"
      "anthropic-version: 2023-06-01\r\n"
      "Content-Length: " +
      std::to_string(body.size()) + "\r\n\r\n";
  // Comparing the whole text also pins the order of the headers and shows that no other header was
  // added.
  EXPECT_EQ(raw, expected_head + body);
  EXPECT_EQ(claude_forms(), std::vector<std::string>{"POST /v1/messages 200 Nms"});
  expect_no_secrets();
}

TEST_F(SendTest, EachProvidersPathAndAuthorisation) {
  struct Case {
    Provider provider;
    std::string line;
    std::string auth;
    std::string log;
  };
  // The log names these three providers before the path, which it does not do for Anthropic, and
  // leaves out Gemini's query "?alt=sse". Each auth text starts with the accept line, so it also
  // checks that the key's header follows directly.
  std::vector<Case> cases = {
      {Provider::OpenAI, "POST /v1/responses HTTP/1.1",
       "accept: text/event-stream\r\nauthorization: Bearer sk-secret-key\r\n",
       "POST openai /v1/responses 200 Nms"},
      {Provider::Xai, "POST /v1/responses HTTP/1.1",
       "accept: text/event-stream\r\nauthorization: Bearer sk-secret-key\r\n",
       "POST xai /v1/responses 200 Nms"},
      {Provider::Gemini, "POST /v1beta/models/m-1:streamGenerateContent?alt=sse HTTP/1.1",
       "accept: text/event-stream\r\nx-goog-api-key: sk-secret-key\r\n",
       "POST gemini /v1beta/models/m-1:streamGenerateContent 200 Nms"},
  };
  for (const auto& c : cases) {
    LoopbackServer server([](Connection& conn) {
      conn.start_chunked();
      conn.chunk("data: {\"candidates\":[]}\r\n\r\n");
      conn.finish();
    });
    auto endpoints = all_at(server.base());
    Recorder r;
    send(request_for(c.provider, endpoints), r, endpoints, 10s);
    EXPECT_EQ(r.events(),
              (std::vector<json>{event("message", {{"candidates", json::array()}}), kEnd}));
    std::string raw = server.requests().at(0).raw;
    EXPECT_EQ(raw.substr(0, raw.find("\r\n")), c.line);
    EXPECT_NE(raw.find(c.auth), std::string::npos) << raw;
    EXPECT_EQ(claude_forms().back(), c.log);
  }
  expect_no_secrets();
}

TEST_F(SendTest, OverTlsWithTheTestsCa) {
  auto pki = lumora::testing::make_test_pki();
  LoopbackServer server(
      [](Connection& conn) {
        conn.start_chunked();
        conn.chunk("event: response.output_text.delta\ndata: {\"delta\":\"hi\"}\n\n");
        conn.finish();
      },
      &pki);
  // The CA that signed the server's certificate has to be passed as a root; NoResponse shows what
  // happens without it.
  auto endpoints = all_at(server.base(), pki.ca_pem);
  send(request_for(Provider::OpenAI, endpoints), relay, endpoints, 10s);
  EXPECT_EQ(relay.events(),
            (std::vector<json>{event("response.output_text.delta", {{"delta", "hi"}}), kEnd}));
}

TEST_F(SendTest, AStreamCutOffMidWay) {
  LoopbackServer server([](Connection& conn) {
    conn.start_chunked();
    // The first block is complete and is relayed. The second stops inside its JSON, and because
    // the body was cut off and did not end, that fragment is dropped instead of being flushed as a
    // last event.
    conn.chunk("event: message_start\ndata: {}\n\nevent: content_block_delta\ndata: {\"par");
    // The connection closes without the closing chunk.
  });
  auto endpoints = all_at(server.base());
  send(request_for(Provider::Anthropic, endpoints), relay, endpoints, 10s);
  EXPECT_EQ(relay.events(),
            (std::vector<json>{event("message_start", json::object()), unreachable()}));
  auto forms = claude_forms();
  // The status is logged once the answer begins, and the later failure gets a line of its own. The
  // reason in parentheses is left open here.
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[0], "POST /v1/messages 200 Nms");
  EXPECT_EQ(forms[1].rfind("POST /v1/messages stream-error Nms (", 0), 0u) << forms[1];
}

TEST_F(SendTest, RefusalsOfEachProvider) {
  struct Case {
    Provider provider;
    int status;
    std::string body;
    json data;
  };
  // Status and code are worked out from the body and not just copied: OpenAI's insufficient_quota
  // becomes "billing", and Gemini's 400 becomes 401 with the code taken from the reason in
  // details. Xai sends its error as a plain string with the code beside it. With a body that is
  // not JSON only the status is left to report.
  std::vector<Case> cases = {
      {Provider::Anthropic,
       401,
       R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})",
       {{"status", 401}, {"message", "invalid x-api-key"}, {"code", "authentication_error"}}},
      {Provider::OpenAI,
       429,
       R"({"error":{"message":"You exceeded your current quota","type":"insufficient_quota","code":"insufficient_quota"}})",
       {{"status", 429}, {"message", "You exceeded your current quota"}, {"code", "billing"}}},
      {Provider::Gemini,
       400,
       R"({"error":{"code":400,"message":"API key not valid.","status":"INVALID_ARGUMENT","details":[{"reason":"API_KEY_INVALID"}]}})",
       {{"status", 401}, {"message", "API key not valid."}, {"code", "API_KEY_INVALID"}}},
      {Provider::Xai,
       400,
       R"({"code":"bad","error":"Incorrect API key provided"})",
       {{"status", 401}, {"message", "Incorrect API key provided"}, {"code", "bad"}}},
      {Provider::Anthropic,
       500,
       "<html>down</html>",
       {{"status", 500}, {"message", "Claude API error (500)"}}},
  };
  for (const auto& c : cases) {
    LoopbackServer server([&](Connection& conn) { conn.respond(c.status, c.body); });
    auto endpoints = all_at(server.base());
    Recorder r;
    send(request_for(c.provider, endpoints), r, endpoints, 10s);
    EXPECT_EQ(r.events(), std::vector<json>{event("__error", c.data)});
  }
  EXPECT_EQ(claude_forms().back(), "POST /v1/messages 500 Nms");
}

TEST_F(SendTest, AServerThatEchoesTheKeyHasItMasked) {
  // Each provider's server sends back the whole request it was given, key included, once as a
  // refusal and once as an event of a stream.
  for (bool refuse : {true, false}) {
    for (auto p : {Provider::Anthropic, Provider::OpenAI, Provider::Gemini, Provider::Xai}) {
      LoopbackServer server([&](Connection& conn) {
        // The key stands inside a longer text in message and alone in type, and in the streamed
        // round it is the event's name as well. Masking therefore has to cover names and codes,
        // not just messages.
        json echoed = {{"error", {{"message", conn.request().raw}, {"type", "sk-secret-key"}}}};
        if (refuse) {
          conn.respond(401, echoed.dump());
          return;
        }
        conn.start_chunked();
        conn.chunk("event: sk-secret-key\ndata: " + echoed.dump() + "\n\n");
        conn.finish();
      });
      auto endpoints = all_at(server.base());
      Recorder r;
      send(request_for(p, endpoints), r, endpoints, 10s);
      // Searching the events as one string covers names and data together. Finding "[hidden]"
      // shows that the text was relayed with the key masked and not simply left out.
      std::string relayed = json(r.events()).dump();
      EXPECT_EQ(relayed.find("sk-secret-key"), std::string::npos) << relayed;
      EXPECT_NE(relayed.find("[hidden]"), std::string::npos) << relayed;
    }
  }
  expect_no_secrets();
}

TEST_F(SendTest, AVeryLongRefusalIsReadOnlyAsFarAsItIsUsed) {
  // 1 << 20 is 1,048,576 characters, sixteen times the part that is looked at.
  std::string body(1 << 20, 'x');
  body += "billing";
  LoopbackServer server([&](Connection& conn) { conn.respond(402, body, "text/plain"); });
  auto endpoints = all_at(server.base());
  send(request_for(Provider::OpenAI, endpoints), relay, endpoints, 10s);
  // The word lies past the first 65,536 characters, so it does not count.
  EXPECT_EQ(relay.events(),
            std::vector<json>{
                event("__error", {{"status", 402}, {"message", "AI provider error (402)"}})});
}

TEST_F(SendTest, NoResponse) {
  auto endpoints = all_at("http://127.0.0.1:" + std::to_string(lumora::testing::closed_port()));
  send(request_for(Provider::Xai, endpoints), relay, endpoints, 10s);
  EXPECT_EQ(relay.events(), std::vector<json>{unreachable()});
  // transport-error marks an exchange that failed before an answer began, stream-error one that
  // failed after. There was no status to log, so this is the only line.
  EXPECT_EQ(claude_forms(), std::vector<std::string>{
                                "POST xai /v1/responses transport-error Nms (Connection refused)"});

  Recorder untrusted;
  auto pki = lumora::testing::make_test_pki();
  LoopbackServer tls([](Connection& conn) { conn.respond(200, ""); }, &pki);
  // No roots are given, so the server's certificate has no trusted issuer and the handshake fails
  // before the 200 can be read.
  auto no_ca = all_at(tls.base());
  send(request_for(Provider::Xai, no_ca), untrusted, no_ca, 10s);
  EXPECT_EQ(untrusted.events(), std::vector<json>{unreachable()});
}

TEST_F(SendTest, StallsPastTheTimeOut) {
  LoopbackServer silent([](Connection& conn) { conn.wait_closed(5s); });
  auto endpoints = all_at(silent.base());
  auto started = std::chrono::steady_clock::now();
  send(request_for(Provider::Anthropic, endpoints), relay, endpoints, 400ms);
  // 3 s is less than the 5 s for which the server holds the connection, so the 400 ms limit must
  // have ended the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  EXPECT_EQ(relay.events(), std::vector<json>{unreachable()});
  EXPECT_EQ(claude_forms(),
            std::vector<std::string>{"POST /v1/messages transport-error Nms (timed out)"});

  // Here the answer has begun before the stall. The event already relayed stands, the error
  // follows it, and the log says stream-error.
  LoopbackServer slow([](Connection& conn) {
    conn.start_chunked();
    conn.chunk("event: message_start\ndata: {}\n\n");
    conn.wait_closed(5s);
  });
  Recorder mid;
  auto slow_endpoints = all_at(slow.base());
  send(request_for(Provider::Anthropic, slow_endpoints), mid, slow_endpoints, 400ms);
  EXPECT_EQ(mid.events(),
            (std::vector<json>{event("message_start", json::object()), unreachable()}));
  EXPECT_EQ(claude_forms().back(), "POST /v1/messages stream-error Nms (timed out)");
}

TEST_F(SendTest, EventsReachTheRelayBeforeTheStreamEnds) {
  std::atomic<bool> seen_first{false};
  LoopbackServer server([&](Connection& conn) {
    conn.start_chunked();
    conn.chunk("event: message_start\ndata: {}\n\n");
    // The rest waits until the first event has been relayed.
    seen_first = relay.wait_for(1, 5s);
    conn.chunk("event: message_stop\ndata: {}\n\n");
    conn.finish();
  });
  auto endpoints = all_at(server.base());
  send(request_for(Provider::Anthropic, endpoints), relay, endpoints, 10s);
  // If send gathered the whole body before relaying, the server's wait would run out after 5 s and
  // give false, yet the stream would still finish with the same events. Only this flag tells the
  // two apart.
  EXPECT_TRUE(seen_first);
  EXPECT_EQ(relay.events().size(), 3u);
}

TEST_F(SendTest, TwoStreamsAtOnce) {
  // Each server holds its answer back until the other stream's first event has arrived, so
  // the two can only finish if they run side by side.
  Recorder a, b;
  auto serve = [](Recorder& other, const char* name) {
    // The handler outlives this call to serve, so name is copied. other refers to a Recorder of
    // the test, declared before the servers and so destroyed after them.
    return [&other, name](Connection& conn) {
      conn.start_chunked();
      conn.chunk(std::string("data: \"") + name + " 1\"\n\n");
      other.wait_for(1, 5s);
      conn.chunk(std::string("data: \"") + name + " 2\"\n\n");
      conn.finish();
    };
  };
  // Server sa answers stream a but waits for an event in b, and sb the other way round.
  LoopbackServer sa(serve(b, "a")), sb(serve(a, "b"));
  auto ea = all_at(sa.base()), eb = all_at(sb.base());
  std::thread ta([&] { send(request_for(Provider::OpenAI, ea), a, ea, 10s); });
  std::thread tb([&] { send(request_for(Provider::Xai, eb), b, eb, 10s); });
  // Both threads use the test's locals by reference, so they must end before the results are read
  // and the locals go.
  ta.join();
  tb.join();
  EXPECT_EQ(a.events(),
            (std::vector<json>{event("message", "a 1"), event("message", "a 2"), kEnd}));
  EXPECT_EQ(b.events(),
            (std::vector<json>{event("message", "b 1"), event("message", "b 2"), kEnd}));
}

TEST_F(SendTest, StoppingEndsTheExchangeAndClosesTheConnection) {
  std::atomic<bool> closed{false};
  LoopbackServer server([&](Connection& conn) {
    conn.start_chunked();
    conn.chunk("event: message_start\ndata: {}\n\n");
    // Then nothing more: a long pause while the model thinks.
    closed = conn.wait_closed(8s);
  });
  auto endpoints = all_at(server.base());
  // send blocks the test's own thread, so another one sets the flag, after the first event to be
  // sure that the stream is running.
  std::thread stopper([&] {
    relay.wait_for(1, 5s);
    relay.stop = true;
  });
  auto started = std::chrono::steady_clock::now();
  send(request_for(Provider::Anthropic, endpoints), relay, endpoints, 60s);
  // 4 s is far below the 60 s time limit and the server's wait of 8 s, so only the stop can have
  // ended the exchange this early.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
  // The check above is an EXPECT because leaving the test with the thread not yet joined would end
  // the whole program.
  stopper.join();
  EXPECT_EQ(relay.events(),
            (std::vector<json>{event("message_start", json::object()),
                               event("__error", {{"status", 0},
                                                 {"message", "The answer was stopped"},
                                                 {"code", "stopped"}})}));
  EXPECT_EQ(claude_forms().back(), "POST /v1/messages stream-error Nms (stopped)");
  // The server notices the hang-up on its own thread, possibly after send has returned.
  EXPECT_TRUE(eventually(closed));
}

TEST_F(SendTest, StoppingBeforeTheAnswerBegins) {
  std::atomic<bool> asked{false}, closed{false};
  LoopbackServer server([&](Connection& conn) {
    asked = true;
    closed = conn.wait_closed(8s);
  });
  auto endpoints = all_at(server.base());
  // The stop waits until the handler is running, so it arrives while send has a connection but no
  // answer yet.
  std::thread stopper([&] {
    eventually(asked);
    relay.stop = true;
  });
  auto started = std::chrono::steady_clock::now();
  send(request_for(Provider::Gemini, endpoints), relay, endpoints, 60s);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
  stopper.join();
  // Nothing was relayed before the stop, so the closing event stands alone.
  EXPECT_EQ(relay.events().size(), 1u);
  EXPECT_EQ(relay.events().back()["data"]["code"], "stopped");
  EXPECT_EQ(claude_forms().back(),
            "POST gemini /v1beta/models/m-1:streamGenerateContent transport-error Nms (stopped)");
  EXPECT_TRUE(eventually(closed));
}

TEST_F(SendTest, AFailedDeliveryEndsTheExchange) {
  std::atomic<bool> closed{false};
  LoopbackServer server([&](Connection& conn) {
    conn.start_chunked();
    // Sends until the client hangs up, seen either by a chunk that fails or within the 20 ms wait
    // after it. 1000 rounds limit this to about 20 s of waiting.
    for (int i = 0; i < 1000 && !closed; ++i) {
      if (!conn.chunk("data: {\"n\":" + std::to_string(i) + "}\n\n")) break;
      closed = conn.wait_closed(20ms);
    }
  });
  // Set before send starts, so the very first delivery is refused.
  relay.refuse_delivery = true;
  auto endpoints = all_at(server.base());
  auto started = std::chrono::steady_clock::now();
  send(request_for(Provider::OpenAI, endpoints), relay, endpoints, 60s);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
  auto events = relay.events();
  ASSERT_EQ(events.size(), 2u);  // the first event, then the closing one nobody got
  // A refused delivery ends the exchange as a stop does, with the same code.
  EXPECT_EQ(events[1]["data"]["code"], "stopped");
}

TEST_F(SendTest, AnEventTooLargeToHoldEndsTheStream) {
  LoopbackServer server([](Connection& conn) {
    conn.start_chunked();
    conn.chunk("data: 1\n\ndata: ");
    std::string piece(1 << 20, 'z');
    // Twenty pieces of 1 MiB without a line end exceed what one block may hold. The client may
    // hang up before the last one, so a chunk that fails just ends the handler.
    for (int i = 0; i < 20; ++i)
      if (!conn.chunk(piece)) return;
    conn.finish();
  });
  auto endpoints = all_at(server.base());
  send(request_for(Provider::OpenAI, endpoints), relay, endpoints, 30s);
  // The block completed before the large one is still relayed, as the number 1, and nothing of the
  // large one is.
  EXPECT_EQ(relay.events(), (std::vector<json>{event("message", 1), unreachable()}));
  EXPECT_EQ(claude_forms().back(), "POST openai /v1/responses stream-error Nms (event too large)");
}

TEST_F(SendTest, ABodyOfBlankLinesGivesTheEndAlone) {
  LoopbackServer server([](Connection& conn) {
    conn.start_chunked();
    conn.chunk("\n\n\r\n\r\n");
    conn.finish();
  });
  auto endpoints = all_at(server.base());
  send(request_for(Provider::Anthropic, endpoints), relay, endpoints, 10s);
  // Blank lines hold no fields and so make no event, but the body ended properly, which is no
  // error.
  EXPECT_EQ(relay.events(), std::vector<json>{kEnd});
}

}  // namespace
}  // namespace app_lib::claude
