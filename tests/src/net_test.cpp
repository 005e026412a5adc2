/*
 * Drives the HTTP client against loopback servers whose handler turns each received request into a
 * scripted reply. A test builds a client, sends or streams a request, and then compares both ends:
 * the result or failure the caller gets, and what the server recorded. Scripted pauses and broken
 * bodies bring out the time-outs and partial failures. The NetTls tests add a certificate
 * authority of their own, and the last test checks the wording of failures without any network.
 */
#include "net.hpp"

#include <gtest/gtest.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>
#include <future>

#include "support/loopback_server.hpp"

namespace {

using namespace std::chrono_literals;
using app_lib::net::Request;
using lumora::testing::closed_port;
using lumora::testing::LoopbackServer;
using lumora::testing::Received;
using lumora::testing::Reply;

// Throws instead of asserting, because a gtest ASSERT can only be used in a function that returns
// void. The exception fails the test and also passes through a future, so this works inside
// std::async too.
app_lib::net::Client must(shell::Result<app_lib::net::Client> built) {
  if (!built) throw std::runtime_error(built.error());
  return std::move(built.value());
}

Request get(std::string url) {
  Request r;
  r.url = std::move(url);
  return r;
}

TEST(NetClient, SendsTheSharedConfigurationOnTheWire) {
  LoopbackServer server([](const Received&) { return Reply::with(200, "hello"); });
  auto client = must(app_lib::net::client(15s));
  Request r = get(server.url("/v1/things"));
  r.method = "POST";
  // The space must arrive as %20, the ampersand as %26 so that it does not start a new parameter,
  // and é as its two UTF-8 bytes, %C3%A9.
  r.query = {{"limit", "100"}, {"q", "a b&c/é"}};
  r.headers = {{"x-api-key", "k-1"}, {"Content-Type", "application/json"}};
  r.body = std::string(4096, 'x');  // large enough that curl would otherwise ask to continue
  auto sent = client.send(r);
  ASSERT_TRUE(sent) << app_lib::net::reason(sent.failure());
  EXPECT_EQ(sent->head.status, 200);
  EXPECT_EQ(sent->body, "hello");

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/v1/things?limit=100&q=a%20b%26c%2F%C3%A9");
  EXPECT_EQ(seen[0].version, "HTTP/1.1");
  EXPECT_EQ(seen[0].header("User-Agent"), "Lumora");
  EXPECT_EQ(seen[0].header("x-api-key"), "k-1");
  EXPECT_EQ(seen[0].header("Expect"), std::nullopt);
  EXPECT_EQ(seen[0].body.size(), 4096u);
}

TEST(NetClient, ARedirectIsHandedBackAsItIs) {
  LoopbackServer server([](const Received& r) {
    // A client that followed the redirect would end here with status 200 and a second request, and
    // both are checked below.
    if (r.target == "/next") return Reply::with(200, "followed");
    return Reply::with(302, "", {{"Location", "/next"}});
  });
  auto client = must(app_lib::net::client(15s));
  auto sent = client.send(get(server.url("/start")));
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->head.status, 302);
  // The server sent "Location", so this lookup also shows that header names are matched without
  // regard to case.
  EXPECT_EQ(sent->head.header("location"), "/next");
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(NetClient, OneClientReusesItsConnectionAndTwoClientsDoNot) {
  LoopbackServer server([](const Received&) { return Reply::with(200, "ok"); });
  auto first = must(app_lib::net::client(15s));
  ASSERT_TRUE(first.send(get(server.url("/a"))));
  ASSERT_TRUE(first.send(get(server.url("/b"))));
  // Two requests over one connection: the first must leave it open for the second.
  EXPECT_EQ(server.connections(), 1);
  auto second = must(app_lib::net::client(15s));
  ASSERT_TRUE(second.send(get(server.url("/c"))));
  EXPECT_EQ(server.connections(), 2);
}

TEST(NetClient, ASilentServerTimesOutAtTheTotalTimeOut) {
  LoopbackServer server([](const Received&) { return Reply::silent(); });
  auto client = must(app_lib::net::client(1s));
  auto start = std::chrono::steady_clock::now();
  auto sent = client.send(get(server.url()));
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.failure().kind, app_lib::net::Failure::Kind::Timeout);
  EXPECT_EQ(app_lib::net::reason(sent.failure()), "timed out");
  // The lower bound shows that the one-second limit ended the call and not some earlier error. The
  // upper one is wide so that a busy machine still passes.
  EXPECT_GE(took, 900ms);
  EXPECT_LT(took, 5s);
}

TEST(NetClient, TheReadTimeOutIsPerReadNotForTheWholeBody) {
  // Ten bytes a quarter of a second apart: slow, but never idle for half a second.
  LoopbackServer steady([](const Received&) {
    Reply reply{{{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", {}}}, false, false};
    // The ten pauses add up to 2.5 seconds, far beyond the 700 ms limit, while each alone stays
    // well below it. A limit on the whole body would fail here.
    for (int i = 0; i < 10; ++i) reply.pieces.push_back({"x", 250ms});
    return reply;
  });
  auto client = must(app_lib::net::client_builder().read_timeout(700ms).build());
  auto sent = client.send(get(steady.url()));
  ASSERT_TRUE(sent) << app_lib::net::reason(sent.failure());
  EXPECT_EQ(sent->body, "xxxxxxxxxx");

  LoopbackServer stalls([](const Received&) {
    // Three of the ten promised bytes arrive and then nothing more, so the read time-out has to
    // end the wait.
    return Reply{{{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nxyz", {}}}, true, false};
  });
  auto stalled = client.send(get(stalls.url()));
  ASSERT_FALSE(stalled);
  EXPECT_EQ(app_lib::net::reason(stalled.failure()), "timed out");
  // The head had arrived before the body stalled, and the failure keeps it so that the caller can
  // still see the status.
  ASSERT_TRUE(stalled.failure().head.has_value());
  EXPECT_EQ(stalled.failure().head->status, 200);
}

TEST(NetClient, AnUnknownHostIsTheResolversOwnMessage) {
  const std::string host = "no-such-host.invalid";
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // Asks the resolver directly, since its code and wording depend on the system, and expects the
  // client to report the same. Names under .invalid are reserved and never resolve; as the call
  // fails, there is no address list to free.
  int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  ASSERT_NE(rc, 0);
  auto client = must(app_lib::net::client(15s));
  auto sent = client.send(get("https://" + host + "/v1/models"));
  ASSERT_FALSE(sent);
  std::string why = app_lib::net::reason(sent.failure());
  EXPECT_EQ(why, rc == EAI_SYSTEM ? std::string(std::strerror(errno)) : gai_strerror(rc));
  // The host the caller asked for must not show up in the reason.
  EXPECT_EQ(why.find(host), std::string::npos);
}

TEST(NetClient, ARefusedConnectionNamesTheSystemsReason) {
  auto client = must(app_lib::net::client(15s));
  auto sent = client.send(get("http://127.0.0.1:" + std::to_string(closed_port()) + "/x?key=k"));
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.failure().kind, app_lib::net::Failure::Kind::Connect);
  // The exact match also shows that nothing of the URL, such as its key parameter, gets into the
  // text.
  EXPECT_EQ(app_lib::net::reason(sent.failure()), "Connection refused");
}

TEST(NetClient, ABodyCutShortFailsAfterTheHead) {
  LoopbackServer server([](const Received&) {
    // Promises 100 bytes, sends the five of "short" and then ends.
    return Reply{{{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort", {}}}, false, true};
  });
  auto client = must(app_lib::net::client(15s));
  auto sent = client.send(get(server.url()));
  ASSERT_FALSE(sent);
  ASSERT_TRUE(sent.failure().head.has_value());
  EXPECT_EQ(sent.failure().head->status, 200);
  std::string why = app_lib::net::reason(sent.failure());
  // A connection that ends early has to be told apart from one that goes quiet.
  EXPECT_NE(why, "timed out");
  EXPECT_EQ(why.find("127.0.0.1"), std::string::npos) << why;
}

TEST(NetClient, StreamsTheBodyAndLetsTheCallerStop) {
  LoopbackServer server([](const Received&) {
    Reply reply{{{"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n", {}}}, false, false};
    for (const char* part : {"one", "two", "six"}) reply.pieces.push_back({part, 100ms});
    return reply;
  });
  auto client = must(app_lib::net::client(15s));
  std::vector<std::string> parts;
  long status = 0;
  auto streamed = client.stream(
      get(server.url()),
      [&](const app_lib::net::Head& head) {
        status = head.status;
        // True only while no chunk has been seen, so a head delivered after body data would ask
        // the stream to stop and fail the checks below.
        return parts.empty();
      },
      [&](std::string_view chunk) {
        parts.emplace_back(chunk);
        return true;
      });
  ASSERT_TRUE(streamed);
  EXPECT_EQ(status, 200);
  std::string whole;
  // The network may join or split the three pieces, so only the joined text is compared, not the
  // number of chunks.
  for (const auto& p : parts) whole += p;
  EXPECT_EQ(whole, "onetwosix");
  EXPECT_FALSE(streamed->stopped);
  EXPECT_EQ(streamed->bytes, 9u);

  parts.clear();
  // The head callback may be left empty. Returning false after the first chunk ends the transfer,
  // which counts as a success with stopped set, not as a failure.
  auto stopped = client.stream(get(server.url()), {}, [&](std::string_view chunk) {
    parts.emplace_back(chunk);
    return false;
  });
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(stopped->stopped);
  EXPECT_EQ(parts.size(), 1u);
}

TEST(NetClient, PinnedAddressesReplaceNameResolution) {
  LoopbackServer server([](const Received&) { return Reply::with(200, "pinned"); });
  auto client = must(app_lib::net::client_builder()
                         .resolve("feeds.lumora.test", server.port(), {"127.0.0.1"})
                         .build());
  auto sent =
      client.send(get("http://feeds.lumora.test:" + std::to_string(server.port()) + "/cal.ics"));
  ASSERT_TRUE(sent) << app_lib::net::reason(sent.failure());
  EXPECT_EQ(sent->body, "pinned");
  // Only the connection goes to the pinned address. The server still sees the name from the URL.
  EXPECT_EQ(server.requests().at(0).header("Host"),
            "feeds.lumora.test:" + std::to_string(server.port()));
}

TEST(NetClient, ClientsRunningAtOnceDoNotDisturbEachOther) {
  LoopbackServer silent([](const Received&) { return Reply::silent(); });
  LoopbackServer quick([](const Received&) { return Reply::with(200, "quick"); });
  // The async policy forces a thread of its own; a deferred call would not start until get() and
  // the two clients would never overlap. The future is declared after the servers, so even if an
  // assertion returns early it waits for the thread before they are destroyed.
  auto slow = std::async(std::launch::async, [&] {
    return must(app_lib::net::client(1s)).send(get(silent.url())).ok();
  });
  auto fast = must(app_lib::net::client(15s));
  for (int i = 0; i < 5; ++i) {
    auto sent = fast.send(get(quick.url()));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->body, "quick");
  }
  // The silent request must still end in its own time-out, untouched by the quick ones.
  EXPECT_FALSE(slow.get());
}

// The certificates are made once for the suite and shared by its tests through a static pointer,
// which is freed after the last of them.
class NetTls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pki = new lumora::testing::TestPki(lumora::testing::make_test_pki());
  }
  static void TearDownTestSuite() { delete pki; }
  static lumora::testing::TestPki* pki;
};
lumora::testing::TestPki* NetTls::pki = nullptr;

TEST_F(NetTls, ACertificateOfTheTestCaIsTrustedOnlyWhenTheTestHandsItOver) {
  LoopbackServer server([](const Received&) { return Reply::with(200, "secure"); }, pki);

  // This client knows only the built-in roots, so the handshake has to fail.
  auto refused = must(app_lib::net::client(15s)).send(get(server.url("/v1/models?key=x")));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.failure().kind, app_lib::net::Failure::Kind::Connect);
  std::string why = app_lib::net::reason(refused.failure());
  EXPECT_NE(why.find("certificate"), std::string::npos) << why;
  EXPECT_EQ(why.find("127.0.0.1"), std::string::npos) << why;
  // The refusal comes before any HTTP is sent, so the server never sees the key in the query.
  EXPECT_TRUE(server.requests().empty());

  auto client = must(app_lib::net::client_builder().timeout(15s).test_roots(pki->ca_pem).build());
  auto sent = client.send(get(server.url("/v1/models")));
  ASSERT_TRUE(sent) << app_lib::net::reason(sent.failure());
  EXPECT_EQ(sent->body, "secure");
  // With http/1.1 as the only protocol offered in the handshake, the server cannot pick HTTP/2.
  EXPECT_EQ(server.offered_alpn(), std::vector<std::string>{"http/1.1"});
  EXPECT_EQ(server.requests().at(0).version, "HTTP/1.1");
}

TEST_F(NetTls, TheBuiltInRootsAreAPemBundle) {
  auto roots = app_lib::net::built_in_roots();
  EXPECT_GT(roots.size(), 10000u);
  EXPECT_NE(roots.find("-----BEGIN CERTIFICATE-----"), std::string_view::npos);
  // If the test authority were among the built-in roots, the refusal in the test above could not
  // happen.
  EXPECT_EQ(roots.find(pki->ca_pem), std::string_view::npos);
}

TEST(NetReason, FirstMatchWins) {
  using F = app_lib::net::Failure;
  struct Case {
    F failure;
    const char* want;
  };
  // A time-out wins over any message. Otherwise the last message, the innermost cause, is used:
  // "outer" then "inner" gives "inner". With no messages at all, the kind picks a general text.
  const Case cases[] = {
      {{F::Kind::Timeout, {"Timeout was reached"}, {}}, "timed out"},
      {{F::Kind::Connect, {"tcp connect error", "Connection refused"}, {}}, "Connection refused"},
      {{F::Kind::Other, {"outer", "inner"}, {}}, "inner"},
      {{F::Kind::Connect, {}, {}}, "connection failed"},
      {{F::Kind::Other, {}, {}}, "request failed"},
  };
  for (const auto& c : cases) EXPECT_EQ(app_lib::net::reason(c.failure), c.want);
}

}  // namespace
