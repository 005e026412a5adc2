/*
 * Checks the tokenizer and the decoding of character references against tables of input and
 * expected output. Token lists are flattened by shape into one string, so a failed row shows the
 * entire difference at a glance.
 */
#include "quicklook/tokenize.hpp"

#include <gtest/gtest.h>

namespace ql = app_lib::quicklook;

namespace {

// A compact form of a token list: T:text, <name a="v"/>, </name>, ! for the rest.
std::string shape(const std::vector<ql::Tok>& toks) {
  std::string out;
  for (const ql::Tok& tok : toks) {
    if (!out.empty()) out += '|';
    if (const auto* t = std::get_if<ql::Text>(&tok)) {
      out += "T:" + t->raw;
    } else if (const auto* s = std::get_if<ql::Start>(&tok)) {
      out += '<' + s->name;
      // Values are printed as decoded and are not escaped again, so a quote inside a value would
      // look like its end.
      for (const ql::Attr& a : s->attrs) out += ' ' + a.name + "=\"" + a.value + '"';
      out += s->self_closing ? "/>" : ">";
    } else if (const auto* e = std::get_if<ql::End>(&tok)) {
      out += "</" + e->name + '>';
    } else {
      out += '!';
    }
  }
  return out;
}

struct Case {
  const char* input;
  const char* tokens;
};

TEST(Tokenize, TokensOfMarkup) {
  // Attribute values arrive decoded while text keeps its raw form. Input that ends inside a tag or
  // comment still yields that token. Raw text ends at "</title" even when more letters follow, as
  // </titlex> shows.
  const Case cases[] = {
      {"a<b>c</b>", "T:a|<b>|T:c|</b>"},
      {"", ""},
      {"x<!-- <p> -->y", "T:x|!|T:y"},
      {"x<!-- never closed <p>", "T:x|!"},
      {"<!DOCTYPE html><?xml version=1?>z", "!|!|T:z"},
      {"<!unclosed", "!"},
      {"</P foo='>'>x", "</p>|T:'>x"},
      {"</div", "</div>"},
      {"a < b <1> </ p> c<", "T:a < b <1> </ p> c<"},
      {"<p class=x id=\"y\" title='z' hidden>", "<p class=\"x\" id=\"y\" title=\"z\" hidden=\"\">"},
      {"<DIV CLASS=\"Big\">", "<div class=\"Big\">"},
      {"<p a=1 a=2>", "<p a=\"1\" a=\"2\">"},
      {"<br/>", "<br/>"},
      {"<img src=x/>", "<img src=\"x/\">"},
      {"<a / b>", "<a b=\"\">"},
      {"<p =x y>", "<p y=\"\">"},
      {"<p a = \"1\"\tb\n=\n'2'>", "<p a=\"1\" b=\"2\">"},
      {"<p a=\"x>y", "<p a=\"x>y\">"},
      {"<p a=1", "<p a=\"1\">"},
      {"<p title=\"a&amp;b&lt;\">", "<p title=\"a&b<\">"},
      {"<script>if (a<b) x=\"</div>\"</script>y", "<script>|T:if (a<b) x=\"</div>\"|</script>|T:y"},
      {"<style>p{}</STYLE>", "<style>|T:p{}|</style>"},
      {"<textarea>abc", "<textarea>|T:abc"},
      {"<title>a</titlex>b", "<title>|T:a|</titlex>|T:b"},
      {"<script/>x<b>", "<script/>|T:x|<b>"},
      {"<style></style>", "<style>|</style>"},
      {"<xmp><b>&amp;</xmp>", "<xmp>|T:<b>&amp;|</xmp>"},
  };
  for (const Case& c : cases) EXPECT_EQ(shape(ql::tokenize(c.input)), c.tokens) << c.input;
}

TEST(DecodeEntities, References) {
  // A reference is decoded once and its result is not read again: "&&lt;;" becomes "&<;". The
  // semicolon may be missing unless a letter follows, so "&ltx" stays. Zero and control characters
  // other than tab and line breaks vanish, while surrogates and numbers above 10FFFF are left as
  // written.
  const std::pair<const char*, const char*> cases[] = {
      {"&#x41;&#65;&lt&AMP;&bogus;&#0;&#x110000;", "AA<&&bogus;&#x110000;"},
      {"no references", "no references"},
      {"&#X41; &#65abc; & &; &amp", "A &#65abc; & &; &"},
      {"&Tab;&NewLine;&colon;&sol;&quot;&apos;&gt;", "\t\n:/\"'>"},
      {"&nbsp;", "\u00A0"},
      {"&#xD800;&#55296;", "&#xD800;&#55296;"},
      {"&#9;&#10;&#13;", "\t\n\r"},
      {"a&#1;b&#x85;c&#127;d", "abcd"},
      {"&#128512;&#x1F600", "\U0001F600\U0001F600"},
      {"&ltx &lt;x", "&ltx <x"},
      {"&&lt;;", "&<;"},
      {"&#x;&#;", "&#x;&#;"},
      {"&#99999999999999999999;", "&#99999999999999999999;"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ql::decode_entities(in), out) << in;
}

}  // namespace
