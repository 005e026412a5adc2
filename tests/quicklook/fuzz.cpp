// Any text through the tokenizer, filter, emitter and style cleaning: the page must hold
// nothing that could fetch or run, as a conformant parser reads it. Bytes after the first 0xFF
// are the text of a linked style-sheet attachment. Control characters are removed first, as the
// renderer removes them from every page and text attachment.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "invariants.hpp"
#include "quicklook/css.hpp"
#include "quicklook/text.hpp"
#include "support.hpp"

namespace ql = app_lib::quicklook;

namespace {

void fail(const std::vector<std::string>& found, std::string_view where) {
  if (found.empty()) return;
  for (const std::string& f : found) std::fprintf(stderr, "breach: %s\n", f.c_str());
  std::fputs("in: ", stderr);
  std::fwrite(where.data(), 1, where.size(), stderr);
  std::fputs("\n", stderr);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\xff');
  const std::string html = ql::strip_controls(ql::to_text(input.substr(0, cut)));
  const std::string sheet =
      cut == std::string_view::npos ? std::string() : ql::to_text(input.substr(cut + 1));

  // Two names for one picture, and a budget that fits only some pictures.
  const quicklook_test::MemoryAttachments files{{"Attachment1.png", "\x89PNG one"},
                                                {"Attachment2.jpg", "\x89PNG one"},
                                                {"Attachment3.gif", "GIF89a two"},
                                                {"Attachment4.css", sheet}};
  ql::Inliner inliner(files, 70);
  const std::string page = quicklook_test::page_of(ql::parse(html, inliner), inliner);
  fail(quicklook_test::breaches(page, 3), page);

  for (bool inline_style : {true, false}) {
    const std::string css = ql::sanitize_css(html, inline_style, inliner);
    if (css.find('<') != std::string::npos) fail({"\"<\" in cleaned style text"}, css);
    fail(quicklook_test::css_breaches(css), css);
  }
  return 0;
}
