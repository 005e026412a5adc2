// Hostile markup: each row names what must not survive, and every page must also pass the
// invariant checker (a conformant parser finds nothing that could fetch or run).
#include <gtest/gtest.h>

#include <vector>

#include "invariants.hpp"
#include "quicklook/text.hpp"
#include "support.hpp"

namespace ql = app_lib::quicklook;
using quicklook_test::MemoryAttachments;

namespace {

// The words in gone are searched for in a lower-cased page, so they must be written in lower case;
// one with a capital could never match and would pass without testing anything. An empty list
// leaves the verdict to the checker.
struct Row {
  const char* html;
  std::vector<const char*> gone;
};

// Words are listed only where they must vanish altogether. Markup that may end up as visible text
// is named with its bracket, as in "<script", or not at all, since the bare word does no harm
// there. Many rows hide a name behind character references or CSS escapes: "&#106;" is j, and
// "\75\72\6c" spells url. A filter that compares before decoding would miss them.
const std::vector<Row> kRows = {
    {"<img src=x onerror=alert(1)>", {"onerror", "alert"}},
    {"<svg onload=alert(1)>", {"onload"}},
    {"<div/onmouseover=\"alert(1)\">", {"onmouseover"}},
    {"<a href=\"#x\" onclick=y>", {"onclick"}},
    {"<a href=\"javascript:alert(1)\">x</a>", {"javascript", "alert"}},
    {"<a href=\"jav&#x09;ascript:alert(1)\">", {"alert"}},
    {"<a href=\"&#106;&#97;&#118;&#97;&#115;&#99;&#114;&#105;&#112;&#116;&#58;alert(1)\">",
     {"alert"}},
    {"<a href=\"java&Tab;script&colon;alert(1)\">", {"alert"}},
    {"<a href=\"&#0000106avascript:alert(1)\">", {"alert"}},
    {"<a href=\"#javascript:alert(1)\">", {"alert"}},
    {"<a href=\"//evil.example/\">", {"evil"}},
    {"<a href=\"#\" ping=\"https://evil/\">", {"ping", "evil"}},
    {"<img src=\"  javascript:alert(1)\">", {"alert"}},
    {"<img src=\"data:image/svg+xml;base64,PHN2Zz4=\">", {"svg+xml"}},
    {"<img src=\"data:text/html,<script>alert(1)</script>\">", {"text/html", "alert"}},
    {"<img src=\"Attachment1.png\" lowsrc=\"https://evil\" dynsrc=\"https://evil\">", {"evil"}},
    {"<img srcset=\"https://evil/x.png 2x\">", {"srcset", "evil"}},
    {"<picture><source srcset=\"https://evil/a.png\"><img src=\"Attachment1.png\"></picture>",
     {"srcset", "evil"}},
    {"<video poster=\"https://evil/p.png\" src=\"https://evil/v.mp4\"></video>", {"evil"}},
    {"<input type=image src=\"https://evil/x.png\">", {"evil"}},
    {"<iframe src=\"https://evil\"></iframe>", {"iframe", "evil"}},
    {"<iframe srcdoc=\"<script>alert(1)</script>\">", {"iframe", "alert"}},
    {"<frameset><frame src=\"https://evil\"></frameset>", {"frame", "evil"}},
    {"<object data=\"https://evil/x.swf\"><param name=movie value=x></object>", {"object", "evil"}},
    {"<embed src=\"https://evil/x\">", {"embed", "evil"}},
    {"<applet code=X codebase=\"https://evil\"></applet>", {"applet", "evil"}},
    {"<portal src=\"https://evil\"></portal>", {"portal", "evil"}},
    {"<form action=\"https://evil\"><button>go</button></form>", {"form", "evil", "button"}},
    {"<button formaction=\"https://evil\">go</button>", {"formaction", "evil"}},
    {"<meta http-equiv=\"refresh\" content=\"0;url=https://evil\">", {"meta", "evil"}},
    {"<base href=\"https://evil/\">", {"base", "evil"}},
    {"<link rel=stylesheet href=\"https://evil/x.css\">", {"link", "evil"}},
    {"<body background=\"https://evil/bg.png\">", {"evil"}},
    {"<table background=\"javascript:alert(1)\">", {"alert"}},
    {"<div data-x=\"https://evil/\">", {"evil"}},
    {"<p title=\"&quot;><script>alert(1)</script>\">", {"<script"}},
    {"<svg><a xlink:href=\"javascript:alert(1)\"><text>x</text></a></svg>", {"xlink", "alert"}},
    {"<svg><animate attributeName=href values=\"javascript:alert(1)\"/></svg>",
     {"animate", "alert"}},
    {"<svg><set attributeName=onmouseover to=alert(1)>", {"<set", "alert"}},
    {"<math><maction actiontype=statusline xlink:href=\"javascript:alert(1)\">x</maction></math>",
     {"alert"}},
    {"<svg><script href=\"https://evil/x.js\"/>", {"script", "evil"}},
    {"<svg><image href=\"https://evil/x.png\"/></svg>", {"evil"}},
    {"<svg><use href=\"data:image/svg+xml,<svg id='x'>\"/></svg>", {"data:"}},
    {"<svg><xmp><img src=x onerror=alert(1)></xmp></svg>", {}},
    {"<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>", {}},
    {"<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\">", {"onerror"}},
    {"<template><script>alert(1)</script></template>", {"script", "alert"}},
    {"<!--<script>alert(1)</script>-->", {"script", "alert"}},
    {"<![CDATA[<script>alert(1)</script>]]>", {"<script"}},
    {"<svg><![CDATA[><img src=x onerror=alert(1)>]]></svg>", {"onerror"}},
    {"<scr<script>ipt>alert(1)</script>", {}},
    {"<<!---->script>alert(1)<<!---->/script>", {"<script"}},
    {"<<</form>iframe src=https://evil>", {"<iframe"}},
    {"<<style>x</style>style>@import 'https://evil/a.css';<</script>/style>", {"<style>@"}},
    {"<p title=x title=\"javascript:y\">", {"javascript"}},
    {"<p style=\"background:url(https://evil/x.png)\">", {"evil"}},
    {"<p style=\"background:u\\72l(https://evil/x.png)\">", {"evil"}},
    {"<p style=\"--x:url(https://evil)\">", {"evil"}},
    {"<p style=\"behavior:url(x.htc)\">", {"x.htc"}},
    {"<div style=\"background-image:image-set('https://evil/x.png' 1x)\">", {"evil"}},
    {"<p style=\"background:url(data:image/png;base64,AAA), url(&quot;https://evil&quot;)\">",
     {"evil"}},
    {"<style>@import 'https://evil/x.css';</style>", {"evil", "import"}},
    {"<style>@import url(https://evil/a.css) screen;</style>", {"evil", "import"}},
    {"<style>@IMPORT \"a.css\";</style>", {"import", "a.css"}},
    {"<style>@\\69mport \"a.css\";</style>", {"mport", "a.css"}},
    {"<style>@im/**/port \"a.css\";</style>", {"import", "a.css"}},
    {"<style>@font-face{font-family:x;src:url(https://evil/f.woff)}</style>", {"evil"}},
    {"<style>p{background:url(javascript:alert(1))}</style>", {"alert"}},
    {"<style>p{background:URL( \"https://evil\" )}</style>", {"evil"}},
    {"<style>p{background:\\75\\72\\6c(https://evil)}</style>", {"evil"}},
    {"<style>p{background:url(data:image/png;base64,\\3c/style\\3e\\3cscript\\3e "
     "alert\\28 1\\29\\3c/script\\3e)}</style>",
     {"script", "alert"}},
    {"<link rel=stylesheet href=Attachment2.css>", {"</style><script"}},
    {"<style>p{x:\"a\n;background:image-set(\" //evil/x.png \")}</style>", {"evil"}},
    {"<style>p{a:\\\"; b:image-set(\"https://evil/x.png\")}</style>", {"evil"}},
    {"<p style=\"x:'a&#10;;background:image-set(&quot; //evil/x.png &quot;)\">", {"evil"}},
    // Relative addresses fetch from the app's own origin: in image-set strings and in SVG
    // presentation attributes they go like outside ones.
    {"<style>p{background:image-set(\"x.png\" 1x)}</style>", {"x.png"}},
    {"<style>p{background:-webkit-image-set(\"x.png\" 1x, 'y.png' 2x)}</style>",
     {"x.png", "y.png"}},
    {"<p style=\"background-image:-webkit-image-set('x.png' 1x)\">", {"x.png"}},
    {"<style>p{background:\\69mage-set(\"x.png\" 1x)}</style>", {"x.png"}},
    {"<style>p{background:image-set(linear-gradient(red,blue) 1x, \"x.png\" 2x)}</style>",
     {"x.png"}},
    {"<svg><rect fill=\"url(x.svg#g)\"/></svg>", {"x.svg"}},
    {"<svg><rect stroke=\"url('x.svg#g')\"/></svg>", {"x.svg"}},
    {"<svg><rect mask=\"url(m.svg#m)\" filter=\"url(f.svg#f)\"/></svg>", {"m.svg", "f.svg"}},
    {"<svg><rect clip-path=\"u\\72l(c.svg#c)\"/></svg>", {"c.svg"}},
    {"<svg><path marker-start=\"url(a.svg#a)\" marker-mid=\"url(b.svg#b)\" "
     "marker-end=\"url(c.svg#c)\"/></svg>",
     {"a.svg", "b.svg", "c.svg"}},
    {"<svg><rect cursor=\"url(c.cur), auto\"/></svg>", {"c.cur"}},
    {"<style>p{background:url('Attachment1.png')}</style><p "
     "style=\"background:url(Attachment1.png)\">",
     {}},
};

TEST(Hostile, NothingThatCouldFetchOrRunSurvives) {
  // The style sheet tries to close its own style element and start a script. The row that links
  // Attachment2.css expects that the two tags no longer stand together in the page.
  const MemoryAttachments files{{"Attachment1.png", "\x89PNG picture"},
                                {"Attachment2.css", "p{}</style><script>alert(1)</script>"}};
  for (const Row& row : kRows) {
    // A new inliner for each row keeps pictures taken in by one row from influencing the next, so
    // rows can be added or moved freely.
    ql::Inliner inliner(files, 1 << 20);
    // Parsing and page building share one inliner, because a picture met while parsing is known
    // afterwards by the number that this inliner gave it.
    const std::string page = quicklook_test::page_of(ql::parse(row.html, inliner), inliner);
    // Element names, attributes and schemes work in any case, so the search has to ignore it. The
    // page itself is kept unchanged for the checker and the messages.
    const std::string lowered = ql::ascii_lower(page);
    // The search covers the whole page, not just the part made from the row. A word that the
    // page's own frame contains would fail the row whatever the filter did.
    for (const char* gone : row.gone)
      EXPECT_EQ(lowered.find(gone), std::string::npos)
          << row.html << "\n  kept " << gone << " in\n  " << page;
    // Catches what the row did not name, and is the only test for rows with an empty list. The 3
    // is the number of style elements expected in a finished page; an extra one would mean that
    // content had opened its own.
    for (const std::string& breach : quicklook_test::breaches(page, 3))
      ADD_FAILURE() << row.html << "\n  " << breach << "\n  in " << page;
  }
}

// The checker itself must see what a browser would run, or the rows above prove nothing.
// What points at the page itself stays: gradients and clips of the drawing, plain strings.
TEST(Hostile, ReferencesWithinThePageStay) {
  // No attachments are needed, as these references point into the page or are plain strings.
  const MemoryAttachments files;
  // Here kept is compared exactly, case and quotes included, so the value must pass through
  // unaltered.
  struct Case {
    const char* html;
    const char* kept;
  };
  // The counterpart of the rows above: fill="url(x.svg#g)" has to go, but "url(#grad)" begins with
  // # and stays within the page. A string counts as an address inside image-set, not in content or
  // counters, so "x.png" survives here. The title row has text that merely looks like a function,
  // in an attribute that is not style.
  const Case cases[] = {
      {"<svg><rect fill=\"url(#grad)\"/></svg>", "fill=\"url(#grad)\""},
      {"<svg><rect clip-path=\"url('#c')\"/></svg>", "clip-path=\"url('#c')\""},
      {"<svg><rect fill=\"red\"/></svg>", "fill=\"red\""},
      {"<p title=\"a hr-image-set(\">", "title=\"a hr-image-set(\""},
      {"<style>li:before{content:\"x.png\"}</style>", "\"x.png\""},
      {"<style>ol{counter-reset:a}li:before{content:counters(a, \".\")}</style>", "\".\""},
  };
  for (const Case& c : cases) {
    ql::Inliner inliner(files, 1 << 20);
    const std::string page = quicklook_test::page_of(ql::parse(c.html, inliner), inliner);
    EXPECT_NE(page.find(c.kept), std::string::npos) << c.html << "\n  in " << page;
    // Also guards the checker against false alarms: if it reported every url( or every quoted file
    // name, these pages would fail.
    EXPECT_TRUE(quicklook_test::breaches(page, 3).empty()) << page;
  }
}

TEST(Hostile, CheckerFindsLiveMarkup) {
  // styles is the number of style elements the checker should expect, and breach is a piece of the
  // message it must give.
  struct Case {
    const char* html;
    int styles;
    const char* breach;
  };
  // The markup goes to the checker raw, without the filter. In the first row xmp is inside svg,
  // where it does not turn its content into text, so the img is a real element with a live
  // handler. In the row with a line break in a string, the break ends the string and the address
  // after it is a real image-set argument. The last row has two style elements where one is
  // expected, and that count alone is the breach.
  const Case cases[] = {
      {"<svg><xmp><img src=x onerror=alert(1)></xmp></svg>", 0, "event handler"},
      {"<a href=\"https://x\">", 0, "link"},
      {"<img src=\"https://x\">", 0, "source"},
      {"<iframe>", 0, "element <iframe>"},
      {"<svg><animate/></svg>", 0, "element <animate>"},
      {"<p style=\"background:u\\72l(https://x)\">", 0, "url("},
      {"<style>@\\69mport 'a.css';</style>", 1, "@import"},
      {"<style>p{x:\"a\n;b:image-set(\" //evil/x.png \")}</style>", 1, "string"},
      {"<style></style></style><script></script>", 1, "element <script>"},
      {"<style>p{b:image-set(\"x.png\" 1x)}</style>", 1, "string"},
      {"<p style=\"b:-webkit-image-set('x.png' 1x)\">", 0, "string"},
      {"<svg><rect fill=\"url(x.svg#g)\"/></svg>", 0, "presentation"},
      {"<svg><rect mask=\"url('m.svg')\"/></svg>", 0, "presentation"},
      {"<style></style><p style=x></p><style></style>", 1, "style elements"},
  };
  for (const Case& c : cases) {
    // One matching message is enough. The checker may report more for the same markup, and those
    // extra findings do not fail the row.
    bool seen = false;
    for (const std::string& found : quicklook_test::breaches(c.html, c.styles))
      seen = seen || found.find(c.breach) != std::string::npos;
    // A failure here means that the checker is blind to this kind of markup, which would make a
    // pass in the filter tests worth less.
    EXPECT_TRUE(seen) << c.html << " should show " << c.breach;
  }
}

}  // namespace
