/*
 * Feeds style text to the cleaner and compares the result byte for byte, then lets an independent
 * checker look for anything that could still fetch. The fixture supplies one picture attachment
 * and the inliner that replaces its address with a numbered mark. Whole sheets, inline styles and
 * joined sheets go through that inliner; the helpers for lengths, font lists and escapes are
 * tested alone, without a fixture.
 */
#include "quicklook/css.hpp"

#include <gtest/gtest.h>

#include "invariants.hpp"
#include "support.hpp"

namespace ql = app_lib::quicklook;
using quicklook_test::MemoryAttachments;

namespace {

struct Css : ::testing::Test {
  MemoryAttachments files{{"Attachment1.png", "\x89PNG picture"}};
  // Must stay declared after files: members are initialised in declaration order and the inliner
  // is built from files. Each TEST_F gets a new fixture, but the rows of one test share this
  // inliner, and the same picture keeps number 0 in all of them.
  ql::Inliner inliner{files, 1 << 20};
};

// inline_style marks bare declarations, as in a style attribute. In a sheet they count only inside
// braces, so "width:300" gets its px with true and stays unchanged with false.
struct Case {
  const char* input;
  bool inline_style;
  const char* output;
};

TEST_F(Css, Passes) {
  // The mark for a picture is its number between two \x01 bytes. Its literal is split because
  // \x010 would be read as a single hex escape. Removal has to repeat until nothing changes: in
  // the first row on joined remains, cutting the inner import brings "@\69m" and "port" together,
  // which is a new import, and a single pass would leave it behind.
  const Case cases[] = {
      // Comments, imports and strings.
      {"/* { */@import url(https://x/a.css);p{color:red}", false, "p{color:red}"},
      {"p{}/* never closed", false, "p{}"},
      {"@IMPORT 'a.css'", false, ""},
      {"p{content:\"javascript:alert(1)\"}", false, "p{content:\"\"}"},
      {"p{content:'\\6a avascript:x'}", false, "p{content:''}"},
      {"p{content:\"java script:x\"}", false, "p{content:\"\"}"},
      {"p{font-family:\"Helvetica Neue\", sans-serif}", false,
       "p{font-family:\"Helvetica Neue\", sans-serif}"},
      {"p{content:\"never closed", false, "p{content:\"never closed"},
      // Declarations: lengths get px inside blocks or inline, selectors and preludes never.
      {"p{width:300}", false, "p{width:300px}"},
      {"h2 p.c3{width:300}", false, "h2 p.c3{width:300px}"},
      {"width:300", true, "width:300px"},
      {"width:300", false, "width:300"},
      {"width:1;height:2", true, "width:1px;height:2px"},
      {"@media (max-width:600){p{width:1}}", false, "@media (max-width:600){p{width:1px}}"},
      {"p{margin: 0 auto}", false, "p{margin: 0px auto}"},
      {"p{font: 12/14 Arial}", false, "p{font: 12px/14px Arial}"},
      {"p{width: 50%;line-height: 1.2}", false, "p{width: 50%;line-height: 1.2}"},
      // Addresses.
      {"p{background:url(https://x/a.png)}", false, "p{background:none}"},
      {"p{background:url( 'Attachment1.png' )}", false,
       "p{background:url(\"\x01"
       "0\x01\")}"},
      {"p{background:url(Attach\\6d ent1.png)}", false,
       "p{background:url(\"\x01"
       "0\x01\")}"},
      {"p{background:url(Attachment7.png)}", false, "p{background:none}"},
      {"p{background:url(data:image/png;base64,AAAA)}", false,
       "p{background:url(\"data:image/png;base64,AAAA\")}"},
      {"p{background:url(data:image/svg+xml;base64,AA)}", false, "p{background:none}"},
      {"p{background:url(#frag)}", false, "p{background:none}"},
      {"p{background:url(Attachment1.png", false,
       "p{background:url(\"\x01"
       "0\x01\")"},
      {"background:URL(\"https://x\") no-repeat", true, "background:none no-repeat"},
      // What a removal joins is removed too.
      {"@\\69m@\\69mport \"a.css\";port \"a.css\";p{}", false, "p{}"},
      {"@imp@import x;ort \"a.css\";p{}", false, "p{}"},
      {"//* x */* y */p{}", false, "p{}"},
      {"/@import x;* y */p{}", false, "p{}"},
      {"@im/**/port 'a.css';p{}", false, "p{}"},
      // Escaped function names and at-rules are the same functions and at-rules.
      {"p{background:u\\72l(https://x)}", false, "p{background:none}"},
      {"p{background:\\55 RL(https://x)}", false, "p{background:none}"},
      {"@\\69mport \"a.css\"; p{}", false, " p{}"},
      {"@\\49 MPORT 'a.css'", false, ""},
      // A data address rebuilt from escapes holds nothing but data-address characters.
      {"p{background:url(data:image/png;base64,\\3c/style\\3e)}", false, "p{background:none}"},
      {"p{background:url(data:image/png;base64,A\\20 B)}", false, "p{background:none}"},
      {"p{background:url(data:image/png\\3b base64\\2c AAAA)}", false,
       "p{background:url(\"data:image/png;base64,AAAA\")}"},
      // No sheet can close its style element.
      {"p{content:\"</style>\"}", false, "p{content:\"\\3c /style>\"}"},
      {"p{}</style><script>x</script>", false, "p{}\\3c /style>\\3c script>x\\3c /script>"},
      {"content:'<b>'", true, "content:'\\3c b>'"},
      {"content:'\\<\\\\<'", true, "content:'\\3c \\\\\\3c '"},
      // A string ends at an unescaped line break, as in the style engine.
      {"p{x:\"a\n;background:image-set(\" //x/y.png \")}", false,
       "p{x:\"a\n;background:image-set(\"\")}"},
      {"p{x:\"a\\\n//x/y.png\"}", false, "p{x:\"\"}"},
      // A hex escape takes the white space after it, a line break included, and a CR LF pair
      // is one line break.
      {"p{x:\"\\7\n;b:c\" ;d:image-set(\"https://x/y.png\")}", false,
       "p{x:\"\\7\n;b:c\" ;d:image-set(\"\")}"},
      {"p{background:\\75\r\nrl(https://x)}", false, "p{background:none}"},
      {"p{x:\"a\\\r\n//x/y\"}", false, "p{x:\"\"}"},
      // Strings are judged again once addresses and font lists have moved their quotes.
      {"a{b:\"url(x\n;c:y) //e \")}", false, "a{b:\"\")}"},
      {"p{font-family:Menlo, \"a\n;b:x //e \")}", false, "p{font-family:Menlo, \"\")}"},
      // An escaped quote opens no string.
      {"p{a:\\\"; b:image-set(\"https://x/y.png\")}", false, "p{a:\\\"; b:image-set(\"\")}"},
  };
  for (const Case& c : cases) {
    const std::string out = ql::sanitize_css(c.input, c.inline_style, inliner);
    EXPECT_EQ(out, c.output) << c.input;
    // Runs besides the exact comparison, so a row whose expected text is itself wrong still fails.
    for (const std::string& breach : quicklook_test::css_breaches(out))
      ADD_FAILURE() << c.input << ": " << breach;
  }
}

TEST_F(Css, EmptyStaysEmpty) { EXPECT_EQ(ql::sanitize_css("", true, inliner), ""); }

TEST_F(Css, CleanedStylesJoinsSheets) {
  const std::vector<std::string> sheets = {"p{width:1}", "", "a{background:url(//x)}"};
  // Sheets are joined with a line break, and an empty sheet keeps its place, which is why two
  // breaks stand between the rules.
  EXPECT_EQ(ql::cleaned_styles(sheets, inliner), "p{width:1px}\n\na{background:none}");
  EXPECT_EQ(ql::cleaned_styles({}, inliner), "");
}

TEST_F(Css, NoSheetRunsOnIntoTheNext) {
  // Each pair is harmless apart but changes meaning when joined. "\75" is the letter u and its
  // escape swallows the joining line break, so "rl(" after it would complete a url(. In the third
  // pair the final backslash would continue the string over the break, and the quote opening the
  // next sheet would close it, turning the rest into live rules.
  const std::vector<std::vector<std::string>> cases = {
      {"p{x:\"a\\69d", ";b:image-set(\" //e/f.png \")}"},
      {"p{}\\75", "rl(https://e/x)"},
      {"p{x:'a\\", "'}q{b:image-set('https://e/x')}"},
  };
  for (const std::vector<std::string>& sheets : cases) {
    // Only the checker judges here; the exact text of the joined sheets is left open.
    const std::string out = ql::cleaned_styles(sheets, inliner);
    for (const std::string& breach : quicklook_test::css_breaches(out))
      ADD_FAILURE() << sheets[0] << " | " << sheets[1] << ": " << breach << " in " << out;
  }
}

TEST(PxDeclaration, Declarations) {
  const std::pair<const char*, const char*> cases[] = {
      {"no colon here", "no colon here"},
      {"WIDTH:10", "WIDTH:10px"},
      {" Margin : 1 2", " Margin : 1px 2px"},
      {"border:1 solid red", "border:1px solid red"},
      {"margin:1,2/3\u00A04", "margin:1px,2px/3px\u00A04px"},
      {"width:calc(100% - 10)", "width:calc(100% - 10)"},
      {"width:300 !important", "width:300px !important"},
      {"color:0", "color:0"},
      {"font-family:Menlo", "font-family:Menlo, monospace"},
      {"font-family: Georgia, serif", "font-family: Georgia, serif"},
      {"font-family: \"Helvetica Neue\" !important",
       "font-family: \"Helvetica Neue\", sans-serif !important"},
      {"font-family:'Times New Roman'", "font-family:'Times New Roman', serif"},
      {"font-family:MS Mincho", "font-family:MS Mincho, serif"},
      {"font-family:'Courier New', Times", "font-family:'Courier New', Times, monospace"},
      {"font-family:'serif'", "font-family:'serif'"},
      {"font-family:Arial, SERIF", "font-family:Arial, SERIF"},
      {"font-family:", "font-family:"},
      {"font-family: !important", "font-family: !important"},
      {"font-family:Arial !IMPORTANT", "font-family:Arial !IMPORTANT, sans-serif"},
      {"font-family:Arial, serif !important", "font-family:Arial, serif, sans-serif !important"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ql::px_declaration(in), out) << in;
}

TEST(PxValue, Tokens) {
  // Only a plain decimal number, with at most one sign and one dot, gets a unit, zero included.
  // Exponents, a lone dot and doubled signs are returned as they came.
  const std::pair<const char*, const char*> cases[] = {
      {"300", "300px"},   {"-1.5", "-1.5px"}, {"+.5", "+.5px"}, {"0", "0px"},
      {"1.2.3", "1.2.3"}, {"--1", "--1"},     {"auto", "auto"}, {"50%", "50%"},
      {"", ""},           {".", "."},         {"1e3", "1e3"},   {"12pt", "12pt"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ql::px_value(in), out) << in;
}

TEST(CssUnescape, Escapes) {
  // A hex escape takes at most six digits and one white space after it: "\0000411" is 000041, the
  // letter A, followed by a plain 1. Values above 10FFFF and surrogates such as D800 yield no
  // character, and neither does a backslash at the end.
  const std::pair<const char*, const char*> cases[] = {
      {"\\41 B", "AB"},   {"\\\"", "\""},
      {"end\\", "end"},   {"\\110000x", "x"},
      {"\\D800x", "x"},   {"\\0000411", "A1"},
      {"a\\\\b", "a\\b"}, {"\\E9t\\E9 ", "\u00E9t\u00E9"},
      {"\\6a\tx", "jx"},  {"\\\u00E9", "\u00E9"},
      {"plain", "plain"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ql::css_unescape(in), out) << in;
}

}  // namespace
