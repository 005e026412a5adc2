/*
 * Judges a finished page by parsing it with Gumbo and walking the tree, adding a line of text to a
 * shared vector for each finding, so an empty vector means the page passed. breaches() starts
 * walk() at the root, which sends attributes to check_attribute() and style text to
 * css_breaches(). A style attribute takes the same CSS path, while attributes with no rule of
 * their own go through outside_address() and then value_breaches(). Both CSS checks run the text
 * through preprocess() and CssTokenizer first, so escapes and comments are resolved before a name
 * or address is compared.
 */
#include "invariants.hpp"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "quicklook/css.hpp"
#include "quicklook/text.hpp"

namespace quicklook_test {
namespace ql = app_lib::quicklook;
namespace {

// Entries must be lowercase, because walk() compares them with the lowercased result of
// tag_name(). Keep the array size equal to the number of names: a larger size would leave empty
// entries at the end.
constexpr std::array<std::string_view, 24> kForbiddenElements = {
    "script",        "iframe",   "frame",   "frameset", "object",
    "embed",         "applet",   "portal",  "form",     "noscript",
    "template",      "noframes", "noembed", "meta",     "link",
    "base",          "param",    "keygen",  "animate",  "animatetransform",
    "animatemotion", "set",      "title",   "isindex"};

// A name listed here is reported whatever its value, unlike href, src or style, whose values
// check_attribute() inspects.
constexpr std::array<std::string_view, 18> kForbiddenAttributes = {
    "srcset",   "srcdoc", "action",   "formaction", "ping",    "poster",
    "lowsrc",   "dynsrc", "codebase", "classid",    "archive", "manifest",
    "longdesc", "usemap", "cite",     "target",     "is",      "http-equiv"};

std::string lower(std::string_view s) { return ql::ascii_lower(s); }

// The parser reads the markers' U+0001 as U+FFFD; the web layer replaces markers before any
// page is shown, so both forms are markers here.
bool is_marker(std::string_view v) {
  for (std::string_view edge : {std::string_view("\x01"), std::string_view("\uFFFD")}) {
    // The minimum leaves room for two edges and one digit: 3 bytes with U+0001, 7 with U+FFFD,
    // which takes 3 bytes in UTF-8. Without it a lone "\x01" would both start and end with the
    // edge, the length below would wrap around, and all_of on the empty rest would accept it.
    if (v.size() < 2 * edge.size() + 1 || !v.starts_with(edge) || !v.ends_with(edge)) continue;
    const std::string_view digits = v.substr(edge.size(), v.size() - 2 * edge.size());
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return true;
  }
  return false;
}

// Compares the type after trimming and lowercasing, so " DATA:image/PNG;base64,x" counts. SVG is
// not in the list, so "data:image/svg+xml,x" gives false.
bool data_image(std::string_view v) {
  const std::string l = lower(ql::trim(v));
  for (std::string_view p :
       {"data:image/png", "data:image/gif", "data:image/jpeg", "data:image/webp"})
    if (l.starts_with(p)) return true;
  return false;
}

// --- A CSS tokenizer after the CSS Syntax module, enough to see every url, string and at-rule.

struct CssTok {
  // What value holds depends on kind: a lowercased name for Function, the decoded address for Url,
  // nothing for BadUrl and Space. Under Other, numbers are reduced to "0" and hashes to "#", since
  // the checks look there just for parentheses.
  enum Kind { Ident, Function, AtKeyword, Url, BadUrl, String, BadString, Space, Other } kind;
  std::u32string value;
};

// Folds CR, CR LF and form feed into one newline and turns NUL into U+FFFD, so the tokenizer has a
// single newline character to test for. "a\r\nb" comes out as three code points.
std::u32string preprocess(std::string_view in) {
  std::u32string out;
  std::size_t i = 0;
  while (i < in.size()) {
    char32_t cp = ql::next_code_point(in, i);
    if (cp == '\r') {
      if (i < in.size() && in[i] == '\n') ++i;
      cp = '\n';
    } else if (cp == '\f') {
      cp = '\n';
    } else if (cp == 0) {
      cp = 0xFFFD;
    }
    out += cp;
  }
  return out;
}

// Each consuming helper starts at i_ and leaves it just past what it took, so run() can pick the
// next token from the current character alone. One object serves for one run, as i_ is not reset.
class CssTokenizer {
 public:
  explicit CssTokenizer(std::u32string s) : s_(std::move(s)) {}

  std::vector<CssTok> run() {
    std::vector<CssTok> out;
    while (i_ < s_.size()) {
      if (at(0) == '/' && at(1) == '*') {
        // A comment gives no token, and an unclosed one swallows the rest of the text.
        const std::size_t end = s_.find(U"*/", i_ + 2);
        i_ = end == std::u32string::npos ? s_.size() : end + 2;
        continue;
      }
      const char32_t c = s_[i_];
      if (space(c)) {
        while (i_ < s_.size() && space(s_[i_])) ++i_;
        out.push_back({CssTok::Space, {}});
      } else if (c == '"' || c == '\'') {
        ++i_;
        out.push_back(string(c));
      } else if (c == '#') {
        ++i_;
        // The name must be consumed with the hash. Otherwise "#url(a)" would yield a Url token,
        // where CSS sees a hash followed by a plain parenthesis.
        if (name_cp(at(0)) || valid_escape(0)) name();
        out.push_back({CssTok::Other, U"#"});
      } else if (digit(c) || ((c == '+' || c == '.' || c == '-') && starts_number())) {
        number();
        out.push_back({CssTok::Other, U"0"});
      } else if (c == '-' && at(1) == '-' && at(2) == '>') {
        i_ += 3;
      } else if (c == '<' && at(1) == '!' && at(2) == '-' && at(3) == '-') {
        i_ += 4;
      } else if (c == '@') {
        ++i_;
        // name() decodes escapes, so "@\69mport" arrives as the at-keyword "import".
        if (starts_ident(0))
          out.push_back({CssTok::AtKeyword, name()});
        else
          out.push_back({CssTok::Other, U"@"});
      } else if (starts_ident(0)) {
        out.push_back(ident_like());
      } else {
        ++i_;
        out.push_back({CssTok::Other, std::u32string(1, c)});
      }
    }
    return out;
  }

 private:
  // Past the end this gives 0x110000, one above the last code point. It equals no character tested
  // for, so lookahead needs no bounds checks; ident_start() has to exclude it by hand because it
  // accepts everything else from 0x80 up.
  char32_t at(std::size_t k) const { return i_ + k < s_.size() ? s_[i_ + k] : 0x110000; }
  static bool space(char32_t c) { return c == ' ' || c == '\t' || c == '\n'; }
  static bool digit(char32_t c) { return c >= '0' && c <= '9'; }
  static bool hex(char32_t c) {
    return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }
  static bool ident_start(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           (c >= 0x80 && c != 0x110000);
  }
  static bool name_cp(char32_t c) { return ident_start(c) || digit(c) || c == '-'; }
  // A backslash as the last character counts as an escape too; escaped() then supplies U+FFFD.
  bool valid_escape(std::size_t k) const { return at(k) == '\\' && at(k + 1) != '\n'; }
  bool starts_ident(std::size_t k) const {
    if (at(k) == '-') return ident_start(at(k + 1)) || at(k + 1) == '-' || valid_escape(k + 1);
    if (ident_start(at(k))) return true;
    return valid_escape(k);
  }
  bool starts_number() const {
    std::size_t k = 0;
    if (at(0) == '+' || at(0) == '-') k = 1;
    if (digit(at(k))) return true;
    return at(k) == '.' && digit(at(k + 1));
  }

  // After the backslash.
  char32_t escaped() {
    if (i_ >= s_.size()) return 0xFFFD;
    if (!hex(s_[i_])) return s_[i_++];
    std::uint32_t v = 0;
    // At most six hex digits are read, so v stays within 0xFFFFFF and cannot overflow. Setting bit
    // 0x20 lowercases a letter: 'A' becomes 'a' and counts as 10.
    for (int k = 0; k < 6 && i_ < s_.size() && hex(s_[i_]); ++k, ++i_)
      v = v * 16 + (digit(s_[i_]) ? s_[i_] - '0' : (s_[i_] | 0x20) - 'a' + 10);
    // One whitespace character after the digits belongs to the escape. "\75 rl(" is therefore read
    // as "url(", 0x75 being 'u'.
    if (i_ < s_.size() && space(s_[i_])) ++i_;
    // Zero, surrogates and values above 0x10FFFF are not usable characters, so they become U+FFFD.
    if (v == 0 || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) return 0xFFFD;
    return v;
  }

  std::u32string name() {
    std::u32string out;
    while (i_ < s_.size()) {
      if (name_cp(s_[i_])) {
        out += s_[i_++];
      } else if (valid_escape(0)) {
        ++i_;
        out += escaped();
      } else {
        break;
      }
    }
    return out;
  }

  void number() {
    if (at(0) == '+' || at(0) == '-') ++i_;
    while (digit(at(0))) ++i_;
    if (at(0) == '.' && digit(at(1))) {
      ++i_;
      while (digit(at(0))) ++i_;
    }
    // An 'e' is an exponent just when a digit, or a sign and a digit, follows. "1e3" is one
    // number, while in "1em" the 'e' is left for the unit, which name() consumes below.
    if ((at(0) == 'e' || at(0) == 'E') &&
        (digit(at(1)) || ((at(1) == '+' || at(1) == '-') && digit(at(2))))) {
      i_ += 2;
      while (digit(at(0))) ++i_;
    }
    if (starts_ident(0))
      name();
    else if (at(0) == '%')
      ++i_;
  }

  // Called with i_ after the opening quote. The end of the text closes the string as a quote
  // would.
  CssTok string(char32_t quote) {
    std::u32string out;
    while (i_ < s_.size()) {
      const char32_t c = s_[i_];
      if (c == quote) {
        ++i_;
        return {CssTok::String, out};
      }
      // The newline is left in place and becomes the next Space token. The text read so far is
      // returned, so the checks can still judge it.
      if (c == '\n') return {CssTok::BadString, out};
      ++i_;
      if (c == '\\') {
        if (i_ >= s_.size()) break;
        // A backslash before a newline continues the string and adds nothing to its value, so an
        // address split over two lines is joined again.
        if (s_[i_] == '\n') {
          ++i_;
          continue;
        }
        out += escaped();
        continue;
      }
      out += c;
    }
    return {CssTok::String, out};
  }

  CssTok ident_like() {
    std::u32string n = name();
    std::u32string l = n;
    for (char32_t& c : l)
      if (c >= 'A' && c <= 'Z') c += 32;
    // An unquoted address becomes one Url token, but url("a") becomes Function "url" followed by a
    // String. The loop keeps one of several spaces, so a Space token may stand between the two.
    if (l == U"url" && at(0) == '(') {
      ++i_;
      while (space(at(0)) && space(at(1))) ++i_;
      const char32_t a = at(0), b = at(1);
      if (a == '"' || a == '\'' || (space(a) && (b == '"' || b == '\'')))
        return {CssTok::Function, l};
      return url();
    }
    if (at(0) == '(') {
      ++i_;
      return {CssTok::Function, l};
    }
    return {CssTok::Ident, n};
  }

  CssTok url() {
    std::u32string out;
    while (space(at(0))) ++i_;
    while (i_ < s_.size()) {
      const char32_t c = s_[i_];
      if (c == ')') {
        ++i_;
        return {CssTok::Url, out};
      }
      // Whitespace may stand just before the closing parenthesis: "url(a )" is the address "a",
      // "url(a b)" is a BadUrl.
      if (space(c)) {
        while (space(at(0))) ++i_;
        if (i_ >= s_.size() || at(0) == ')') {
          if (i_ < s_.size()) ++i_;
          return {CssTok::Url, out};
        }
        return bad_url();
      }
      if (c == '"' || c == '\'' || c == '(' || c < 0x09 || c == 0x0B || (c >= 0x0E && c < 0x20) ||
          c == 0x7F)
        return bad_url();
      if (c == '\\') {
        if (!valid_escape(0)) return bad_url();
        ++i_;
        out += escaped();
        continue;
      }
      out += c;
      ++i_;
    }
    return {CssTok::Url, out};
  }

  // Skips to the closing parenthesis so that tokenizing resumes where a style engine would resume.
  // Escapes are decoded on the way, because "\)" must not end the token.
  CssTok bad_url() {
    while (i_ < s_.size()) {
      if (s_[i_] == ')') {
        ++i_;
        break;
      }
      if (valid_escape(0)) {
        i_ += 1;
        escaped();
      } else {
        ++i_;
      }
    }
    return {CssTok::BadUrl, {}};
  }

  std::u32string s_;
  std::size_t i_ = 0;
};

std::string utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) ql::append_utf8(out, c);
  return out;
}

// Makes a value printable for a message: it is cut to 80 bytes and control bytes are spelled out,
// so a marker for picture 12 reads \x0112\x01.
std::string shown(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 80)) {
    if (static_cast<unsigned char>(c) < 0x20) {
      out += "\\x";
      out += "0123456789abcdef"[(c >> 4) & 0xF];
      out += "0123456789abcdef"[c & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

// --- The HTML side.

std::string tag_name(const GumboElement& el) {
  if (el.tag != GUMBO_TAG_UNKNOWN) return lower(gumbo_normalized_tagname(el.tag));
  // For an unknown tag Gumbo keeps just the source text. The call narrows the piece in place, from
  // "<Foo a=1>" to "Foo".
  GumboStringPiece piece = el.original_tag;
  gumbo_tag_from_original_text(&piece);
  return lower(std::string_view(piece.data, piece.length));
}

// Joins the direct text children of an element; the node must be one, as v.element is read
// unchecked. CDATA counts because a style element inside svg can hold it.
std::string text_of(const GumboNode* node) {
  std::string out;
  const GumboVector& kids = node->v.element.children;
  for (unsigned k = 0; k < kids.length; ++k) {
    const auto* child = static_cast<const GumboNode*>(kids.data[k]);
    if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE ||
        child->type == GUMBO_NODE_CDATA)
      out += child->v.text.text;
  }
  return out;
}

void check_attribute(const std::string& element, const GumboAttribute& attr,
                     std::vector<std::string>& out) {
  const std::string name = lower(attr.name);
  const std::string_view value = attr.value;
  const std::string where = "<" + element + " " + name + "=\"" + shown(value) + "\">";
  // Tested first because Gumbo reports xlink:href inside svg as a plain "href" with a namespace,
  // which would otherwise fall under the href rule. On HTML elements the colon stays in the name.
  if (attr.attr_namespace != GUMBO_ATTR_NAMESPACE_NONE || name.find(':') != std::string::npos) {
    out.push_back("namespaced attribute " + where);
  } else if (name.size() >= 2 && name.starts_with("on")) {
    out.push_back("event handler " + where);
  } else if (std::find(kForbiddenAttributes.begin(), kForbiddenAttributes.end(), name) !=
             kForbiddenAttributes.end()) {
    out.push_back("forbidden attribute " + where);
  } else if (name == "href") {
    const std::string_view link = ql::trim(value);
    if (!link.starts_with('#') || outside_address(link)) out.push_back("link " + where);
  } else if (name == "src") {
    // A marker may stand on any element, an embedded picture on img alone.
    if (!is_marker(value) && !(element == "img" && data_image(value)))
      out.push_back("source " + where);
  } else if (name == "data" || name == "background") {
    if (!is_marker(value)) out.push_back("address " + where);
  } else if (name == "style") {
    for (std::string& b : css_breaches(value)) out.push_back(b + " in " + where);
  } else if (outside_address(value)) {
    out.push_back("outside address " + where);
  } else {
    // Presentation attributes are CSS values: a url() of anything but an element of the page
    // fetches it.
    for (std::string& b : value_breaches(value))
      out.push_back("presentation " + b + " in " + where);
  }
}

void walk(const GumboNode* node, int& styles, std::vector<std::string>& out) {
  // Template nodes keep their data in v.element as elements do, so their contents are walked as
  // well. Text and comments end the recursion.
  if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) return;
  const GumboElement& el = node->v.element;
  const std::string name = tag_name(el);
  // A forbidden element does not stop the walk; its attributes and children are judged too.
  if (std::find(kForbiddenElements.begin(), kForbiddenElements.end(), name) !=
      kForbiddenElements.end())
    out.push_back("element <" + name + ">");
  if (name == "style") {
    ++styles;
    for (std::string& b : css_breaches(text_of(node))) out.push_back(b + " in <style>");
  }
  for (unsigned k = 0; k < el.attributes.length; ++k)
    check_attribute(name, *static_cast<const GumboAttribute*>(el.attributes.data[k]), out);
  for (unsigned k = 0; k < el.children.length; ++k)
    walk(static_cast<const GumboNode*>(el.children.data[k]), styles, out);
}

}  // namespace

// Searches the whole value, not just its start, after dropping whitespace and control characters,
// so "java\nscript:x" still matches. "data:" matches embedded pictures as well, which is why
// css_breaches() tests data_image() first.
bool outside_address(std::string_view value) {
  std::string compact;
  std::size_t i = 0;
  while (i < value.size()) {
    const std::size_t from = i;
    const char32_t cp = ql::next_code_point(value, i);
    if (cp <= 0x20 || (cp >= 0x7F && cp <= 0x9F) || ql::is_white_space(cp)) continue;
    compact.append(value.substr(from, i - from));
  }
  compact = lower(compact);
  for (std::string_view needle :
       {"http:", "https:", "file:", "javascript:", "vbscript:", "data:", "//", "\\\\"})
    if (compact.find(needle) != std::string::npos) return true;
  return false;
}

// The fixed text holds three style elements, the number breaches() needs for this frame. All parts
// draw on the same inliner, so they share its budget and marker numbers.
std::string page_of(const ql::Parsed& parsed, ql::Inliner& inliner) {
  return "<!DOCTYPE html><html><head><style>html{-webkit-text-size-adjust:none}</style><style>" +
         ql::cleaned_styles(parsed.styles, inliner) +
         "</style><style>html,body{margin:0;padding:0;background:#fff}</style></head><body" +
         ql::attrs_html("body", parsed.body_attrs, inliner) + ">" + ql::emit(parsed.body, inliner) +
         "</body></html>";
}

std::vector<std::string> breaches(std::string_view html, int style_elements) {
  std::vector<std::string> out;
  // This parser still expands isindex into a form, as the HTML standard once said; current
  // parsers take it for an unknown element.
  std::string page(html);
  for (std::size_t at = 0; (at = page.find("<isindex", at)) != std::string::npos; at += 8)
    page.replace(at + 1, 7, "isindeks");
  // The tree points into the text of page, which tag_name() reads through original_tag, so page
  // must stay alive and unchanged until the walk is over.
  GumboOutput* doc = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
  int styles = 0;
  walk(doc->root, styles, out);
  gumbo_destroy_output(&kGumboDefaultOptions, doc);
  // The count differs when the document gets a style element of its own into the page or swallows
  // one of the frame's.
  if (styles != style_elements)
    out.push_back(std::to_string(styles) + " style elements where the page writes " +
                  std::to_string(style_elements));
  return out;
}

std::vector<std::string> css_breaches(std::string_view css) {
  std::vector<std::string> out;
  const std::vector<CssTok> toks = CssTokenizer(preprocess(css)).run();
  bool url_function = false;
  // Per open parenthesis: inside a function whose strings are addresses (image-set and its
  // prefixed forms, image).
  std::vector<bool> fetching;
  for (const CssTok& t : toks) {
    const std::string v = utf8(t.value);
    // Read before this token pushes or pops, so it describes the parentheses around the token. In
    // image-set("a.png" 1x) the function pushes true, and the string is then reported.
    const bool in_fetching = !fetching.empty() && fetching.back();
    switch (t.kind) {
      case CssTok::AtKeyword:
        if (lower(v) == "import") out.push_back("@import");
        break;
      case CssTok::Url:
        // Even url(#a) is reported here, unlike in value_breaches().
        if (!is_marker(v) && !data_image(v)) out.push_back("url(" + shown(v) + ")");
        break;
      case CssTok::String:
      case CssTok::BadString:
        // A picture already embedded fetches nothing wherever it stands; in url() and
        // image-set() nothing else may stand.
        if (!is_marker(v) && !data_image(v) &&
            (url_function || (in_fetching && !v.empty()) || outside_address(v)))
          out.push_back("string \"" + shown(v) + "\"");
        break;
      case CssTok::Function: {
        const std::string name = lower(v);
        // Nested functions inherit the flag, so a string deeper inside image-set() is still
        // treated as an address.
        fetching.push_back(in_fetching || name == "image-set" || name.ends_with("-image-set") ||
                           name == "image" || name.ends_with("-image"));
        break;
      }
      case CssTok::Other:
        if (t.value == U"(") fetching.push_back(in_fetching);
        // A stray ")" is ignored, as popping an empty vector is undefined.
        if (t.value == U")" && !fetching.empty()) fetching.pop_back();
        break;
      default:
        break;
    }
    // Spaces leave the flag alone, so in url( "a.png") the string still counts as the function's
    // address; any other token resets it.
    if (t.kind != CssTok::Space)
      url_function = t.kind == CssTok::Function && (t.value == U"url" || t.value == U"src");
  }
  return out;
}

// Differs from css_breaches() in what it accepts: url(#g) and url('#g') pass, while an embedded
// picture is reported. Strings outside fetching functions are not tested, since check_attribute()
// has already asked outside_address() about the whole value.
std::vector<std::string> value_breaches(std::string_view value) {
  std::vector<std::string> out;
  const std::vector<CssTok> toks = CssTokenizer(preprocess(value)).run();
  bool url_function = false;
  std::vector<bool> fetching;  // per open parenthesis, as in style text
  for (const CssTok& t : toks) {
    const std::string v = utf8(t.value);
    const bool in_fetching = !fetching.empty() && fetching.back();
    if (t.kind == CssTok::Url && !ql::trim(v).starts_with('#'))
      out.push_back("url(" + shown(v) + ")");
    if ((t.kind == CssTok::String || t.kind == CssTok::BadString) &&
        ((url_function && !ql::trim(v).starts_with('#')) || (in_fetching && !v.empty())))
      out.push_back("address \"" + shown(v) + "\"");
    if (t.kind == CssTok::Function) {
      const std::string name = lower(v);
      fetching.push_back(in_fetching || name == "image-set" || name.ends_with("-image-set") ||
                         name == "image" || name.ends_with("-image"));
    } else if (t.kind == CssTok::Other && t.value == U"(") {
      fetching.push_back(in_fetching);
    } else if (t.kind == CssTok::Other && t.value == U")" && !fetching.empty()) {
      fetching.pop_back();
    }
    if (t.kind != CssTok::Space)
      url_function = t.kind == CssTok::Function && (t.value == U"url" || t.value == U"src");
  }
  return out;
}

}  // namespace quicklook_test
