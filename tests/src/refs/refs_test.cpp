// Paste link and copy reference: the clipboard on the main thread, the page fetch with its own
// limiter, and fetch failures that still give a usable reference.
#include "src/ics/fetch_fixture.hpp"

namespace {

using namespace fetch_test;

// Sets no status, so the answer goes out with the default one, seen as 200 in the log check below.
Answer html(std::string body) {
  Answer r;
  r.headers = {{"Content-Type", "text/html; charset=utf-8"}};
  r.body = std::move(body);
  return r;
}

TEST_F(FetchTest, PasteLinkReadsThePage) {
  // Without this call a fetch makes no connection to the loopback server, as the production path
  // test below shows.
  reach_test_server();
  routes["/article"] = html(
      "<html><head><title>Spaced repetition &amp; memory</title>"
      "<meta property=\"og:site_name\" content=\"Learning Notes\">"
      "<meta name=\"author\" content=\"Ada Lovelace\"></head></html>");
  // The spaces, the line break and the capitals in the host are all tidied away before the fetch:
  // the answer holds the lower-case link.
  clipboard().copy("  https://WWW.WWW.Page.Test:" + std::to_string(server_.port()) + "/article \n");
  auto r = call("refs_fetch");
  ASSERT_FALSE(r.is_error()) << r.error();
  EXPECT_EQ(r.value().dump(), json({{"url", at("www.www.page.test", "/article")},
                                    {"title", "Spaced repetition & memory"},
                                    {"site", "Learning Notes"},
                                    {"author", "Ada Lovelace"},
                                    {"published", ""},
                                    {"untitled", false}})
                                  .dump());
  EXPECT_EQ(server_.requests().at(0).header("accept"),
            "text/html, application/xhtml+xml;q=0.9, */*;q=0.1");
  EXPECT_TRUE(logs_.has("app_lib::refs: reading a title from www.www.page.test"));
  EXPECT_TRUE(logs_.has("app_lib::refs: GET page 200 "));
  EXPECT_TRUE(messages_->asked.empty()) << "pages need no approval";
}

TEST_F(FetchTest, PageFailuresGiveAnUntitledReference) {
  reach_test_server();
  // Far shorter than the 3000 ms the slow page takes, so the time limit is what ends that fetch.
  page_time = std::chrono::milliseconds(400);
  reach_test_server();
  auto slow = html("<title>late</title>");
  slow.delay = std::chrono::milliseconds(3000);
  routes["/slow"] = slow;
  // The page host itself answers, but the redirect leads to plain http, which is refused with the
  // same words as a pasted http link.
  routes["/moved"] = redirect(302, "http://page.test/");
  routes["/odd"] = redirect(302, "https://bad host/");
  auto huge = html("<title>x</title>");
  // One byte over the 524288 limit. The body is tiny, so it is the declared length alone that gets
  // the page refused.
  huge.declared_length = "524289";
  routes["/huge"] = huge;
  struct Case {
    std::string link;
    std::string log;
  };
  const Case cases[] = {
      {at("page.test", "/missing"), "no title from page.test: That page answered 404"},
      {at("page.test", "/slow"), "timed out reading a title from page.test"},
      {at("page.test", "/moved"),
       "no title from page.test: Use an https:// or webcal:// calendar link"},
      {at("page.test", "/odd"),
       "no title from page.test: That link redirects somewhere Lumora will not follow"},
      {at("page.test", "/huge"),
       "no title from page.test: That page is too big to read a title from"},
      {at("private.test", "/"),
       "no title from private.test: That link points at a private network address"},
      {"https://feed.test:1/",
       "no title from feed.test: Couldn't reach that page (Connection refused)"},
  };
  // None of these is an error to the caller: the reference comes back without a title, and the
  // reason appears only in the log.
  for (const auto& c : cases) {
    clipboard().copy(c.link);
    auto r = call("refs_fetch");
    ASSERT_FALSE(r.is_error()) << c.link << ": " << r.error();
    EXPECT_TRUE(r.value()["untitled"].get<bool>()) << c.link;
    EXPECT_EQ(r.value()["title"], "");
    EXPECT_TRUE(logs_.has("app_lib::refs: " + c.log)) << c.log;
  }
}

// Leaves out reach_test_server on purpose, so the normal address checks apply.
TEST_F(FetchTest, PasteLinkOnTheProductionPathNeverReachesLoopback) {
  routes["/"] = html("<title>local</title>");
  for (const char* host : {"127.0.0.1", "localhost", "[::1]", "2130706433"}) {
    clipboard().copy(at(host, "/"));
    auto r = call("refs_fetch");
    ASSERT_FALSE(r.is_error()) << host;
    EXPECT_TRUE(r.value()["untitled"].get<bool>());
  }
  clipboard().copy(at("www.localhost", "/"));
  EXPECT_EQ(call("refs_fetch").value()["site"], "localhost");
  // Counts connections, not requests, so even an attempt that sent nothing would show.
  EXPECT_EQ(server_.connections(), 0);
}

TEST_F(FetchTest, OnlyTheFirstPartOfABigPageIsRead) {
  reach_test_server();
  std::string page = "<title>Found early</title>";
  page.resize(524'288 + 100'000, ' ');
  auto big = html(page);
  // No length is announced, so the size cannot be refused up front as with the declared one above;
  // reading simply stops at the limit.
  big.chunked = true;
  routes["/big"] = big;
  clipboard().copy(at("page.test", "/big"));
  auto r = call("refs_fetch");
  EXPECT_EQ(r.value()["title"], "Found early");
  // The log gives the bytes read: exactly the limit, not the 100000 after it.
  EXPECT_TRUE(logs_.has("ms 524288B"));
  // A title past the limit is not seen.
  std::string late(524'288 - 10, ' ');
  late += "<title>Too late</title>";
  big.body = late;
  routes["/big"] = big;
  // The clipboard still holds the same link, as a fetch does not use it up.
  EXPECT_TRUE(call("refs_fetch").value()["untitled"].get<bool>());
}

TEST_F(FetchTest, WhatTheClipboardHolds) {
  struct Case {
    std::optional<std::string> text;
    std::string error;
  };
  // Unlike a page that fails, a clipboard without a usable link is an error. Empty, not https and
  // too long each have their own message.
  const Case cases[] = {
      {std::nullopt, "Copy an https:// link first, then press Paste link"},
      {"Week 3 reading list", "Use an https:// or webcal:// calendar link"},
      {"http://example.edu/", "Use an https:// or webcal:// calendar link"},
      {"https://example.edu/?" + std::string(300, 'q'), "That calendar link is too long"},
  };
  for (const auto& c : cases) {
    clipboard().copy(c.text);
    EXPECT_EQ(call("refs_fetch").error(), c.error);
  }
  // Reading and writing share one message when there is no clipboard.
  built_.platform->has_clipboard = false;
  EXPECT_EQ(call("refs_fetch").error(), "Lumora could not read the clipboard");
  EXPECT_EQ(call("refs_copy", {{"text", "x"}}).error(), "Lumora could not read the clipboard");
}

TEST_F(FetchTest, CopyReferenceWritesTheClipboardAndIsNeverFetchedBack) {
  reach_test_server();
  routes["/x"] = html("<title>x</title>");
  // Ends in a link, but the text as a whole is not one.
  std::string reference = "Lovelace, A. (2024). Notes. " + at("page.test", "/x");
  auto r = call("refs_copy", {{"text", reference}});
  ASSERT_FALSE(r.is_error()) << r.error();
  EXPECT_TRUE(r.value().is_null());
  EXPECT_EQ(clipboard().text(), reference);
  // Page script could copy a link of its choosing and paste it straight back.
  ASSERT_FALSE(call("refs_copy", {{"text", at("page.test", "/x?notes=secret")}}).is_error());
  // Text the app itself put on the clipboard is treated as if nothing had been copied.
  EXPECT_EQ(call("refs_fetch").error(), "Copy an https:// link first, then press Paste link");
  EXPECT_EQ(server_.connections(), 0);
  // The student copying the same link elsewhere is another matter.
  clipboard().copy(at("page.test", "/x"));
  EXPECT_FALSE(call("refs_fetch").value()["untitled"].get<bool>());

  // A refused write gives the message of a failed read.
  clipboard().refuse_writes = true;
  EXPECT_EQ(call("refs_copy", {{"text", "y"}}).error(), "Lumora could not read the clipboard");
  EXPECT_EQ(call("refs_copy", json::object()).error(),
            "invalid args `text` for command `refs_copy`: command refs_copy missing required key "
            "text");
}

TEST_F(FetchTest, PageFetchesHaveTheirOwnWindow) {
  reach_test_server();
  routes["/cal.ics"] = calendar();
  routes["/p"] = html("<title>p</title>");
  clipboard().copy(at("page.test", "/p"));
  // Twenty fetches fit into the window; the next one is refused before the page is asked for.
  for (int i = 0; i < 20; ++i) ASSERT_FALSE(call("refs_fetch").is_error()) << i;
  EXPECT_EQ(call("refs_fetch").error(), "Too many links at once. Wait a minute and try again");
  // The calendar fetch asks for approval, which pages do not, so an answer has to be ready.
  messages_->answers = {true};
  EXPECT_FALSE(fetch(at("feed.test", "/cal.ics")).is_error()) << "calendars are not affected";
  // Only the calendar fetch is in this window; the twenty page fetches left no entry.
  EXPECT_EQ(app_lib::ics::state::STATE().gate.window.size(), 1u);
}

}  // namespace
