/*
 * Splits markup into text, start tags, end tags and other tokens in one forward scan, and decodes
 * character references. `tokenize` tracks the scan position and the start of the pending text,
 * which it flushes before each markup token. Attribute values are decoded as `read_attributes`
 * collects them, while text tokens stay as written. No input is refused: an unclosed construct
 * runs to the end, and a "<" that opens nothing becomes text.
 */
#include "quicklook/tokenize.hpp"

#include <array>
#include <cstdint>

#include "quicklook/text.hpp"

namespace app_lib::quicklook {
namespace {

constexpr auto npos = std::string_view::npos;

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool hex_digit(char c) {
  return ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// HTML's own five white-space characters, a narrower set than the Unicode one `trim` uses; a
// no-break space is part of a name or value here.
bool tag_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool name_end(char c) { return tag_space(c) || c == '/' || c == '>'; }

// Elements whose content the tokenizer takes as one undecoded text.
bool raw_text_element(std::string_view name) {
  static constexpr std::array<std::string_view, 9> names = {
      "textarea", "noframes", "noscript", "noembed", "script", "iframe", "xmp", "style", "title"};
  for (std::string_view n : names)
    if (n == name) return true;
  return false;
}

// The next "</" followed by `name` in any ASCII case, from `from`.
std::size_t find_end_tag(std::string_view s, std::string_view name, std::size_t from) {
  for (std::size_t at = s.find("</", from); at != npos; at = s.find("</", at + 1)) {
    if (at + 2 + name.size() <= s.size() && ascii_iequals(s.substr(at + 2, name.size()), name))
      return at;
  }
  return npos;
}

std::size_t skip_space(std::string_view s, std::size_t i) {
  while (i < s.size() && tag_space(s[i])) ++i;
  return i;
}

// Parses the rest of a start tag from `i` (just after its name); answers where the tag ends.
std::size_t read_attributes(std::string_view s, std::size_t i, Start& tag) {
  const std::size_t n = s.size();
  // Each round consumes at least one character, so the loop ends on any input.
  while (i < n && s[i] != '>') {
    const char c = s[i];
    if (tag_space(c)) {
      ++i;
      continue;
    }
    if (c == '/') {
      // A slash marks the tag as self-closing only directly before the ">"; anywhere else between
      // attributes it merely separates them.
      if (i + 1 < n && s[i + 1] == '>') {
        tag.self_closing = true;
        ++i;
        break;
      }
      ++i;
      continue;
    }
    // The name is empty when the attribute starts with "=". The sign and its value are still
    // consumed below, which keeps the loop moving, and the nameless pair is then dropped.
    std::size_t k = i;
    while (k < n && !tag_space(s[k]) && s[k] != '/' && s[k] != '=' && s[k] != '>') ++k;
    std::string name = ascii_lower(s.substr(i, k - i));
    i = skip_space(s, k);
    std::string_view value;
    if (i < n && s[i] == '=') {
      i = skip_space(s, i + 1);
      if (i < n && (s[i] == '"' || s[i] == '\'')) {
        const std::size_t close = s.find(s[i], i + 1);
        // A quote that is never closed takes the rest of the input as its value.
        value = s.substr(i + 1, (close == npos ? n : close) - (i + 1));
        i = close == npos ? n : close + 1;
      } else {
        // A slash does not end an unquoted value: in src=a/b it belongs to the value, and one
        // right before the ">" does too, so it does not make the tag self-closing.
        std::size_t e = i;
        while (e < n && !tag_space(s[e]) && s[e] != '>') ++e;
        value = s.substr(i, e - i);
        i = e;
      }
    }
    // Decoding waits until the value's bounds are known, so an encoded quote inside it cannot end
    // it.
    if (!name.empty()) tag.attrs.push_back(Attr{std::move(name), decode_entities(value)});
  }
  return i < n ? i + 1 : n;
}

}  // namespace

std::vector<Tok> tokenize(std::string_view s) {
  std::vector<Tok> toks;
  const std::size_t n = s.size();
  // Start of the text not yet emitted. Branches that emit a token flush up to `i` and then move
  // both positions together; otherwise text would be repeated or lost.
  std::size_t text_start = 0;
  std::size_t i = 0;
  const auto flush = [&](std::size_t end) {
    if (end > text_start)
      toks.emplace_back(Text{std::string(s.substr(text_start, end - text_start))});
  };
  const auto skip_past = [&](std::string_view marker, std::size_t from) {
    const std::size_t at = s.find(marker, from);
    return at == npos ? n : at + marker.size();
  };

  while (i < n) {
    if (s[i] != '<') {
      const std::size_t next = s.find('<', i);
      i = next == npos ? n : next;
      continue;
    }
    // At the end of the input the null character matches none of the branches, so a final "<"
    // stays text.
    const char next = i + 1 < n ? s[i + 1] : '\0';
    // Must come before the general "!" case, since a comment may contain ">" and ends only at its
    // own marker.
    if (s.substr(i, 4) == "<!--") {
      flush(i);
      toks.emplace_back(Other{});
      i = text_start = skip_past("-->", i + 4);
    } else if (next == '!' || next == '?') {
      flush(i);
      toks.emplace_back(Other{});
      i = text_start = skip_past(">", i + 2);
    } else if (next == '/' && i + 2 < n && ascii_letter(s[i + 2])) {
      flush(i);
      std::size_t k = i + 2;
      while (k < n && !name_end(s[k])) ++k;
      toks.emplace_back(End{ascii_lower(s.substr(i + 2, k - (i + 2)))});
      i = text_start = skip_past(">", k);
    } else if (ascii_letter(next)) {
      flush(i);
      std::size_t k = i + 1;
      while (k < n && !name_end(s[k])) ++k;
      Start tag{ascii_lower(s.substr(i + 1, k - (i + 1))), {}, false};
      i = text_start = read_attributes(s, k, tag);
      // Settled before `tag` is moved into the list, because its name is needed afterwards to find
      // the end tag.
      const bool raw = !tag.self_closing && raw_text_element(tag.name);
      std::string name = raw ? tag.name : std::string();
      toks.emplace_back(std::move(tag));
      if (raw) {
        const std::size_t end = find_end_tag(s, name, i);
        const std::size_t stop = end == npos ? n : end;
        if (stop > i) toks.emplace_back(Text{std::string(s.substr(i, stop - i))});
        // Stops on the end tag instead of behind it, so the next round emits it as an ordinary
        // `End`.
        i = text_start = stop;
      }
    } else {
      // A "<" that begins nothing is text up to the next "<".
      const std::size_t after = s.find('<', i + 1);
      i = after == npos ? n : after;
    }
  }
  flush(n);
  return toks;
}

// A single pass whose output is not read again: "&amp;lt;" becomes "&lt;", not "<".
std::string decode_entities(std::string_view s) {
  if (s.find('&') == npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '&') {
      out += s[i++];
      continue;
    }
    std::size_t j = i + 1;
    while (j < s.size() && (s[j] == '#' || ascii_digit(s[j]) || ascii_letter(s[j]))) ++j;
    // A name has to match the whole run of letters, digits and "#": "&lt" is decoded even without
    // a semicolon, while "&ltx" stays as written.
    const std::string_view run = s.substr(i + 1, j - (i + 1));
    bool decoded = false;
    std::string value;
    if (!run.empty() && run[0] == '#') {
      const bool hex = run.size() > 1 && (run[1] == 'x' || run[1] == 'X');
      const std::string_view digits = run.substr(hex ? 2 : 1);
      bool ok = !digits.empty();
      std::uint32_t cp = 0;
      // For "&#x41;" the value goes from 4 to 4 * 16 + 1 = 65, the letter A. A single wrong digit
      // leaves the whole reference undecoded.
      for (char c : digits) {
        if (!(hex ? hex_digit(c) : ascii_digit(c))) {
          ok = false;
          break;
        }
        const std::uint32_t d = ascii_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
        // Saturate: any value past U+10FFFF is refused alike.
        cp = cp > 0x110000 ? cp : cp * (hex ? 16 : 10) + d;
      }
      // Surrogates and values past U+10FFFF are not characters; such references stay as written.
      if (ok && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
        decoded = true;
        const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
        // Other control characters count as decoded but add nothing, so "a&#1;b" becomes "ab".
        if (!control || cp == '\t' || cp == '\n' || cp == '\r') append_utf8(value, cp);
      }
    } else if (!run.empty()) {
      // Decoding "colon", "sol", "tab" and "newline" matters for addresses: a scheme written with
      // "&colon;" is spelled out by the time `names_elsewhere` judges the value.
      static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> names = {{
          {"lt", "<"},
          {"gt", ">"},
          {"amp", "&"},
          {"sol", "/"},
          {"tab", "\t"},
          {"quot", "\""},
          {"apos", "'"},
          {"nbsp", "\u00A0"},
          {"colon", ":"},
          {"newline", "\n"},
      }};
      for (const auto& [name, text] : names) {
        if (ascii_iequals(run, name)) {
          decoded = true;
          value = text;
          break;
        }
      }
    }
    if (!decoded) {
      // Only the "&" is copied; the scan resumes right after it and treats the run as plain text.
      out += '&';
      ++i;
      continue;
    }
    out += value;
    i = j;
    if (i < s.size() && s[i] == ';') ++i;
  }
  return out;
}

}  // namespace app_lib::quicklook
