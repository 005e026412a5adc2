// Reading a reference from the start of a page: title, meta tags, attributes, references.
#include <gtest/gtest.h>

#include <chrono>

#include "refs/page.hpp"

namespace {

using namespace app_lib::refs;

// Gives the tests the normalised form that page_from_html expects; the host comes out in lower
// case, so Example.edu becomes example.edu.
app_lib::net::link::Url link(const std::string& s) {
  return app_lib::net::link::normalise_url(s).value();
}

TEST(PageFromHtml, TitlesAndTheirFallbacks) {
  struct Case {
    std::string html;
    std::string title;
  };
  // The tag name has to end after "title", so <titlebar> is passed over. An empty title falls back
  // to og:title, quoted or not. A title without its end tag counts as none, so a page cut off in
  // the middle does not yield half a title.
  const Case cases[] = {
      {"<HTML><HEAD><TITLE>Fish &amp; Chips</TITLE></HEAD>", "Fish & Chips"},
      {"<title lang=\"en\">\n  Spaced   repetition\n\t works </title>", "Spaced repetition works"},
      {"<titlebar>Not this</titlebar><title>This one</title>", "This one"},
      {"<title/>Self closed</title>", "Self closed"},
      {"<title></title><meta property=\"og:title\" content=\"From Open Graph\">",
       "From Open Graph"},
      {"<meta property=og:title content=Bare>", "Bare"},
      {"<title>never closed", ""},
      {"<title", ""},
      {"no title at all", ""},
      // Bytes that are not UTF-8 were replaced before reading.
      {"<title>Caf\xEF\xBF\xBD</title>", "Caf\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    auto page = page_from_html(link("https://Example.edu/a"), c.html);
    EXPECT_EQ(page.title, c.title) << c.html;
    // The flag is set exactly when no title was found.
    EXPECT_EQ(page.untitled, c.title.empty()) << c.html;
    EXPECT_EQ(page.url, "https://example.edu/a");
  }
}

TEST(PageFromHtml, SiteAuthorAndDate) {
  auto page = page_from_html(link("https://www.www.journal.example/x"),
                             "<meta content='Ada Lovelace' name=author>"
                             "<meta name=\"citation_publication_date\" content=\"2021/03/04\">"
                             "<meta name=\"date\" content=\"ignored\">");
  EXPECT_EQ(page.site, "journal.example");
  EXPECT_EQ(page.author, "Ada Lovelace");
  EXPECT_EQ(page.published, "2021/03/04");

  // Upper-case tags and attributes match too. The empty author is skipped in favour of
  // citation_author, and the double space inside that name becomes one.
  auto full =
      page_from_html(link("https://news.example/y"),
                     "<title>T</title>"
                     "<META PROPERTY=\"og:site_name\" CONTENT=\"The News\">"
                     "<meta name=\"author\" content=\"\"><meta name=\"citation_author\" "
                     "content=\"Grace  Hopper\">"
                     "<meta property=\"article:published_time\" content=\"2024-05-01T09:00\">");
  // The date is passed on as the page wrote it, not parsed or rewritten.
  EXPECT_EQ(
      full.to_json().dump(),
      R"({"url":"https://news.example/y","title":"T","site":"The News","author":"Grace Hopper","published":"2024-05-01T09:00","untitled":false})");
}

TEST(MetaContent, MatchingRules) {
  // name wins over property: this tag is "description", not og:title.
  EXPECT_EQ(meta_content("<meta name=description property=og:title content=x>", "og:title"), "");
  // itemprop can name the tag as well, and the case of the wanted name does not matter.
  EXPECT_EQ(meta_content("<meta itemprop=\"Date\" content=\"Monday\">", "DATE"), "Monday");
  // An empty content does not end the search; the next matching tag is used.
  EXPECT_EQ(meta_content("<meta name=date content=''><meta name=date content=later>", "date"),
            "later");
  // The attribute must be called name in full, so data-name does not count.
  EXPECT_EQ(meta_content("<meta data-name=author content=no>", "author"), "");
  // A tag that is never closed gives nothing, unlike attr below, which reads an open quote to the
  // end.
  EXPECT_EQ(meta_content("<meta name=author content=\"never closed", "author"), "");
}

TEST(Attr, ValuesAndBoundaries) {
  struct Case {
    const char* tag;
    const char* name;
    // Empty both when the attribute is missing and when its value is empty, so a caller cannot
    // tell the two apart.
    std::optional<std::string> value;
  };
  // The name needs white space before it, a tab included, and the "=" right after it: "name =
  // spaced" is not read. A quoted value ends only at the same kind of quote, so an
  // apostrophe-quoted one may hold a double quote.
  const Case cases[] = {
      {"<meta name=\"a b\">", "name", "a b"},        {"<meta name='it\"s'", "name", "it\"s"},
      {"<meta name=plain next=1", "name", "plain"},  {"<meta name=\"open", "name", "open"},
      {"<meta data-name=x name=y", "name", "y"},     {"<meta\tname=tab", "name", "tab"},
      {"<meta name = spaced", "name", std::nullopt}, {"<meta name=\"\"", "name", std::nullopt},
      {"<meta content=x", "name", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(attr(c.tag, c.name), c.value) << c.tag;
}

TEST(TidyTitle, ReferencesSpacesAndLength) {
  struct Case {
    std::string in, out;
  };
  // A reference that cannot be decoded stays as written: unknown names, a missing ";", no digits,
  // the surrogate D800, and 1114112, which is 0x110000 and one past the last Unicode code point.
  const Case cases[] = {
      {"&lt;b&gt; &quot;q&quot; &apos;s&apos; a&nbsp;b", "<b> \"q\" 's' a b"},
      {"&#65;&#x42;&#X43;&#128512;", "ABC\xF0\x9F\x98\x80"},
      {"&eacute; &copy;", "&eacute; &copy;"},
      {"&#xD800; &#1114112; &#; &#x;", "&#xD800; &#1114112; &#; &#x;"},
      {"R&D; &amp", "R&D; &amp"},
      {"&#0000000065;", "A"},                // the ";" is 12 bytes after the "&"
      {"&#00000000065;", "&#00000000065;"},  // 13: not a reference
      {"a\xC2\xA0\xE3\x80\x80"
       "b",
       "a b"},  // no-break and ideographic spaces
  };
  for (const auto& c : cases) EXPECT_EQ(tidy_title(c.in), c.out) << c.in;

  std::string long_title;
  for (int i = 0; i < 40; ++i) long_title += "ninechars ";  // 400 characters
  // Each word with its space is 10 characters, so the 300th character is a space.
  std::string cut = tidy_title(long_title);
  EXPECT_EQ(cut.size(), 299u) << "300 characters, then the trailing space goes";
  EXPECT_EQ(cut.back(), 's');
  std::string wide;
  // Each of these characters takes two bytes, so the cut at 300 characters leaves 600 bytes.
  for (int i = 0; i < 400; ++i) wide += "\xC3\xA9";
  EXPECT_EQ(tidy_title(wide).size(), 600u) << "characters are counted, not bytes";
}

// Each "&" once searched the rest of the text for a ";": half a megabyte of them took seconds.
TEST(TidyTitle, ALongRunOfAmpersandsTakesLinearTime) {
  const std::string run(512 * 1024, '&');
  // The three runs have no ";" at all, one only at the very end, and real references around the
  // run. A search for ";" from each "&" would cross most of the text every time.
  for (const std::string& title : {run, run + ";", "&amp;" + run + "&lt;"}) {
    const std::string html = "<title>" + title + "</title>";
    // The steady clock is not moved by changes to the system time.
    auto began = std::chrono::steady_clock::now();
    RefPage page = page_from_html(link("https://example.com/a"), html);
    auto took = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(page.title.size(), 300u);
    EXPECT_LT(took, std::chrono::milliseconds(200)) << title.substr(0, 8);
  }
}

TEST(Untitled, KeepsTheLinkAndSite) {
  EXPECT_EQ(
      untitled(link("https://www.Example.edu/p?q")).to_json().dump(),
      R"({"url":"https://www.example.edu/p?q","title":"","site":"example.edu","author":"","published":"","untitled":true})");
}

}  // namespace
