#include "quicklook/css.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "quicklook/sanitize.hpp"
#include "quicklook/text.hpp"

namespace app_lib::quicklook {
namespace {

constexpr auto npos = std::string_view::npos;

constexpr std::array<std::string_view, 44> kLengthProperties = {"top",
                                                                "right",
                                                                "bottom",
                                                                "left",
                                                                "width",
                                                                "height",
                                                                "min-width",
                                                                "min-height",
                                                                "max-width",
                                                                "max-height",
                                                                "margin",
                                                                "margin-top",
                                                                "margin-right",
                                                                "margin-bottom",
                                                                "margin-left",
                                                                "padding",
                                                                "padding-top",
                                                                "padding-right",
                                                                "padding-bottom",
                                                                "padding-left",
                                                                "font-size",
                                                                "text-indent",
                                                                "letter-spacing",
                                                                "word-spacing",
                                                                "border-width",
                                                                "border-top-width",
                                                                "border-right-width",
                                                                "border-bottom-width",
                                                                "border-left-width",
                                                                "border",
                                                                "border-top",
                                                                "border-right",
                                                                "border-bottom",
                                                                "border-left",
                                                                "border-radius",
                                                                "-webkit-border-radius",
                                                                "outline-width",
                                                                "outline-offset",
                                                                "column-gap",
                                                                "row-gap",
                                                                "gap",
                                                                "border-spacing",
                                                                "-webkit-column-gap",
                                                                "font"};

constexpr std::array<std::string_view, 7> kGenericFamilies = {
    "serif", "sans-serif", "monospace", "system-ui", "-apple-system", "cursive", "fantasy"};

constexpr std::array<std::string_view, 8> kMonospaceHints = {
    "courier",        "consolas",    "menlo",       "monaco",
    "lucida console", "andale mono", "source code", "mono"};

constexpr std::array<std::string_view, 20> kSerifHints = {
    "times",    "georgia",    "garamond",    "cambria", "palatino", "book antiqua", "bookman",
    "century",  "constantia", "baskerville", "minion",  "didot",    "bodoni",       "caslon",
    "perpetua", "goudy",      "sitka",       "charter", "song",     "mincho"};

bool hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool css_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool css_newline(char c) { return c == '\n' || c == '\r' || c == '\f'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Past one white-space character, a CR LF pair counting as one (the style engine reads it as
// one line feed).
std::size_t skip_one_space(std::string_view s, std::size_t i) {
  if (i >= s.size() || !css_space(s[i])) return i;
  return s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n' ? i + 2 : i + 1;
}

// The position after the escape whose backslash is at `i`: up to six hexadecimal digits and one
// white space after them, or else one character.
std::size_t escape_end(std::string_view s, std::size_t i) {
  ++i;
  if (i >= s.size()) return i;
  if (hex_digit(s[i])) {
    for (int k = 0; k < 6 && i < s.size() && hex_digit(s[i]); ++k) ++i;
    return skip_one_space(s, i);
  }
  if (s[i] == '\r') return skip_one_space(s, i);
  next_code_point(s, i);
  return i;
}

// Reads one code point of a name at `i` as the style engine does, escapes included; answers the
// position after it, or nothing at the end of the text or where a name cannot go on.
std::optional<std::size_t> name_code_point(std::string_view s, std::size_t i, char32_t& cp) {
  if (i >= s.size()) return std::nullopt;
  if (s[i] != '\\') {
    cp = next_code_point(s, i);
    return i;
  }
  if (i + 1 >= s.size() || css_newline(s[i + 1])) return std::nullopt;
  ++i;
  if (!hex_digit(s[i])) {
    cp = next_code_point(s, i);
    return i;
  }
  char32_t value = 0;
  for (int k = 0; k < 6 && i < s.size() && hex_digit(s[i]); ++k, ++i)
    value = value * 16 + (s[i] <= '9' ? s[i] - '0' : lower(s[i]) - 'a' + 10);
  cp = value;
  return skip_one_space(s, i);
}

// True when the name at `i`, read with its escapes, begins with `word` (lowercase ASCII);
// `end` is then the position after it.
bool name_begins(std::string_view s, std::size_t i, std::string_view word, std::size_t& end) {
  for (char w : word) {
    char32_t cp = 0;
    const std::optional<std::size_t> next = name_code_point(s, i, cp);
    if (!next || cp >= 0x80 || lower(static_cast<char>(cp)) != w) return false;
    i = *next;
  }
  end = i;
  return true;
}

// Where the argument of a `url(` function, or of `src(`, which fetches the same way, starts when
// one opens at `i` (also when its letters are escaped, as `u\72l(`), else npos.
std::size_t url_opens(std::string_view s, std::size_t i) {
  const char c = s[i];
  if (c != 'u' && c != 'U' && c != 's' && c != 'S' && c != '\\') return npos;
  std::size_t end = 0;
  if (!name_begins(s, i, "url", end) && !name_begins(s, i, "src", end)) return npos;
  if (end >= s.size() || s[end] != '(') return npos;
  return end + 1;
}

// The ")" that closes a `url(` argument starting at `from`, quotes and escapes skipped; npos
// when it is never closed.
std::size_t url_argument_end(std::string_view s, std::size_t from) {
  char quote = 0;
  for (std::size_t j = from; j < s.size(); ++j) {
    const char c = s[j];
    if (c == '\\') {
      j = escape_end(s, j) - 1;
    } else if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ')') {
      return j;
    }
  }
  return npos;
}

// After text was taken out at `i`, what the text before and after it may now form: a "/" and a
// "*" that open a comment, or an at-keyword whose name the removal completed as "import". Each
// is taken out as well, until the join forms neither.
void close_join(std::string& out, std::string_view s, std::size_t& i, bool imports) {
  while (i < s.size()) {
    if (!out.empty() && out.back() == '/' && s[i] == '*') {
      out.pop_back();
      const std::size_t close = s.find("*/", i + 1);
      i = close == npos ? s.size() : close + 2;
      continue;
    }
    // A name of "import" in escapes is at most six escapes of eight characters.
    const std::size_t at = out.rfind('@');
    if (!imports || at == npos || out.size() - at > 64) return;
    const std::size_t kept = out.size() - at;
    const std::string probe = out.substr(at) + std::string(s.substr(i, 64));
    std::size_t end = 0;
    if (!name_begins(probe, 1, "import", end) || end <= kept) return;
    const std::size_t semi = s.find(';', i + (end - kept));
    out.resize(at);
    i = semi == npos ? s.size() : semi + 1;
  }
}

std::string remove_comments(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t open = s.find("/*", i);
    if (open == npos) {
      out.append(s.substr(i));
      break;
    }
    out.append(s.substr(i, open - i));
    const std::size_t close = s.find("*/", open + 2);
    if (close == npos) break;
    i = close + 2;
    close_join(out, s, i, false);
  }
  return out;
}

// Removes each `@import` rule through its ";", the at-keyword also when written with escapes.
std::string remove_imports(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t at = s.find('@', i);
    if (at == npos) {
      out.append(s.substr(i));
      break;
    }
    out.append(s.substr(i, at - i));
    std::size_t end = 0;
    if (!name_begins(s, at + 1, "import", end)) {
      out += '@';
      i = at + 1;
      continue;
    }
    const std::size_t semi = s.find(';', end);
    i = semi == npos ? s.size() : semi + 1;
    close_join(out, s, i, true);
  }
  return out;
}

// A function whose string arguments are addresses, as `url(` arguments are: `image-set(`
// with its prefixed forms, and `image(`.
bool fetching_function(std::string_view name_text) {
  const std::string name = ascii_lower(css_unescape(name_text));
  return name == "image-set" || name.ends_with("-image-set") || name == "image" ||
         name.ends_with("-image");
}

bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// Empties quoted strings that point outside the document, and every string that stands as an
// address inside a fetching function, however close to home; `url(` arguments are left for the
// address pass.
std::string clear_strings(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  std::size_t name_start = npos;  // where the name before a "(" began
  std::vector<bool> fetching;     // per open parenthesis: inside a fetching function
  while (i < s.size()) {
    if (const std::size_t arg = url_opens(s, i); arg != npos) {
      const std::size_t close = url_argument_end(s, arg);
      if (close == npos) {
        out.append(s.substr(i));
        break;
      }
      out.append(s.substr(i, close + 1 - i));
      i = close + 1;
      name_start = npos;
      continue;
    }
    const char q = s[i];
    if (q == '\\') {
      // An escaped quote outside a string opens no string for the style engine either.
      const std::size_t from = i;
      if (name_start == npos) name_start = from;
      i = escape_end(s, i);
      out.append(s.substr(from, i - from));
      continue;
    }
    if (q != '"' && q != '\'') {
      if (name_char(q)) {
        if (name_start == npos) name_start = i;
      } else if (q == '(') {
        const bool inside = !fetching.empty() && fetching.back();
        fetching.push_back(inside || (name_start != npos &&
                                      fetching_function(s.substr(name_start, i - name_start))));
        name_start = npos;
      } else {
        if (q == ')' && !fetching.empty()) fetching.pop_back();
        name_start = npos;
      }
      out += q;
      ++i;
      continue;
    }
    name_start = npos;
    // A string ends at its quote, or at a line break that is not escaped, where the style
    // engine ends it too; escapes are read as it reads them (a hex escape takes the white space
    // after it). Any other reading would judge the wrong text.
    std::size_t j = i + 1;
    bool closed = false;
    while (j < s.size()) {
      if (s[j] == '\\') {
        j = escape_end(s, j);
      } else if (s[j] == q) {
        closed = true;
        break;
      } else if (css_newline(s[j])) {
        break;
      } else {
        ++j;
      }
    }
    j = std::min(j, s.size());
    const std::string_view content = s.substr(i + 1, j - (i + 1));
    const std::size_t after = closed ? j + 1 : j;
    if ((!fetching.empty() && fetching.back()) || names_elsewhere(css_unescape(content))) {
      out += q;
      out += q;
    } else {
      out.append(s.substr(i, after - i));
    }
    i = after;
  }
  return out;
}

std::string declarations(std::string_view s, bool inline_style) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  std::size_t depth = 0;
  std::size_t piece = 0;
  const auto write_piece = [&](std::size_t end, bool convert) {
    const std::string_view p = s.substr(piece, end - piece);
    if (convert)
      out += px_declaration(p);
    else
      out.append(p);
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ';' || c == '}') {
      write_piece(i, inline_style || depth > 0);
      out += c;
      if (c == '}' && depth > 0) --depth;
      piece = i + 1;
    } else if (c == '{') {
      write_piece(i, false);
      out += c;
      ++depth;
      piece = i + 1;
    }
  }
  write_piece(s.size(), inline_style || depth > 0);
  return out;
}

// Characters of a base64 or percent-encoded data address; anything else could end the quoted
// address it is written into.
bool data_address_chars(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("+/=;,:._-%").find(c) != npos;
  });
}

std::string address(std::string_view argument, Inliner& inliner) {
  std::string_view a = trim(argument);
  while (!a.empty() && (a.front() == '"' || a.front() == '\'')) a.remove_prefix(1);
  while (!a.empty() && (a.back() == '"' || a.back() == '\'')) a.remove_suffix(1);
  const std::string value = css_unescape(trim(a));
  if (is_attachment_name(value)) {
    const std::optional<std::string> marker = inliner.picture(value);
    return marker ? "url(\"" + *marker + "\")" : "none";
  }
  if (is_kept_data_image(value) && value.find_first_of("\"'()\\") == std::string::npos &&
      data_address_chars(value))
    return "url(\"" + value + "\")";
  return "none";
}

std::string replace_addresses(std::string_view s, Inliner& inliner) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t arg = url_opens(s, i);
    if (arg == npos) {
      out += s[i++];
      continue;
    }
    const std::size_t close = url_argument_end(s, arg);
    const std::size_t end = close == npos ? s.size() : close;
    out += address(s.substr(arg, end - arg), inliner);
    i = close == npos ? s.size() : close + 1;
  }
  return out;
}

// No sheet may close the `style` element it is written into.
std::string escape_angle(std::string s) {
  if (s.find('<') == std::string::npos) return s;
  std::string out;
  out.reserve(s.size() + 16);
  std::size_t backslashes = 0;
  for (char c : s) {
    if (c == '<') {
      // After an odd run of backslashes the "<" was itself escaped: that backslash starts the
      // hex escape, so an escaped backslash cannot take the new one for its pair.
      out += backslashes % 2 ? "3c " : "\\3c ";
      backslashes = 0;
      continue;
    }
    backslashes = c == '\\' ? backslashes + 1 : 0;
    out += c;
  }
  return out;
}

std::string_view strip_quotes(std::string_view v) {
  while (!v.empty() && (v.front() == '"' || v.front() == '\'')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == '"' || v.back() == '\'')) v.remove_suffix(1);
  return v;
}

std::string_view font_generic(std::string_view first_family) {
  const std::string family = ascii_lower(strip_quotes(trim(first_family)));
  for (std::string_view hint : kMonospaceHints)
    if (family.find(hint) != std::string::npos) return "monospace";
  for (std::string_view hint : kSerifHints)
    if (family.find(hint) != std::string::npos) return "serif";
  return "sans-serif";
}

std::string font_family(std::string_view property, std::string_view value,
                        std::string_view declaration) {
  const std::string lowered = ascii_lower(value);
  std::string_view rest = lowered;
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view family = strip_quotes(trim(rest.substr(0, comma)));
    if (std::find(kGenericFamilies.begin(), kGenericFamilies.end(), family) !=
        kGenericFamilies.end())
      return std::string(declaration);
    if (comma == npos) break;
    rest.remove_prefix(comma + 1);
  }
  std::string_view v = trim_end(value);
  const bool important = v.ends_with("!important");
  if (important) v = trim_end(v.substr(0, v.size() - 10));
  if (v.empty()) return std::string(declaration);
  std::string out(property);
  out += ':';
  out += v;
  out += ", ";
  out += font_generic(v.substr(0, v.find(',')));
  if (important) out += " !important";
  return out;
}

std::string lengths(std::string_view property, std::string_view value) {
  std::string out(property);
  out += ':';
  std::size_t i = 0;
  std::size_t token = 0;
  while (i < value.size()) {
    const std::size_t from = i;
    const char32_t cp = next_code_point(value, i);
    if (cp == ',' || cp == '/' || is_white_space(cp)) {
      out += px_value(value.substr(token, from - token));
      out.append(value.substr(from, i - from));
      token = i;
    }
  }
  out += px_value(value.substr(token));
  return out;
}

}  // namespace

bool fetches_outside(std::string_view value) {
  // Strings in a fetching function are addresses; cleared, the value differs.
  if (clear_strings(value) != value) return true;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const std::size_t arg = url_opens(value, i);
    if (arg == npos) continue;
    const std::size_t close = url_argument_end(value, arg);
    std::string_view a = trim(value.substr(arg, close == npos ? npos : close - arg));
    while (!a.empty() && (a.front() == '"' || a.front() == '\'')) a.remove_prefix(1);
    while (!a.empty() && (a.back() == '"' || a.back() == '\'')) a.remove_suffix(1);
    const std::string target = css_unescape(trim(a));
    // Only a reference to an element of the page itself stays.
    if (!target.starts_with('#') || names_elsewhere(target)) return true;
    if (close == npos) break;
    i = close;
  }
  return false;
}

std::string sanitize_css(std::string_view text, bool inline_style, Inliner& inliner) {
  if (text.empty()) return {};
  std::string s = remove_comments(text);
  s = remove_imports(s);
  s = clear_strings(s);
  s = declarations(s, inline_style);
  s = replace_addresses(s, inliner);
  // The earlier passes can move quotes (an address taken out from inside a string, a line break
  // trimmed off a font list), so strings are judged once more as the final text has them.
  s = clear_strings(s);
  return escape_angle(std::move(s));
}

std::string cleaned_styles(std::span<const std::string> sheets, Inliner& inliner) {
  // The sheets are cleaned as the one text the style element will hold: cleaned apart, a
  // string or an escape left open at the end of one sheet would run on into the next.
  std::string joined;
  for (std::size_t k = 0; k < sheets.size(); ++k) {
    if (k > 0) joined += '\n';
    joined += sheets[k];
  }
  return sanitize_css(joined, false, inliner);
}

std::string px_declaration(std::string_view declaration) {
  const std::size_t colon = declaration.find(':');
  if (colon == npos) return std::string(declaration);
  const std::string_view property = declaration.substr(0, colon);
  const std::string_view value = declaration.substr(colon + 1);
  const std::string key = ascii_lower(trim(property));
  if (key == "font-family") return font_family(property, value, declaration);
  if (std::find(kLengthProperties.begin(), kLengthProperties.end(), key) != kLengthProperties.end())
    return lengths(property, value);
  return std::string(declaration);
}

std::string px_value(std::string_view token) {
  const bool numeric_chars = std::all_of(token.begin(), token.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  });
  if (numeric_chars && parse_decimal(token)) return std::string(token) + "px";
  return std::string(token);
}

std::string css_unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '\\') {
      out += s[i++];
      continue;
    }
    ++i;
    if (i >= s.size()) break;
    if (!hex_digit(s[i])) {
      const std::size_t from = i;
      next_code_point(s, i);
      out.append(s.substr(from, i - from));
      continue;
    }
    char32_t value = 0;
    for (int k = 0; k < 6 && i < s.size() && hex_digit(s[i]); ++k, ++i)
      value = value * 16 + (s[i] <= '9' ? s[i] - '0' : lower(s[i]) - 'a' + 10);
    if (value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) append_utf8(out, value);
    i = skip_one_space(s, i);
  }
  return out;
}

}  // namespace app_lib::quicklook
