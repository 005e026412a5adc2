/*
 * Filters a page's markup down to harmless tokens and writes them back as HTML. `parse` walks the
 * tokenizer's output once, routing style text, body attributes and the viewport width into
 * `Parsed` and keeping what remains as body tokens. `emit` turns tokens into markup and hands each
 * start tag's attributes to `attrs_html`, which judges them one by one. Elements are filtered in
 * `parse` alone, so `emit` relies on being given tokens that have already been through it. The
 * same `Inliner` serves both steps: linked sheets in the first, pictures and style values in the
 * second.
 */
#include "quicklook/sanitize.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "quicklook/css.hpp"
#include "quicklook/text.hpp"

namespace app_lib::quicklook {
namespace {

// An exact comparison is enough, because the tokenizer has already lowercased tag and attribute
// names.
template <std::size_t N>
bool one_of(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// End tags that never reach the page.
constexpr std::array<std::string_view, 27> kDroppedEnds = {
    "head",          "html",     "body",     "meta",     "base",
    "link",          "form",     "style",    "embed",    "param",
    "frame",         "title",    "keygen",   "script",   "iframe",
    "object",        "applet",   "portal",   "noembed",  "animate",
    "noscript",      "template", "frameset", "noframes", "animatetransform",
    "animatemotion", "set"};

// Elements dropped together with everything inside them.
constexpr std::array<std::string_view, 17> kDroppedWhole = {
    "form",          "frame",    "title",   "script",   "iframe",
    "object",        "applet",   "portal",  "noscript", "template",
    "frameset",      "noframes", "noembed", "animate",  "animatetransform",
    "animatemotion", "set"};

// Start tags dropped alone; what they hold stays.
constexpr std::array<std::string_view, 3> kDroppedAlone = {"embed", "param", "keygen"};

// Matched by whole name. Event handlers and prefixed names such as xlink:href need no entry, since
// `dropped_attr` catches them by pattern.
constexpr std::array<std::string_view, 18> kDroppedAttrs = {
    "is",      "ping",     "cite",     "srcset",   "srcdoc",     "action",
    "target",  "lowsrc",   "dynsrc",   "usemap",   "poster",     "classid",
    "archive", "manifest", "codebase", "longdesc", "formaction", "http-equiv"};

// The tokenizer keeps duplicate attributes; the first one counts, as it does in HTML. The pointer
// leads into `tag.attrs` and is valid no longer than that vector stays unchanged.
const Attr* first_attr(const Start& tag, std::string_view name) {
  for (const Attr& a : tag.attrs)
    if (a.name == name) return &a;
  return nullptr;
}

// Reads the content as comma-separated parts: "initial-scale=1, width=1024" gives 1024, while
// "width=device-width" is no number and the scan moves on to the next part.
std::optional<std::uint32_t> viewport_width(const Start& meta) {
  const Attr* name = first_attr(meta, "name");
  if (!name || !ascii_iequals(name->value, "viewport")) return std::nullopt;
  const Attr* content = first_attr(meta, "content");
  if (!content) return std::nullopt;
  std::string_view rest = content->value;
  while (true) {
    const std::size_t comma = rest.find(',');
    // Without a further comma this takes the whole rest, so the last part is still judged before
    // the loop gives up.
    const std::string_view part = rest.substr(0, comma);
    if (const std::size_t eq = part.find('='); eq != std::string_view::npos) {
      if (ascii_iequals(trim(part.substr(0, eq)), "width")) {
        const std::optional<double> width = parse_decimal(trim(part.substr(eq + 1)));
        // The range is checked before the cast, which is undefined for a double the integer cannot
        // hold; an overflowing number arrives as HUGE_VAL and fails here. 612.5 rounds to 613.
        if (width && *width > 0 && *width < 20000)
          return static_cast<std::uint32_t>(std::round(*width));
      }
    }
    if (comma == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(comma + 1);
  }
}

// The `rel` test is a substring match, so "alternate stylesheet" counts too. The inliner is asked
// only for an attachment name ending in ".css" in any case; other links yield nothing.
std::optional<std::string> linked_sheet(const Start& link, Inliner& inliner) {
  const Attr* rel = first_attr(link, "rel");
  const Attr* href = first_attr(link, "href");
  if (!rel || !href) return std::nullopt;
  if (ascii_lower(rel->value).find("stylesheet") == std::string::npos) return std::nullopt;
  const std::string_view name = trim(href->value);
  if (!is_attachment_name(name) || !ascii_lower(name).ends_with(".css")) return std::nullopt;
  return inliner.text(name);
}

bool dropped_attr(std::string_view name) {
  return (name.size() >= 2 && name.starts_with("on")) || name.find(':') != std::string_view::npos ||
         name.starts_with("xmlns") || one_of(name, kDroppedAttrs);
}

// Values come in with their references decoded, so these four characters must be encoded again: a
// quote written as it stands would end the attribute early.
void write_attr(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  for (char c : value) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  out += '"';
}

}  // namespace

Parsed parse(std::string_view text, Inliner& inliner) {
  std::vector<Tok> toks = tokenize(text);
  Parsed out;
  // True between the head's tags, where text and ordinary elements are discarded while meta, link
  // and style are still read. A body start tag clears it as well, for a head that is never closed.
  bool head = false;
  for (std::size_t i = 0; i < toks.size(); ++i) {
    Tok& tok = toks[i];
    if (std::holds_alternative<Other>(tok)) continue;
    if (std::holds_alternative<Text>(tok)) {
      if (!head) out.body.push_back(std::move(tok));
      continue;
    }
    if (const End* end = std::get_if<End>(&tok)) {
      if (one_of(end->name, kDroppedEnds)) {
        if (end->name == "head") head = false;
      } else if (!head) {
        out.body.push_back(std::move(tok));
      }
      continue;
    }
    // Cannot throw: the other three token types have been dealt with above.
    Start& tag = std::get<Start>(tok);
    const std::string& name = tag.name;
    if (name == "head") {
      head = true;
    } else if (name == "body") {
      out.body_attrs = std::move(tag.attrs);
      head = false;
    } else if (name == "html" || name == "base") {
    } else if (name == "meta") {
      // The first usable width wins; a meta that gives none leaves the field open for a later one.
      if (!out.viewport_width) out.viewport_width = viewport_width(tag);
    } else if (name == "link") {
      if (std::optional<std::string> sheet = linked_sheet(tag, inliner))
        out.styles.push_back(std::move(*sheet));
    } else if (name == "style") {
      if (i + 1 < toks.size()) {
        // The tokenizer delivers a style element's content as one text token right after the start
        // tag. Stepping over it keeps the sheet out of the body; the end tag is dropped by name.
        if (Text* sheet = std::get_if<Text>(&toks[i + 1])) {
          out.styles.push_back(std::move(sheet->raw));
          ++i;
        }
      }
    } else if (one_of(name, kDroppedWhole)) {
      // A self-closing tag has no content to skip, and waiting for its end tag could swallow the
      // rest of the page.
      if (tag.self_closing) continue;
      // A count of open elements of this name, not a stack: no tree is built.
      std::size_t depth = 1;
      const std::string dropped = name;
      // With an object nested in another, the depth goes 1, 2, 1, 0 and the scan stops on the
      // outer end tag. If that tag is missing, the scan drops everything to the end of the page.
      for (++i; i < toks.size(); ++i) {
        if (const Start* s = std::get_if<Start>(&toks[i])) {
          if (s->name == dropped && !s->self_closing) ++depth;
        } else if (const End* e = std::get_if<End>(&toks[i])) {
          if (e->name == dropped && --depth == 0) break;
        }
      }
    } else if (one_of(name, kDroppedAlone) || head) {
    } else {
      out.body.push_back(std::move(tok));
    }
  }
  return out;
}

// Tags are written in token order and not balanced. An ampersand in text is left alone because
// text was never decoded; encoding it would turn "&amp;" into "&amp;amp;".
std::string emit(std::span<const Tok> tokens, Inliner& inliner) {
  std::string out;
  for (const Tok& tok : tokens) {
    if (const Text* text = std::get_if<Text>(&tok)) {
      // No "<" of a text is written as it stands: two texts that a dropped token kept apart
      // ("<" and "script>") would join into markup, and kept raw text (textarea, xmp) is plain
      // markup again inside svg or math.
      for (char c : text->raw) {
        if (c == '<')
          out += "&lt;";
        else
          out += c;
      }
    } else if (const Start* start = std::get_if<Start>(&tok)) {
      out += '<';
      out += start->name;
      out += attrs_html(start->name, start->attrs, inliner);
      if (start->self_closing) out += " /";
      out += '>';
    } else if (const End* end = std::get_if<End>(&tok)) {
      out += "</";
      out += end->name;
      out += '>';
    }
  }
  return out;
}

// The name is judged first, then names with a rule of their own, and the general value test comes
// last. An attribute that fails is left out whole, never trimmed down to something acceptable.
std::string attrs_html(std::string_view element, std::span<const Attr> attrs, Inliner& inliner) {
  std::string out;
  for (const Attr& a : attrs) {
    const std::string& name = a.name;
    if (dropped_attr(name)) continue;
    if (name == "href") {
      const std::string_view link = trim(a.value);
      // Only links within the page survive: "#s2" is kept and "page2.html" dropped. The fragment
      // is judged too, so "#a//b" is dropped.
      if (link.starts_with('#') && !names_elsewhere(link)) write_attr(out, name, link);
    } else if (name == "style") {
      write_attr(out, name, sanitize_css(a.value, true, inliner));
    } else if (name == "src" || name == "data" || name == "background") {
      const std::string_view value = trim(a.value);
      if (is_attachment_name(value)) {
        // The attachment's name is not written out; the attribute carries what the inliner
        // returns, or is omitted when it returns nothing.
        if (std::optional<std::string> marker = inliner.picture(value))
          write_attr(out, name, *marker);
      } else if (element == "img" && is_kept_data_image(value)) {
        // `names_elsewhere` refuses every "data:" value, so an embedded picture on an img needs
        // this separate way through.
        write_attr(out, name, value);
      }
    } else if (!names_elsewhere(a.value) && !fetches_outside(a.value)) {
      // Presentation attributes (fill, stroke, mask, filter, clip-path, marker-*) are read as
      // CSS values, so a relative url() in one fetches from the page's own origin.
      write_attr(out, name, a.value);
    }
  }
  return out;
}

// White space and control characters are removed before the search, since browsers ignore tabs and
// line breaks inside an address: "java", a tab and "script:" compact to "javascript:". The match
// may sit anywhere, so harmless prose such as "and//or" is refused as well.
bool names_elsewhere(std::string_view value) {
  std::string compact;
  compact.reserve(value.size());
  std::size_t i = 0;
  while (i < value.size()) {
    const std::size_t from = i;
    const char32_t cp = next_code_point(value, i);
    if (cp <= 0x20 || (cp >= 0x7F && cp <= 0x9F) || is_white_space(cp)) continue;
    compact.append(value.substr(from, i - from));
  }
  compact = ascii_lower(compact);
  // Backslashes are listed because browsers read them as slashes in web addresses.
  for (std::string_view needle :
       {"http:", "https:", "file:", "javascript:", "vbscript:", "data:", "//", "\\\\"})
    if (compact.find(needle) != std::string::npos) return true;
  return false;
}

}  // namespace app_lib::quicklook
