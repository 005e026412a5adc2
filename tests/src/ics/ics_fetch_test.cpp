// ics_fetch end to end against an HTTPS server on loopback: approval, redirects, sizes, types,
// time, and the guard on the production path (which must never reach the server).
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "src/ics/fetch_fixture.hpp"

namespace {

using namespace fetch_test;

// reach_test_server() is not called here, so the guard works with its ordinary lookups and rules
// even though a real server is listening on loopback.
TEST_F(FetchTest, TheProductionGuardNeverReachesLoopback) {
  routes["/cal.ics"] = calendar();
  // The queued yes answers make sure that a wrongly shown prompt would be approved, so nothing but
  // the address check can stop these fetches.
  messages_->answers = {true, true, true, true, true, true};
  // Literal addresses are refused before any approval is asked for.
  for (const char* host :
       {"127.0.0.1", "[::1]", "2130706433", "0x7f.1", "[::ffff:127.0.0.1]", "127.0.0.1.", "0"}) {
    auto r = fetch(at(host, "/cal.ics"));
    EXPECT_EQ(r.error(), "That link points at a private network address") << host;
  }
  EXPECT_TRUE(messages_->asked.empty());
  // A name is asked about, then its addresses are looked up and refused.
  EXPECT_EQ(fetch(at("localhost", "/cal.ics")).error(),
            "That link points at a private network address");
  // The count covers the whole test: seven literals added nothing and localhost added one.
  EXPECT_EQ(messages_->asked.size(), 1u);
  EXPECT_EQ(server_.connections(), 0);
  EXPECT_TRUE(logs_.has(
      "app_lib::ics: refused an ics fetch for 127.0.0.1:" + std::to_string(server_.port()) +
      ": That link points at a private network address"));
}

// Follows one approval through its life: prompt, file on disk, memory, a simulated restart, and a
// second port that the approval does not cover.
TEST_F(FetchTest, AServerIsAskedAboutOnceAndRemembered) {
  reach_test_server();
  routes["/cal.ics"] = calendar("BEGIN:VCALENDAR\r\nX-WR-CALNAME:Timetable\r\nEND:VCALENDAR\r\n");
  // Just one yes is queued. A prompt that finds the queue empty counts as a refusal, which the
  // check on port 1 further down relies on.
  messages_->answers = {true};
  // The link is untidy on purpose: outer spaces, an upper-case webcal scheme and a mixed-case
  // host. It has to end up as an https request under the key feed.test:port.
  auto first = fetch(" WEBCAL://Feed.Test:" + std::to_string(server_.port()) + "/cal.ics ");
  ASSERT_FALSE(first.is_error()) << first.error();
  // Comparing the dumped text pins the whole answer, so an extra or missing field fails as well as
  // a wrong value.
  EXPECT_EQ(first.value().dump(),
            json({{"text", "BEGIN:VCALENDAR\r\nX-WR-CALNAME:Timetable\r\nEND:VCALENDAR\r\n"},
                  {"content_type", "text/calendar; charset=utf-8"}})
                .dump());
  ASSERT_EQ(messages_->asked.size(), 1u);
  const auto& m = messages_->asked[0];
  EXPECT_EQ(m.level, shell::plugins::dialog::Message::Level::Warning);
  EXPECT_EQ(m.title, "Allow a calendar download?");
  EXPECT_EQ(m.text, "Lumora wants to download a calendar from " + key("feed.test") +
                        ".\n\nAllow this only if you just added or refreshed a calendar "
                        "subscription. If you did not, choose Don't allow: something in the app "
                        "may be trying to send your notes to that server.");
  EXPECT_EQ(m.ok_label, "Allow");
  EXPECT_EQ(m.cancel_label, "Don't allow");
  // The file is compared byte for byte: two-space indent, host with port, and no newline at the
  // end.
  EXPECT_EQ(plugin_test::read(approvals_file()),
            "{\n  \"hosts\": [\n    \"" + key("feed.test") + "\"\n  ]\n}");
  EXPECT_FALSE(std::filesystem::exists(approvals_file().string() + ".tmp"));

  auto req = server_.requests().at(0);
  EXPECT_EQ(req.method, "GET");
  EXPECT_EQ(req.header("accept"), "text/calendar, text/plain;q=0.9, */*;q=0.1");
  EXPECT_EQ(req.header("user-agent"), "Lumora");

  // The plain https form of the link must map to the same key as the webcal form above, so no
  // second prompt appears.
  EXPECT_FALSE(fetch(at("feed.test", "/cal.ics")).is_error());
  EXPECT_EQ(messages_->asked.size(), 1u);
  // A new run reads the approvals back from the file.
  app_lib::ics::state::reset();
  // The answer queue is empty by now and reset() has dropped the approvals in memory, so success
  // can come only from the file.
  EXPECT_FALSE(fetch(at("feed.test", "/cal.ics")).is_error());
  EXPECT_EQ(messages_->asked.size(), 1u);
  // Another port is another server.
  EXPECT_EQ(fetch("https://feed.test:1/cal.ics").error(),
            "You didn't allow a calendar download from that server");
  // The count rises to two because the port is part of the key: feed.test:1 does not match the
  // approved entry.
  EXPECT_EQ(messages_->asked.size(), 2u);

  auto h = key("feed.test");
  EXPECT_TRUE(logs_.has("app_lib::ics: the student approved calendar downloads from " + h));
  EXPECT_TRUE(logs_.has("app_lib::ics: fetching a calendar from " + h));
  EXPECT_TRUE(logs_.has("app_lib::ics: GET ics 200 "));
  // Approval and start lines name the host, but the line with status, time and size must not. Each
  // captured line is searched, because one request line with the host would be enough to break the
  // rule.
  for (const auto& line : logs_.lines())
    if (line.find("GET ics") != std::string::npos)
      EXPECT_EQ(line.find("feed.test"), std::string::npos) << "hosts stay out of request lines";
}

TEST_F(FetchTest, ARefusalIsNotStoredAndIsAskedAgain) {
  reach_test_server();
  routes["/cal.ics"] = calendar();
  messages_->answers = {false, false};
  // Both rounds must prompt. If a refusal were remembered, the second round would give the same
  // error text but leave the count at one.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(fetch(at("feed.test", "/cal.ics")).error(),
              "You didn't allow a calendar download from that server");
  EXPECT_EQ(messages_->asked.size(), 2u);
  // The prompt comes before any connection, so a refused server never learns that the app was
  // about to contact it.
  EXPECT_EQ(server_.connections(), 0);
  EXPECT_FALSE(std::filesystem::exists(approvals_file()));
  EXPECT_TRUE(
      logs_.has("app_lib::ics: the student refused a calendar download from " + key("feed.test")));
}

// Failing to save an approval must not fail the download. The approval then lives in memory until
// reset(), after which the student is asked again.
TEST_F(FetchTest, AFailedWriteKeepsTheApprovalForThisRunOnly) {
  reach_test_server();
  routes["/cal.ics"] = calendar();
  // A folder in the file's place cannot be replaced by a file.
  std::filesystem::create_directories(approvals_file() / "held");
  // One yes is for the first fetch and the other for the fetch after reset(); the fetch between
  // them must use neither.
  messages_->answers = {true, true};
  EXPECT_FALSE(fetch(at("feed.test", "/cal.ics")).is_error());
  EXPECT_TRUE(logs_.has("app_lib::ics: couldn't record the approved calendar host ("));
  EXPECT_FALSE(fetch(at("feed.test", "/cal.ics")).is_error());
  EXPECT_EQ(messages_->asked.size(), 1u);
  app_lib::ics::state::reset();
  EXPECT_FALSE(fetch(at("feed.test", "/cal.ics")).is_error());
  EXPECT_EQ(messages_->asked.size(), 2u);
}

TEST_F(FetchTest, RedirectsAreFollowedByHandWithTheSameChecks) {
  reach_test_server();
  messages_->answers = {true};
  routes["/cal.ics"] = calendar();
  // Builds a chain in which /rN needs N redirects to reach /r0. Only /r1 answers 307 and the rest
  // 302, so an error that names the status also tells at which hop the chain stopped.
  for (int i = 1; i <= 6; ++i)
    routes["/r" + std::to_string(i)] = redirect(i == 1 ? 307 : 302, "/r" + std::to_string(i - 1));
  routes["/r0"] = calendar();
  // Five redirects, /r5 down to /r0, are still within the limit.
  EXPECT_FALSE(fetch(at("feed.test", "/r5")).is_error());
  // From /r6 the five allowed redirects lead to /r1. Its 307 would be the sixth, so it is not
  // followed and is reported like any other failing status.
  EXPECT_EQ(fetch(at("feed.test", "/r6")).error(), "The calendar server returned 307");

  struct Case {
    std::string location;
    std::string answer;  // empty: a calendar
  };
  std::string port = std::to_string(server_.port());
  // Every case starts at the approved feed.test and differs only in the Location it is sent to.
  // The refused ones cover a downgrade to http, private addresses by name and by literal, a user
  // name in the link, and a name without an address.
  const Case cases[] = {
      {"webcal://feed.test:" + port + "/cal.ics", ""},
      {"http://feed.test:" + port + "/cal.ics", "Use an https:// or webcal:// calendar link"},
      // Another server: followed without asking, its addresses checked and pinned.
      {at("other.test", "/cal.ics"), ""},
      {at("private.test", "/cal.ics"), "That link points at a private network address"},
      {at("mixed.test", "/cal.ics"), "That link points at a private network address"},
      {"https://10.1.2.3:" + port + "/cal.ics", "That link points at a private network address"},
      {"https://[fd00::1]/cal.ics", "That link points at a private network address"},
      {"https://user@other.test:" + port + "/", "Use an https:// or webcal:// calendar link"},
      {"https://unknown.test/cal.ics", "Couldn't find that calendar's server"},
  };
  for (const auto& c : cases) {
    routes["/go"] = redirect(301, c.location);
    // The server's counter runs on through the whole test, so each case compares with its own
    // starting value.
    int before = server_.connections();
    auto r = fetch(at("feed.test", "/go"));
    if (c.answer.empty()) {
      EXPECT_FALSE(r.is_error()) << c.location << ": " << r.error();
    } else {
      EXPECT_EQ(r.error(), c.answer) << c.location;
      EXPECT_EQ(server_.connections(), before + 1) << "only the first hop connected";
    }
  }
  // One prompt covers the two chains and all the cases, including the hop to other.test, because
  // approval is asked for the first server and not for redirect targets.
  EXPECT_EQ(messages_->asked.size(), 1u);

  // A 302 without a Location has nowhere to go, so its status is reported instead of being
  // followed.
  routes["/go"] = Answer{302, {}, ""};
  EXPECT_EQ(fetch(at("feed.test", "/go")).error(), "The calendar server returned 302");
  // A space in the host makes the Location unparsable, which gives the same message as a link with
  // the wrong scheme.
  routes["/go"] = redirect(303, "https://bad host/");
  EXPECT_EQ(fetch(at("feed.test", "/go")).error(), "Use an https:// or webcal:// calendar link");
}

TEST_F(FetchTest, EachHopLooksTheNameUpOnceAndConnectsOnlyThere) {
  // First answer loopback, then a private address: a second lookup by the client would land
  // somewhere that was never checked.
  std::map<std::string, int> lookups;
  std::mutex lock;
  reach_test_server([&](const std::string& host) -> std::optional<std::vector<std::string>> {
    // Lookups may run on a different thread from the test body, so the counter is changed under
    // the lock.
    std::lock_guard l(lock);
    int n = ++lookups[host];
    if (host != "rebind.test") return std::nullopt;
    // Lookups one and two give loopback, the third gives a private address. The number of lookups
    // per fetch therefore decides which request is refused.
    return std::vector<std::string>{n <= 2 ? "127.0.0.1" : "10.0.0.1"};
  });
  messages_->answers = {true};
  routes["/cal.ics"] = calendar();
  routes["/again"] = redirect(302, "/cal.ics");
  EXPECT_FALSE(fetch(at("rebind.test", "/cal.ics")).is_error());
  // Exactly one lookup for a fetch without redirects: the address that was checked is the one
  // connected to.
  EXPECT_EQ(lookups["rebind.test"], 1);
  EXPECT_EQ(fetch(at("rebind.test", "/again")).error(),
            "That link points at a private network address");
  EXPECT_EQ(lookups["rebind.test"], 3);
  // One connection from the first fetch and one from /again; the refused hop made none.
  EXPECT_EQ(server_.connections(), 2);
}

TEST_F(FetchTest, APinnedClientConnectsNowhereElse) {
  // Even a name the client resolves to this server is not reached when the checked addresses
  // are others.
  auto client = app_lib::net::client_builder()
                    .resolve("feed.test", server_.port(), {"127.0.0.1"})
                    .connect_only_to({"127.0.0.2"})
                    .test_roots(pki_.ca_pem)
                    .build();
  // The client is built directly, without ics_fetch, so no prompt or address check plays a part
  // and only connect_only_to can stop the connection.
  ASSERT_TRUE(client);
  app_lib::net::Request request;
  request.url = at("feed.test", "/");
  auto sent = client->send(request);
  ASSERT_FALSE(sent.ok());
  // The kind matters: a Connect failure shows that the attempt ended before TLS or HTTP, not that
  // the server gave a bad answer.
  EXPECT_EQ(sent.failure().kind, app_lib::net::Failure::Kind::Connect);
  EXPECT_EQ(server_.connections(), 0);
}

TEST_F(FetchTest, ANameWithAFinalDotIsPinnedToo) {
  reach_test_server();
  messages_->answers = {true};
  routes["/cal.ics"] = calendar();
  // With its final dot, feed.test. is the absolute form of the same name. If the pinned addresses
  // were stored under one form and looked up under the other, the client would not find them.
  auto r = fetch(at("feed.test.", "/cal.ics"));
  EXPECT_FALSE(r.is_error()) << r.error();
  // The full stop in the searched text ends the prompt's sentence. A key that kept the dot would
  // read feed.test.:port and not match.
  EXPECT_NE(messages_->asked.at(0).text.find("from " + key("feed.test") + "."), std::string::npos)
      << "the key drops the dot";
}

TEST_F(FetchTest, AProxyInTheEnvironmentIsNeverUsed) {
  lumora::testing::CountingListener proxy;
  std::string address = "http://127.0.0.1:" + std::to_string(proxy.port());
  // An empty optional records that a variable was not set, so that it can be unset again rather
  // than restored as an empty string.
  std::map<std::string, std::optional<std::string>> saved;
  for (const char* name :
       {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
    const char* old = std::getenv(name);
    // The value is copied at once, because the pointer from getenv may no longer be valid after
    // the setenv or unsetenv that follows.
    saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    // The no_proxy variables are removed instead of set: an exemption inherited from the machine
    // could keep the proxy unused and let the test pass for the wrong reason.
    if (std::string(name).find("no_") == 0 || std::string(name).find("NO_") == 0)
      ::unsetenv(name);
    else
      ::setenv(name, address.c_str(), 1);
  }
  reach_test_server();
  messages_->answers = {true};
  routes["/cal.ics"] = calendar();
  auto r = fetch(at("feed.test", "/cal.ics"));
  // The environment belongs to the whole process, so it is put back before the results are checked
  // and before other tests run.
  for (const auto& [name, old] : saved)
    old ? ::setenv(name.c_str(), old->c_str(), 1) : ::unsetenv(name.c_str());
  EXPECT_FALSE(r.is_error()) << r.error();
  EXPECT_EQ(proxy.connections(), 0);
}

TEST_F(FetchTest, SizesAtTheLimitAndOneOver) {
  reach_test_server();
  messages_->answers = {true};
  // 5 * 1024 * 1024 bytes. A body of exactly this size is accepted and one byte more is refused.
  const std::size_t limit = 5'242'880;
  std::string body = "BEGIN:VCALENDAR\r\n";
  // Padding keeps the calendar marker at the front, which a text/plain answer needs in order to be
  // accepted.
  body.resize(limit, 'x');
  routes["/exact"] = calendar(body, "text/plain");
  auto exact = fetch(at("feed.test", "/exact"));
  ASSERT_FALSE(exact.is_error()) << exact.error();
  EXPECT_EQ(exact.value()["text"].get<std::string>().size(), limit);
  EXPECT_TRUE(logs_.has("GET ics 200 "));
  EXPECT_TRUE(logs_.has("ms 5242880B"));

  // Declared too big: refused on the head, before the (short) body would have kept it waiting.
  auto declared = calendar("BEGIN:VCALENDAR");
  // The head promises one byte over the limit while the body has 15. A client that waited for the
  // rest would miss 5242866 bytes and run into the time limit, giving a different error.
  declared.declared_length = "5242881";
  routes["/declared"] = declared;
  EXPECT_EQ(fetch(at("feed.test", "/declared")).error(), "That calendar is larger than 5 MB");

  // A chunked answer declares no length up front, so the limit has to be enforced by counting the
  // bytes as they arrive.
  auto chunked = calendar(body + "x");
  chunked.chunked = true;
  routes["/chunked"] = chunked;
  EXPECT_EQ(fetch(at("feed.test", "/chunked")).error(), "That calendar is larger than 5 MB");
  // Exactly at the limit the chunked form passes too, so the chunk framing is not counted as part
  // of the calendar.
  chunked.body = body;
  routes["/chunked"] = chunked;
  EXPECT_FALSE(fetch(at("feed.test", "/chunked")).is_error());
}

TEST_F(FetchTest, OnlyCalendarsAreAnswered) {
  reach_test_server();
  messages_->answers = {true};
  struct Case {
    std::string type;
    std::string body;
    bool calendar;
  };
  // A text/calendar type is enough whatever the body says, in any letter case. Otherwise these
  // rows need BEGIN:VCALENDAR in capitals at the start, after optional byte order marks and white
  // space; a missing type is treated the same way.
  const Case cases[] = {
      {"TEXT/Calendar;charset=UTF-8", "anything at all", true},
      {"text/plain", "\xEF\xBB\xBF\xEF\xBB\xBF\r\n\r\n  BEGIN:VCALENDAR\r\n", true},
      {"text/plain", "\r\nbegin:vcalendar\r\n", false},
      {"text/html", "<html>Sign in</html>", false},
      {"", "BEGIN:VCALENDAR", true},
  };
  for (const auto& c : cases) {
    routes["/c"] = calendar(c.body, c.type);
    // Clearing the headers sends no content type at all, which is different from sending an empty
    // one.
    if (c.type.empty()) routes["/c"].headers.clear();
    auto r = fetch(at("feed.test", "/c"));
    if (c.calendar) {
      EXPECT_FALSE(r.is_error()) << c.type << ": " << r.error();
      // The type is passed on as the server wrote it, capitals included, and is an empty string
      // when there was none.
      EXPECT_EQ(r.value()["content_type"], c.type);
    } else {
      EXPECT_EQ(r.error(), "That link didn't return a calendar (.ics) file") << c.type;
    }
  }
  // Invalid UTF-8 is replaced, not refused.
  routes["/c"] = calendar("BEGIN:VCALENDAR\r\nSUMMARY:Caf\xE9\r\n");
  // The byte E9 cannot stand alone in UTF-8, so it becomes the replacement character U+FFFD, whose
  // bytes are EF BF BD.
  EXPECT_EQ(fetch(at("feed.test", "/c")).value()["text"],
            "BEGIN:VCALENDAR\r\nSUMMARY:Caf\xEF\xBF\xBD\r\n");
}

TEST_F(FetchTest, OtherStatusesAreNamed) {
  reach_test_server();
  messages_->answers = {true};
  // 304 is in the redirect range but is reported, not followed. The sum is 201, a success code
  // other than 200, which must be accepted.
  for (int status : {404, 304, 500, 100 + 101}) {
    // The body is a valid calendar each time, so the status alone decides the outcome.
    routes["/s"] = Answer{status, {}, "BEGIN:VCALENDAR"};
    auto r = fetch(at("feed.test", "/s"));
    if (status == 201) {
      EXPECT_FALSE(r.is_error());
    } else {
      EXPECT_EQ(r.error(), "The calendar server returned " + std::to_string(status));
    }
  }
}

TEST_F(FetchTest, ASlowServerRunsOutOfTime) {
  feed_time = std::chrono::milliseconds(400);
  reach_test_server();
  messages_->answers = {true};
  auto slow = calendar();
  // The server's delay is more than seven times the 400 ms limit, so its answer cannot arrive in
  // time by chance.
  slow.delay = std::chrono::milliseconds(3000);
  routes["/slow"] = slow;
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(fetch(at("feed.test", "/slow")).error(),
            "The calendar server took too long to respond");
  // Finishing well before the 3000 ms delay shows that the limit ended the fetch. The gap above
  // 400 ms leaves room for a busy machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
}

TEST_F(FetchTest, TransportFailuresGiveTheReason) {
  reach_test_server();
  // One yes for feed.test:1 and one for stranger.test.
  messages_->answers = {true, true};
  // Nothing listens on port 1 of loopback.
  EXPECT_EQ(fetch("https://feed.test:1/cal.ics").error(),
            "Couldn't reach the calendar server (Connection refused)");
  // A server whose certificate is not for the name is not trusted.
  app_lib::net::guard::Reach r = app_lib::net::guard::current_reach();
  reach_.reset();
  auto names = test_names();
  // The name resolves to loopback, so the connection reaches the test server and the failure comes
  // from the certificate, not from the lookup.
  names["stranger.test"] = {"127.0.0.1"};
  r.lookup = [names](const std::string& h) -> std::optional<std::vector<std::string>> {
    auto it = names.find(h);
    if (it == names.end()) return std::nullopt;
    return it->second;
  };
  reach_.emplace(r);
  auto refused = fetch(at("stranger.test", "/cal.ics"));
  // Only the start is compared, because the text in brackets comes from the TLS library and can
  // differ between systems.
  EXPECT_EQ(refused.error().rfind("Couldn't reach the calendar server (", 0), 0u)
      << refused.error();
}

TEST_F(FetchTest, ArgumentsAndLinksAreCheckedFirst) {
  EXPECT_EQ(call("ics_fetch", json::object()).error(),
            "invalid args `url` for command `ics_fetch`: command ics_fetch missing required key "
            "url");
  EXPECT_EQ(fetch("http://feed.test/cal.ics").error(),
            "Use an https:// or webcal:// calendar link");
  // The link is 319 characters long: 19 for the fixed part and 300 for the query.
  EXPECT_EQ(fetch("https://feed.test/?" + std::string(300, 'q')).error(),
            "That calendar link is too long");
  // None of the three bad calls may reach the student, since a prompt for a link that cannot be
  // fetched would be pointless.
  EXPECT_TRUE(messages_->asked.empty());
  EXPECT_EQ(server_.connections(), 0);
}

TEST_F(FetchTest, TheSixthNewServerOfARunIsRefused) {
  reach_test_server();
  // No answers are queued, so every prompt counts as refused. The refusals still use up the
  // allowance of five new servers.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(fetch("https://s" + std::to_string(i) + ".test/").error(),
              "You didn't allow a calendar download from that server");
  EXPECT_EQ(fetch("https://s5.test/").error(),
            "Too many new calendar servers this session. Restart Lumora and try again");
  // The sixth server is turned away without a prompt, so the count stays at five.
  EXPECT_EQ(messages_->asked.size(), 5u);
  EXPECT_TRUE(
      logs_.has("app_lib::ics: refused an ics fetch for s5.test: Too many new calendar "
                "servers this session. Restart Lumora and try again"));
}

}  // namespace

namespace {

using namespace fetch_test;
using namespace std::chrono_literals;

// Fills the app with fetches that wait on slow servers, then times an ordinary blocking job queued
// behind them. Waiting on the network must not use up the threads that file work needs.
TEST_F(FetchTest, SlowServersNeverHoldTheFileWorkQueuedAfterThem) {
  // Longer than the 5 s server delay, so the fetches stay pending during the measurement instead
  // of timing out.
  feed_time = 10s;
  reach_test_server();
  // Four slow servers, each already approved, and as many feeds at once as the window admits.
  constexpr int kServers = 4;
  constexpr int kPerServer = 5;
  // Declared before the servers, whose handlers hold a reference to it, so it is destroyed after
  // them.
  std::atomic<int> arrived{0};
  std::vector<std::unique_ptr<lumora::testing::LoopbackServer>> slow;
  app_lib::ics::Approvals approvals;
  for (int i = 0; i < kServers; ++i) {
    slow.push_back(std::make_unique<lumora::testing::LoopbackServer>(
        [&arrived](const Received&) {
          ++arrived;
          auto answer = calendar();
          answer.delay = 5s;
          return Reply::of(answer);
        },
        &pki_));
    // All the servers share one name and differ by port, so each needs its own approval entry.
    approvals.hosts.insert("feed.test:" + std::to_string(slow.back()->port()));
  }
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // first fetch can read it. With the approvals in place no prompt holds anything up.
  std::ofstream(approvals_file()) << app_lib::ics::approvals_text(approvals);

  std::atomic<int> answered{0};
  for (const auto& server : slow) {
    for (int i = 0; i < kPerServer; ++i) {
      shell::Invoke call;
      call.command = "ics_fetch";
      call.label = "main";
      call.payload = json{{"url", "https://feed.test:" + std::to_string(server->port()) + "/"}};
      call.responder =
          std::make_shared<shell::Responder>([&answered](shell::Answer) { ++answered; });
      // The call is handed over without waiting for its answer, which lets all 20 fetches be under
      // way together.
      app().handle_invoke(std::move(call));
    }
  }
  // Until every fetch that can be waiting on a server is.
  int seen = -1;
  for (auto until = std::chrono::steady_clock::now() + 3s;
       arrived < kServers * kPerServer && std::chrono::steady_clock::now() < until;) {
    seen = arrived;
    std::this_thread::sleep_for(300ms);
    // No arrival within 300 ms means the number has levelled off. It may stay under 20 if fewer
    // fetches are let through at once, so the full count is not required.
    if (arrived == seen) break;
  }
  ASSERT_GT(arrived.load(), 0);

  std::atomic<bool> read{false};
  auto queued = std::chrono::steady_clock::now();
  app().runtime().spawn_blocking([&read, file = approvals_file()] {
    std::ifstream in(file);
    read = in.good();
  });
  while (!read && std::chrono::steady_clock::now() - queued < 10s) std::this_thread::sleep_for(5ms);
  auto waited = std::chrono::steady_clock::now() - queued;
  EXPECT_TRUE(read);
  // The servers answer after 5 s. A job stuck behind them would wait for most of that time, while
  // a free thread runs it almost at once.
  EXPECT_LT(waited, 2s) << "the file job waited behind the slow servers";

  // Answers need the platform loop to be pumped. The responders hold a reference to the local
  // counter, so all 20 should arrive before the test returns.
  built_.platform->pump_until([&] { return answered == kServers * kPerServer; }, 20s);
  EXPECT_EQ(answered.load(), kServers * kPerServer);
}

}  // namespace
