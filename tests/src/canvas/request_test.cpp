/*
 * Checks Canvas requests from the pure steps up to real traffic: which base URLs and hosts are
 * accepted, how a path and query become a URL, how a status and body become an answer, then whole
 * requests against a TLS server on loopback. A request takes the same way: method and path are
 * checked, the token goes out as a header, and the reply is parsed, has the token masked and comes
 * back with its status and link. The test transport is shared by the whole program, so a test that
 * sets it has to reset it.
 */
#include "canvas/request.hpp"

#include <gtest/gtest.h>

#include "canvas/transport.hpp"
#include "fake_platform.hpp"
#include "support/log_capture.hpp"

namespace {

using namespace canvas_testing;
using app_lib::canvas::Address;
using app_lib::canvas::Query;
using shell::json;

TEST(CanvasBaseUrl, AcceptsOnlyAnHttpsSiteOfTheTable) {
  struct Case {
    const char* setting;
    const char* host;  // nullptr: refused
  };
  // White space around the setting, capitals in the host, one trailing slash and a port are
  // accepted; the host then comes out in lower case without the port. An empty query, a lone
  // password or a second slash is enough for a refusal, so later URLs start from scheme, host and
  // port alone.
  const Case cases[] = {
      {"https://canvas.quenby.edu.au", "canvas.quenby.edu.au"},
      {"https://canvas.quenby.edu.au/", "canvas.quenby.edu.au"},
      {" \thttps://CANVAS.Quenby.edu.au/\n", "canvas.quenby.edu.au"},
      {"https://canvas.quenby.edu.au:8443", "canvas.quenby.edu.au"},
      {"https://myuni.adelaide.edu.au/", "myuni.adelaide.edu.au"},
      {"https://swinburne.instructure.com", "swinburne.instructure.com"},
      {"", nullptr},
      {"canvas.quenby.edu.au", nullptr},
      {"http://canvas.quenby.edu.au", nullptr},
      {"https://me@canvas.quenby.edu.au", nullptr},
      {"https://:secret@canvas.quenby.edu.au", nullptr},
      {"https://canvas.quenby.edu.au/?x=1", nullptr},
      {"https://canvas.quenby.edu.au/?", nullptr},
      {"https://canvas.quenby.edu.au/#top", nullptr},
      {"https://canvas.quenby.edu.au/courses", nullptr},
      {"https://canvas.quenby.edu.au//", nullptr},
      {"https://quenby.edu.au", nullptr},
      {"https://canvas.quenby.edu.au.evil.example", nullptr},
      {"https:///api/v1/", nullptr},
  };
  for (const auto& c : cases) {
    auto got = app_lib::canvas::parse_base_url(c.setting);
    if (!c.host) {
      ASSERT_FALSE(got) << c.setting;
      // The refusals share one message, which does not repeat the setting and so cannot show a
      // password in it.
      EXPECT_EQ(got.error(), "Invalid Canvas base URL in Settings");
    } else {
      ASSERT_TRUE(got) << c.setting;
      EXPECT_EQ(got->parts.host, c.host);
    }
  }
}

TEST(CanvasHosts, TheTableAndTwoDomainsButNeverTheBareDomains) {
  // The sites come from the university table: the eight with a learning platform, in its order.
  ASSERT_EQ(app_lib::canvas::kCanvasHosts.size(), 8u);
  EXPECT_EQ(app_lib::canvas::kCanvasHosts.front().id, "uqby");
  EXPECT_EQ(app_lib::canvas::kCanvasHosts.back().host, "leo.acu.edu.au");
  for (const auto& row : app_lib::canvas::kCanvasHosts)
    EXPECT_TRUE(app_lib::canvas::allowed_canvas_host(row.host)) << row.host;
  struct Case {
    const char* host;
    bool allowed;
  };
  // Capitals do not matter. A name below one of the two domains passes at any depth, but the dot
  // before the domain must be there with something in front of it, so a longer word that merely
  // ends in the domain fails. A table host must match whole: its parent domain and a trailing dot
  // are refused.
  const Case cases[] = {
      {"CANVAS.UTS.EDU.AU", true},
      {"leo.acu.edu.au", true},
      {"uni.instructure.com", true},
      {"a.b.instructure.com", true},
      {"learn.quenby.edu.au", true},
      {"instructure.com", false},
      {".instructure.com", false},
      {"quenby.edu.au", false},
      {"xquenby.edu.au", false},
      {"evilinstructure.com", false},
      {"canvas.uts.edu.au.evil", false},
      {"canvas.uts.edu.au.", false},
      {"uts.edu.au", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app_lib::canvas::allowed_canvas_host(c.host), c.allowed) << c.host;
}

TEST(CanvasBuildUrl, KeepsEveryPathInsideTheApiOfTheSite) {
  Address base = app_lib::canvas::parse_base_url("https://canvas.quenby.edu.au").value();
  const std::string site = "https://canvas.quenby.edu.au";
  struct Case {
    std::string path;
    Query query;
    std::string want;  // empty: refused
  };
  // The prefix is matched with its case and closing slash. A query may come only through its own
  // argument, which keeps order and repeated names and writes a space as +. A plain . segment is
  // dropped, while .. is refused even where the result would stay in the API; inside a longer name
  // %2e is merely decoded. A double slash stays in the path and does not change the host. The NUL
  // case gives its length, 11, because a C string would end at the NUL.
  const Case cases[] = {
      {"/api/v1/", {}, site + "/api/v1/"},
      {"/api/v1", {}, ""},
      {"/api/v1/users/self", {}, site + "/api/v1/users/self"},
      {"/API/v1/users/self", {}, ""},
      {"api/v1/users/self", {}, ""},
      {"/api/v1/courses?per_page=100", {}, ""},
      {"/api/v1/courses", {{"per_page", "100"}}, site + "/api/v1/courses?per_page=100"},
      {"/api/v1/courses",
       {{"include[]", "term"}, {"include[]", "teachers"}},
       site + "/api/v1/courses?include%5B%5D=term&include%5B%5D=teachers"},
      {"/api/v1/search",
       {{"q", "a b&c=d/é~*-._"}},
       site + "/api/v1/search?q=a+b%26c%3Dd%2F%C3%A9%7E*-._"},
      {"/api/v1/./courses/./1", {}, site + "/api/v1/courses/1"},
      {"/api/v1/courses/../users", {}, ""},
      {"/api/v1/..", {}, ""},
      {"/api/v1/../../login", {}, ""},
      // Encoded dot segments, which resolution (or the server) would decode into "..".
      {"/api/v1/%2e%2e/login", {}, ""},
      {"/api/v1/courses/%2E%2e/%2e%2E/x", {}, ""},
      {"/api/v1/.%2e/x", {}, ""},
      {"/api/v1/%2e./x", {}, ""},
      {"/api/v1/%2e/x", {}, ""},
      {"/api/v1/files/notes%2etxt", {}, site + "/api/v1/files/notes.txt"},
      {"/api/v1/a#b", {}, ""},
      {"/api/v1/a\\..\\..\\login", {}, ""},
      {"/api/v1/a b", {}, ""},
      {"/api/v1/a\tb", {}, ""},
      {"/api/v1/a\u00a0b", {}, ""},
      {"/api/v1/a\u3000b", {}, ""},
      {"/api/v1/a\u0085b", {}, ""},
      {"/api/v1/a\u009fb", {}, ""},
      {"/api/v1/a\x7f", {}, ""},
      {std::string("/api/v1/a\0b", 11), {}, ""},
      {"/api/v1//evil.example/x", {}, site + "/api/v1//evil.example/x"},
  };
  for (const auto& c : cases) {
    auto got = app_lib::canvas::build_url(base, c.path, c.query);
    if (c.want.empty()) {
      ASSERT_FALSE(got) << c.path << " gave " << got->text;
      EXPECT_EQ(got.error(), "Invalid Canvas API path");
    } else {
      ASSERT_TRUE(got) << c.path;
      EXPECT_EQ(got->text, c.want);
      EXPECT_EQ(got->parts.host, "canvas.quenby.edu.au");
    }
  }
  Address port = app_lib::canvas::parse_base_url("https://canvas.quenby.edu.au:8443/").value();
  EXPECT_EQ(app_lib::canvas::build_url(port, "/api/v1/users/self", {})->text,
            "https://canvas.quenby.edu.au:8443/api/v1/users/self");
}

TEST(CanvasIntoResponse, ParsesAnyStatusAndRefusesOnlyA2xxThatIsNotJson) {
  const std::string page = "<html>" + std::string(1000, 'x') + std::string(1500, 'e') + "é</html>";
  // The tag and the x's take 6 + 1000 characters, so 994 of the e's fill the 2000 that are kept.
  std::string first_2000 = "<html>" + std::string(1000, 'x') + std::string(994, 'e');
  // Each é takes two bytes, so the 2000 characters kept are 4000 bytes: the cut counts characters
  // and does not split one.
  std::string accents;
  for (int i = 0; i < 2100; ++i) accents += "é";
  struct Case {
    std::uint16_t status;
    std::string body;
    json want;          // when it answers
    std::string error;  // when it fails
  };
  // The while(1); in front is taken off before parsing, for a 302 as for a 200, and with nothing
  // behind it a 200 fails just as an empty body does. Outside 2xx, text that does not parse comes
  // back as a string with its while(1); still in front. Where an error is expected, want is not
  // looked at.
  const Case cases[] = {
      {200, "while(1);[1,2]", json::parse("[1,2]"), ""},
      {200, R"({"id": 7, "name": "Intro"})", json::parse(R"({"id": 7, "name": "Intro"})"), ""},
      {200, "  [] ", json::array(), ""},
      {200, "", nullptr, "Canvas returned non-JSON for courses/1/files"},
      {204, "", nullptr, "Canvas returned non-JSON for courses/1/files"},
      {200, "while(1);", nullptr, "Canvas returned non-JSON for courses/1/files"},
      {299, "<html>", nullptr, "Canvas returned non-JSON for courses/1/files"},
      {401, R"({"errors":[{"message":"Invalid access token."}]})",
       json::parse(R"({"errors":[{"message":"Invalid access token."}]})"), ""},
      {302, "while(1);{\"moved\":true}", json::parse(R"({"moved":true})"), ""},
      {302, "", "", ""},
      {404, "while(1);oops", "while(1);oops", ""},
      {500, page, first_2000, ""},
      {502, accents, accents.substr(0, 4000), ""},
  };
  for (const auto& c : cases) {
    auto got = app_lib::canvas::into_response(c.status, "<x>; rel=\"next\"",
                                              "/api/v1/courses/1/files", c.body);
    if (!c.error.empty()) {
      ASSERT_FALSE(got) << c.status << " " << c.body;
      EXPECT_EQ(got.error(), c.error);
      continue;
    }
    ASSERT_TRUE(got) << c.status << " " << c.body.substr(0, 40);
    EXPECT_EQ(got->status, c.status);
    EXPECT_EQ(got->body, c.want) << c.status << " " << c.body.substr(0, 40);
    EXPECT_EQ(got->link, "<x>; rel=\"next\"");
  }
}

class CanvasRequest : public ::testing::Test {
 protected:
  shell::Result<app_lib::canvas::CanvasResponse> get(const std::string& path, Query query = {},
                                                     const std::string& method = "GET") {
    return app_lib::canvas::request(platform.base(), kToken, method, path, query);
  }
  void expect_token_in_no_line() {
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(kToken), std::string::npos) << line;
  }
  lumora::testing::LogLines log;
  FakePlatform platform;
};

TEST_F(CanvasRequest, SendsOneGetWithTheTokenAndAnswersStatusBodyAndLink) {
  const std::string next = "<https://canvas.quenby.edu.au/api/v1/courses?page=2>; rel=\"next\"";
  platform.on(kSite, "/api/v1/courses",
              Reply::with(200, R"(while(1);[{"id":101,"name":"Cells"}])", {{"Link", next}}));
  auto got = get("/api/v1/courses", {{"include[]", "term"}, {"include[]", "total scores"}});
  ASSERT_TRUE(got) << got.error();
  json want = {
      {"status", 200}, {"body", json::parse(R"([{"id":101,"name":"Cells"}])")}, {"link", next}};
  EXPECT_EQ(json(got->to_json()), want);

  auto seen = platform.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/api/v1/courses?include%5B%5D=term&include%5B%5D=total+scores");
  EXPECT_EQ(seen[0].header("Authorization"), std::string("Bearer ") + kToken);
  EXPECT_EQ(seen[0].header("Accept"), "application/json");
  EXPECT_EQ(seen[0].header("User-Agent"), "Lumora");

  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  // The status follows the path directly, so the query is not logged. The elapsed time varies, so
  // the line is matched by its two ends.
  EXPECT_TRUE(lines[0].starts_with("app_lib::canvas: GET /api/v1/courses 200 ")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with("ms")) << lines[0];
  expect_token_in_no_line();
}

TEST_F(CanvasRequest, StatusesComeBackAsAnswersAndRedirectsAreNotFollowed) {
  platform.on(kSite, "/api/v1/users/self",
              Reply::with(401, R"({"errors":[{"message":"Invalid access token."}]})"));
  // The target of this redirect has no route; following it would raise the count of three requests
  // checked at the end.
  platform.on(kSite, "/api/v1/courses/1",
              Reply::with(302, "", {{"Location", platform.url(kSite, "/api/v1/courses/2")}}));
  // The \xff byte is not valid UTF-8 and comes back as U+FFFD, so the body can still be written as
  // JSON.
  platform.on(
      kSite, "/api/v1/courses/3",
      Reply::with(500, std::string("<p>\xff broke</p>"), {{"Link", "<a>; rel=\"n\xc3\xa9xt\""}}));

  auto rejected = get("/api/v1/users/self");
  ASSERT_TRUE(rejected) << rejected.error();
  EXPECT_EQ(rejected->status, 401);
  EXPECT_EQ(rejected->body["errors"][0]["message"], "Invalid access token.");
  EXPECT_EQ(rejected->link, std::nullopt);

  auto moved = get("/api/v1/courses/1");
  ASSERT_TRUE(moved) << moved.error();
  EXPECT_EQ(moved->status, 302);
  EXPECT_EQ(moved->body, "");

  auto broken = get("/api/v1/courses/3");
  ASSERT_TRUE(broken) << broken.error();
  EXPECT_EQ(broken->status, 500);
  EXPECT_EQ(broken->body, "<p>\uFFFD broke</p>");
  EXPECT_EQ(broken->link, std::nullopt);  // a byte outside visible ASCII

  EXPECT_EQ(platform.requests().size(), 3u);
  expect_token_in_no_line();
}

TEST_F(CanvasRequest, AServerThatEchoesTheTokenHasItMasked) {
  // The site echoes the Authorization it was sent, in every shape a relayed text can take.
  auto echo = [](int status, std::string body_form) {
    return [status, body_form](const Received& r) {
      // Skips the seven characters of "Bearer ". Without the header, substr would throw on the
      // empty string, so the request has to carry it.
      std::string token = r.header("Authorization").value_or("").substr(7);
      std::string body = body_form;
      for (auto at = body.find("{token}"); at != std::string::npos; at = body.find("{token}"))
        body.replace(at, 7, token);
      return Reply::with(status, body, {{"Link", "<" + token + ">; rel=\"next\""}});
    };
  };
  struct Case {
    const char* path;
    int status;
    std::string body;
  };
  // The token stands in a value, in an object key and in text that is not JSON, so masking has to
  // reach keys as well as values and both kinds of body.
  std::vector<Case> cases = {
      {"/api/v1/users/self", 401, R"({"errors":[{"message":"Invalid access token {token}"}]})"},
      {"/api/v1/courses", 200, R"({"{token}":["Bearer {token}"]})"},
      {"/api/v1/courses/1", 500, "<p>bad token {token}</p>"},
      // An escape in the JSON text spells the token only once it is parsed.
      {"/api/v1/courses/2", 403, R"({"message":"\u0037~canvas-token-for-tests"})"},
  };
  for (const auto& c : cases) {
    platform.on(kSite, c.path, echo(c.status, c.body));
    auto got = get(c.path);
    ASSERT_TRUE(got) << c.path << ": " << got.error();
    EXPECT_EQ(got->status, c.status) << c.path;
    // Searching the whole answer as text covers the link along with the body.
    std::string relayed = json(got->to_json()).dump();
    EXPECT_EQ(relayed.find(kToken), std::string::npos) << c.path << ": " << relayed;
    EXPECT_NE(relayed.find("[hidden]"), std::string::npos) << c.path << ": " << relayed;
  }
  EXPECT_EQ(platform.requests().front().header("Authorization"), std::string("Bearer ") + kToken);
}

TEST_F(CanvasRequest, AnAnswerNestedTooDeepCannotBeReadAndDoesNotCrash) {
  // 60,000 levels once ran the stack out while the answer was copied for the page.
  const std::string deep = std::string(60000, '[') + std::string(60000, ']');
  // 128 levels still parse, and the while(1); in front does not get in the way.
  const std::string just = std::string(128, '[') + std::string(128, ']');
  // The same body comes with a success and a failure, because the two end differently: 200 gives
  // an error, while 500 gives the first 2000 characters, here nothing but opening brackets.
  platform.on(kSite, "/api/v1/courses", Reply::with(200, deep));
  platform.on(kSite, "/api/v1/courses/1", Reply::with(500, deep));
  platform.on(kSite, "/api/v1/courses/2", Reply::with(200, "while(1);" + just));

  auto ok = get("/api/v1/courses");
  ASSERT_FALSE(ok);
  EXPECT_EQ(ok.error(), "Canvas returned non-JSON for courses");

  // A failed status keeps the start of what it said, as for any text that is not JSON.
  auto failed = get("/api/v1/courses/1");
  ASSERT_TRUE(failed) << failed.error();
  EXPECT_EQ(json(failed->to_json())["body"], deep.substr(0, 2000));

  auto deepest = get("/api/v1/courses/2");
  ASSERT_TRUE(deepest) << deepest.error();
  EXPECT_EQ(json(deepest->to_json())["body"].dump(), just);
}

TEST_F(CanvasRequest, RefusalsComeBeforeAnyTraffic) {
  struct Case {
    std::string method, path, error;
  };
  // The method is compared with its case, so get is refused. POST to /elsewhere is wrong in its
  // path too but reports the method, which shows the order of the checks.
  const Case cases[] = {
      {"get", "/api/v1/users/self", "Unsupported Canvas method"},
      {"POST", "/elsewhere", "Unsupported Canvas method"},
      {"GET", "/api/v1/%2e%2e/login", "Invalid Canvas API path"},
      {"GET", "/login", "Invalid Canvas API path"},
  };
  for (const auto& c : cases) {
    auto got = get(c.path, {}, c.method);
    ASSERT_FALSE(got) << c.method << " " << c.path;
    EXPECT_EQ(got.error(), c.error);
  }
  // A token with a line break would write headers of its own.
  auto injected = app_lib::canvas::request(platform.base(), "abc\r\nX-Injected: 1", "GET",
                                           "/api/v1/users/self", {});
  // The token is rejected while the header is built, which is reported in the same form as a host
  // that cannot be reached. Nothing has been sent by then.
  ASSERT_FALSE(injected);
  EXPECT_EQ(injected.error(), "Couldn't reach canvas.quenby.edu.au (failed to parse header value)");
  EXPECT_TRUE(platform.requests().empty());
  EXPECT_TRUE(log.lines().empty());
}

TEST(CanvasRequestTransport, AFailureNamesTheHostAndWritesNoLine) {
  lumora::testing::LogLines log;
  std::uint16_t port;
  {
    // The platform lives just long enough to get a port. Once it is gone nothing listens there, so
    // a connection to that port is refused.
    FakePlatform gone;
    port = gone.port();
  }
  // The platform's destructor has cleared the test transport, so the CA and the host's port have
  // to be set again.
  app_lib::canvas::use_test_transport({pki().ca_pem, {{kSite, port}}});
  auto base =
      app_lib::canvas::parse_base_url("https://canvas.quenby.edu.au:" + std::to_string(port))
          .value();
  auto got = app_lib::canvas::request(base, kToken, "GET", "/api/v1/users/self", {});
  // Reset before the checks, because a failed ASSERT leaves the function and would carry this
  // transport over into later tests.
  app_lib::canvas::use_test_transport({});
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Couldn't reach canvas.quenby.edu.au (Connection refused)");
  EXPECT_TRUE(log.lines().empty());
}

TEST(CanvasTransport, ConnectsToLoopbackOnly) {
  lumora::testing::LoopbackServer server([](const Received&) { return Reply::with(200, "{}"); });
  struct Case {
    const char* address;
    bool reaches;
  };
  // Besides loopback these are a private address and addresses reserved for documentation, one of
  // them an IPv4 address written as IPv6, so a check of plain IPv4 alone would not do.
  const Case cases[] = {
      {"127.0.0.1", true},          {"192.0.2.10", false},  {"10.1.2.3", false},
      {"::ffff:192.0.2.10", false}, {"2001:db8::1", false},
  };
  for (const auto& c : cases) {
    int before = server.connections();
    // The name is pinned to the address under test, so no DNS lookup is involved. The timeout
    // bounds an attempt that gets no reply.
    auto client = app_lib::canvas::client_builder()
                      .timeout(std::chrono::seconds(5))
                      .resolve("pinned.quenby.edu.au", server.port(), {c.address})
                      .build()
                      .value();
    app_lib::net::Request get;
    get.url = "http://pinned.quenby.edu.au:" + std::to_string(server.port()) + "/";
    auto sent = client.send(get);
    // Both ends are checked: what the client reports, and whether the server's running count of
    // connections went up.
    EXPECT_EQ(sent.ok(), c.reaches) << c.address;
    EXPECT_EQ(server.connections() > before, c.reaches) << c.address;
    if (!c.reaches) {
      EXPECT_EQ(app_lib::net::reason(sent.failure()), "connection failed");
    }
  }
}

}  // namespace
