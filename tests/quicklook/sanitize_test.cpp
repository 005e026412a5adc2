/*
 * Sends HTML snippets through ql::parse and ql::emit and compares the body, styles, body
 * attributes and viewport width that come out. The fixture keeps attachments in memory and one
 * inliner, which parse and emit must share because pictures in the output are named by an index.
 * The check for outside addresses is tested directly on plain strings, then through attributes
 * that spell such addresses with character references.
 */
#include "quicklook/sanitize.hpp"

#include <gtest/gtest.h>

#include "support.hpp"

namespace ql = app_lib::quicklook;
using quicklook_test::MemoryAttachments;

namespace {

// Starts with the eight-byte PNG signature. It contains no zero byte, so building the string from
// a plain literal keeps its full length.
const std::string kPng = "\x89PNG\r\n\x1a\n fake picture";

// Built anew for each test. files has to be declared before inliner, because members are
// initialised in that order and the inliner is constructed from it.
struct Filter : ::testing::Test {
  MemoryAttachments files{
      {"Attachment1.png", kPng}, {"Attachment2.css", "p{width:3}"}, {"Attachment3.svg", "<svg/>"}};
  ql::Inliner inliner{files, 1 << 20};

  // Returns the body only; styles and body attributes stay in the Parsed value and need their own
  // checks.
  std::string filtered(std::string_view html) {
    const ql::Parsed parsed = ql::parse(html, inliner);
    return ql::emit(parsed.body, inliner);
  }
};

// Dropped elements with content are skipped up to their own end tag, nested ones counted: the
// inner </object> does not end the outer object. If the end tag never comes, the rest of the input
// goes too. Elements without content, such as embed, lose just their tag.
TEST_F(Filter, KeepsMarkupAndDropsWhatCouldAct) {
  // An attachment picture is written as its index between two \x01 bytes. The expected literals
  // are split after the first \x01 because a hex escape swallows every hex digit that follows, so
  // \x010 would be read as one character.
  const std::pair<const char*, const char*> cases[] = {
      // Event handlers go, other attributes stay, their values written escaped again.
      {"<p onclick=\"x()\" title=\"a&amp;b\">t</p>", "<p title=\"a&amp;b\">t</p>"},
      {"<a href=\"https://example.com/\">x</a>", "<a>x</a>"},
      {"<a href=\"  #sec 2 \">x</a>", "<a href=\"#sec 2\">x</a>"},
      {"<a href=\"page.html#x\" name=n>x</a>", "<a name=\"n\">x</a>"},
      // The script's raw text runs to its own end tag whatever "</x" it holds.
      {"<script>if(a)document.write(\"</x\")</script>after", "after"},
      {"<div><form><input name=a><input name=b></form>kept</div>", "<div>kept</div>"},
      {"a<object data=x>b<p>c</p>", "a"},
      {"<object><object></object>inner</object>after", "after"},
      {"<script/>x<iframe src=a />y", "xy"},
      {"<embed src=\"Attachment1.png\"><param name=a>fallback<keygen>", "fallback"},
      {"<title>T</title><p>x</p>", "<p>x</p>"},
      {"<html><base href=x><p>", "<p>"},
      {"</form></meta></html>x</p></body>", "x</p>"},
      {"<svg><animate attributeName=x /><set to=1>y</set></svg>z", "<svg></svg>z"},
      {"<br/><input disabled>", "<br /><input disabled=\"\">"},
      {"<p title='say \"hi\" <b>&amp;'>", "<p title=\"say &quot;hi&quot; &lt;b&gt;&amp;\">"},
      {"a<!-- c -->b<!DOCTYPE x>c", "abc"},
      {"<p on=1 o=2 onX=3 xmlns=4 xmlns:v=5 v:shape=6 ping=7 srcset=8 target=9 action=a>",
       "<p o=\"2\">"},
      {"<img src=\"Attachment1.png\"><img src=\" data:image/png;base64,AAAA \">",
       "<img src=\"\x01"
       "0\x01\"><img src=\"data:image/png;base64,AAAA\">"},
      {"<div title=\"data:image/png;base64,AAAA\" background=\"Attachment1.png\">",
       "<div background=\"\x01"
       "0\x01\">"},
      {"<video src=\"data:image/png;base64,AAAA\"><img src=Attachment9.png><img "
       "src=Attachment3.svg>",
       "<video><img><img>"},
      {"<p style=\"width:10;background:url(https://x/y.png)\">",
       "<p style=\"width:10px;background:none\">"},
      // Texts that a dropped token kept apart cannot join into markup.
      {"<<!---->script>alert(1)<<!---->/script>", "&lt;script>alert(1)&lt;/script>"},
      {"<<embed>img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)>"},
      {"a < b <1> </ 2>", "a &lt; b &lt;1> &lt;/ 2>"},
      // Kept raw text cannot open tags when the view parses the page in svg or math.
      {"<svg><xmp><img src=x onerror=alert(1)></xmp></svg>",
       "<svg><xmp>&lt;img src=x onerror=alert(1)></xmp></svg>"},
      {"<textarea>a &amp; <b></textarea>", "<textarea>a &amp; &lt;b></textarea>"},
  };
  // The rows share one inliner, so Attachment1.png must come back as index 0 in a later row as
  // well. An attachment that can't be found or is of the wrong sort costs the img its src but not
  // the tag.
  for (const auto& [in, out] : cases) EXPECT_EQ(filtered(in), out) << in;
}

TEST_F(Filter, HeadContributesStylesOnly) {
  const ql::Parsed parsed = ql::parse(
      "<html><head><style>h1{}</style><title>T</title><meta charset=utf-8>"
      "<link rel=\"Stylesheet\" href=\" Attachment2.css \"><link rel=stylesheet href=x.css>"
      "<p>junk</p>junk text</head><body class=a onload=x><style>p{color:red}</style>"
      "<p>x</p><body id=z>",
      inliner);
  // Styles are collected in document order from the head, the linked attachment and the body. The
  // link's rel matches in any case and its href is trimmed, while x.css is no attachment and adds
  // nothing.
  EXPECT_EQ(parsed.styles, (std::vector<std::string>{"h1{}", "p{width:3}", "p{color:red}"}));
  EXPECT_EQ(ql::emit(parsed.body, inliner), "<p>x</p>");
  // The last body tag wins.
  EXPECT_EQ(parsed.body_attrs, (std::vector<ql::Attr>{{"id", "z"}}));
  // Body attributes travel apart from the body's tokens, so the removal of event handlers is
  // checked for them separately. The leading space lets the text follow the tag name directly.
  EXPECT_EQ(
      ql::attrs_html("body", ql::parse("<body class=a onload=x>", inliner).body_attrs, inliner),
      " class=\"a\"");
}

TEST_F(Filter, ViewportWidth) {
  // The first usable width wins: 800 before 900 gives 800, but a 0 is passed over and the 900
  // after it counts. 1023.5 rounds to 1024, and 25000 is out of range. Of two name attributes on
  // one tag the first decides.
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {"<META NAME=\"VIEWPORT\" content=\"initial-scale=1, width=1024\">", 1024},
      {"<meta name=viewport content=\" WIDTH = 800 \">", 800},
      {"<meta name=viewport content=\"width=1023.5\">", 1024},
      {"<meta name=viewport content=\"width=0\">", std::nullopt},
      {"<meta name=viewport content=\"width=25000\">", std::nullopt},
      {"<meta name=viewport content=\"width=device-width\">", std::nullopt},
      {"<meta name=other content=\"width=800\">", std::nullopt},
      {"<meta name=viewport content=\"width=800\"><meta name=viewport content=\"width=900\">", 800},
      {"<meta name=viewport content=\"width=0\"><meta name=viewport content=\"width=900\">", 900},
      {"<meta content=\"width=800\" name=viewport name=x>", 800},
  };
  for (const auto& [in, width] : cases)
    EXPECT_EQ(ql::parse(in, inliner).viewport_width, width) << in;
}

TEST_F(Filter, UnclosedElementDropsTheRest) {
  // The noscript is never closed, so everything after it is lost, including a style that would
  // otherwise be collected.
  const ql::Parsed parsed =
      ql::parse("<p>kept</p><noscript><p>gone</p><style>s{}</style>", inliner);
  EXPECT_EQ(ql::emit(parsed.body, inliner), "<p>kept</p>");
  EXPECT_TRUE(parsed.styles.empty());
}

TEST(NamesElsewhere, Addresses) {
  // White space and control characters anywhere in the scheme are ignored, so "java", a line break
  // and "script:" still match. A colon alone is not enough: "plain words: a/b" and mailto stay
  // allowed.
  const std::pair<const char*, bool> cases[] = {
      {"http://x", true},
      {"HTTPS://x", true},
      {"//host/p", true},
      {"\\\\host\\share", true},
      {"java\nscript:alert(1)", true},
      {"java\tscript:x", true},
      {" j a v a s c r i p t : x", true},
      {"java\u00A0script:x", true},
      {"java\u2028script:x", true},
      {"java\u3000script:x", true},
      {"javascript\u0085:x", true},
      {"java\x7fscript:x", true},
      {"VBScript:x", true},
      {"data:text/html,x", true},
      {"file:///etc", true},
      {"#frag", false},
      {"mailto:a@b", false},
      {"plain words: a/b", false},
      {"Attachment1.png", false},
      {"", false},
  };
  for (const auto& [value, elsewhere] : cases)
    EXPECT_EQ(ql::names_elsewhere(value), elsewhere) << value;
}

TEST_F(Filter, ObfuscatedScriptAddressesAreDropped) {
  // References must be decoded before the address is judged: &#x61; is the letter a, and &#14; is
  // a control character in front of the scheme. The check applies to title too, although it is not
  // an address attribute.
  const char* cases[] = {
      "<a title=\"java&#10;script:x\">",
      "<a title=\"jav&#x61;script:x\">",
      "<a title=\"java&NewLine;script&colon;x\">",
      "<a title=\"&#106;&#97;&#118;&#97;&#115;&#99;&#114;&#105;&#112;&#116;&#58;x\">",
      "<a title=\" &#14;javascript:x\">",
      "<a title=\"java&Tab;script:x\">",
  };
  for (const char* in : cases) EXPECT_EQ(filtered(in), "<a>") << in;
}

}  // namespace
