/*
 * Reads and writes UTF-8 byte by byte: trimming, validation, repair, decoding, encoding, ASCII
 * case folding and file URLs. `sequence` judges one sequence at a time and reports at least one
 * byte even for bad input, so the loops built on it move forward; `is_utf8`, `to_utf8_lossy` and
 * `decode` share its verdict. `trim` uses its own narrower matcher, which only needs to recognise
 * white space. The functions keep no state, and `trim` returns a view into the caller's bytes.
 */
#include "text.hpp"

#include <utility>

namespace app_lib::text {
namespace {

bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Length of a well-formed UTF-8 sequence starting at s[i] that encodes white space, else 0.
std::size_t space_at(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return is_space(c) ? 1 : 0;
  // C2 A0 gives (0x02 << 6) | 0x20 = 0xA0, a no-break space of length 2.
  if ((c >> 5) == 0x6 && i + 1 < s.size() && (b(i + 1) >> 6) == 2)
    return is_space(((c & 0x1F) << 6) | (b(i + 1) & 0x3F)) ? 2 : 0;
  if ((c >> 4) == 0xE && i + 2 < s.size() && (b(i + 1) >> 6) == 2 && (b(i + 2) >> 6) == 2)
    return is_space(((c & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F)) ? 3 : 0;
  // Four-byte sequences need no case, as the highest white space is U+3000, which takes three
  // bytes.
  return 0;
}

// Start of the UTF-8 sequence that ends just before `end`.
std::size_t sequence_start(std::string_view s, std::size_t end) {
  std::size_t i = end - 1;
  while (i > 0 && end - i < 4 && (static_cast<unsigned char>(s[i]) >> 6) == 2) --i;
  return i;
}

// The sequence at s[i]: its length and whether it is well-formed; a malformed one is the
// longest prefix that could have begun a well-formed sequence (at least one byte).
std::pair<std::size_t, bool> sequence(std::string_view s, std::size_t i) {
  unsigned char c = s[i];
  if (c < 0x80) return {1, true};
  // The allowed range of the second byte rules out overlong forms, surrogates and code points
  // past U+10FFFF.
  std::size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    // A stray continuation byte, or one that begins no well-formed sequence.
    return {1, false};
  }
  for (std::size_t k = 1; k < n; ++k) {
    if (i + k >= s.size()) return {k, false};
    unsigned char b = s[i + k];
    bool fits = k == 1 ? (b >= lo && b <= hi) : (b >> 6) == 2;
    if (!fits) return {k, false};
  }
  return {n, true};
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view trim(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t n = space_at(s, start);
    if (n == 0) break;
    start += n;
  }
  std::size_t end = s.size();
  while (end > start) {
    std::size_t at = sequence_start(s, end);
    // The white space must fill the bytes up to `end` exactly, so a stray continuation byte after
    // a space stops the trimming. With " \x80", `at` falls back to 0, before `start` = 1, and the
    // loop ends.
    if (at < start || space_at(s, at) != end - at) break;
    end = at;
  }
  return s.substr(start, end - start);
}

bool is_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto [n, ok] = sequence(s, i);
    if (!ok) return false;
    i += n;
  }
  return true;
}

std::string to_utf8_lossy(std::string_view s) {
  std::string out;
  // Only a first guess: one malformed byte grows to the three bytes of U+FFFD.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto [n, ok] = sequence(s, i);
    if (ok)
      out.append(s.substr(i, n));
    else
      out += "\xEF\xBF\xBD";
    i += n;
  }
  return out;
}

bool is_white_space(char32_t c) { return is_space(c); }

// Needs `i` inside `s`. For a text ending in E2 82, MaximalPart returns U+FFFD with length 2;
// EachByte returns length 1, so the next call replaces 82 separately.
std::pair<char32_t, std::size_t> decode(std::string_view s, std::size_t i, Malformed malformed) {
  auto [n, ok] = sequence(s, i);
  if (!ok) return {U'\uFFFD', malformed == Malformed::EachByte ? 1 : n};
  auto b = [&](std::size_t k) {
    return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]));
  };
  switch (n) {
    case 1:
      return {b(0), 1};
    case 2:
      return {((b(0) & 0x1F) << 6) | (b(1) & 0x3F), 2};
    case 3:
      // E2 82 AC gives 0x2000 | 0x80 | 0x2C = U+20AC.
      return {((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F), 3};
    default:
      return {((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F),
              4};
  }
}

// Callers must pass a Unicode scalar value, as the range is not checked. U+00E9 becomes C3 A9:
// 0xC0 | 3, then 0x80 | 0x29.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  // Bytes from 0x80 up stay as they are, so UTF-8 sequences come through whole.
  for (char& c : out) c = lower(c);
  return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string file_url(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  // The unsigned type keeps `c >> 4` within 0 to 15 as an index into kHex. A space becomes %20,
  // and the two bytes of U+00E9 become %C3%A9.
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
        c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace app_lib::text
