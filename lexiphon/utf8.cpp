/*
 * Converts between UTF-8 and code points and changes case through GLib. The case functions pass
 * GLib's heap string to one helper that copies and frees it; the letter test for a whole text runs
 * on its decoded code points.
 */
#include "utf8.hpp"

#include <glib.h>

namespace lexiphon::utf8 {
namespace {

std::string take(gchar* text) {
  std::string out(text);
  g_free(text);
  return out;
}

}  // namespace

std::vector<char32_t> decode(std::string_view text) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto* p = reinterpret_cast<const gchar*>(text.data() + i);
    // GLib answers -1 for an ill-formed sequence and -2 for one cut off by the end. Both advance
    // one byte, so a three-byte character missing its last byte gives two U+FFFD.
    gunichar c = g_utf8_get_char_validated(p, static_cast<gssize>(text.size() - i));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(c);
    i += g_utf8_skip[static_cast<unsigned char>(text[i])];
  }
  return out;
}

std::string encode(char32_t c) {
  // GLib needs room for six bytes and writes no terminator, so the length comes from its return
  // value.
  char buf[6];
  int n = g_unichar_to_utf8(c, buf);
  return std::string(buf, n);
}

std::string encode(const std::vector<char32_t>& text) {
  std::string out;
  for (char32_t c : text) out += encode(c);
  return out;
}

std::string lower(std::string_view text) {
  return take(g_utf8_strdown(text.data(), static_cast<gssize>(text.size())));
}

std::string upper(std::string_view text) {
  return take(g_utf8_strup(text.data(), static_cast<gssize>(text.size())));
}

std::string capitalise_first(std::string_view text) {
  if (text.empty()) return {};
  const std::size_t first = g_utf8_skip[static_cast<unsigned char>(text[0])];
  // A lead byte may promise more bytes than the text holds; without this return the second
  // `substr` would throw.
  if (first > text.size()) return std::string(text);
  return upper(text.substr(0, first)) + std::string(text.substr(first));
}

bool is_alphabetic(char32_t c) { return g_unichar_isalpha(c); }
bool is_upper(char32_t c) { return g_unichar_isupper(c); }

bool all_alphabetic(std::string_view text) {
  for (char32_t c : decode(text)) {
    if (!is_alphabetic(c)) return false;
  }
  return true;
}

}  // namespace lexiphon::utf8
