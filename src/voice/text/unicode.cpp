/*
 * Repairs, steps through, splits and searches UTF-8 text for the speech passes. valid_utf8 and
 * next_code_point share one decoder and one way of treating malformed bytes, and split_whitespace
 * walks with next_code_point; replace_all, parse_number and code_points work on bytes alone.
 */
#include "voice/text/unicode.hpp"

namespace app_lib::voice::text {
using ::app_lib::text::decode;
using ::app_lib::text::Malformed;

std::string valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    // Each byte of an ill-formed sequence is replaced on its own.
    auto [cp, len] = decode(text, pos, Malformed::EachByte);
    // A U+FFFD already present in the input takes this branch too and comes out as the same three
    // bytes.
    if (cp == U'\uFFFD')
      out += "\xEF\xBF\xBD";
    else
      out.append(text.substr(pos, len));
    pos += len;
  }
  return out;
}

// Callers check that `pos` is below the size before each call.
char32_t next_code_point(std::string_view text, std::size_t& pos) {
  auto [cp, len] = decode(text, pos, Malformed::EachByte);
  pos += len;
  return cp;
}

std::vector<std::string_view> split_whitespace(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t at = pos;
    if (is_white_space(next_code_point(text, pos))) {
      // Between two adjacent spaces `at` equals `start`, so no empty piece is stored.
      if (at > start) pieces.push_back(text.substr(start, at - start));
      start = pos;
    }
  }
  if (text.size() > start) pieces.push_back(text.substr(start));
  return pieces;
}

std::string replace_all(std::string_view text, std::string_view find, std::string_view with) {
  // An empty `find` would match at `pos` without ever advancing it.
  if (find.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (std::size_t at; (at = text.find(find, pos)) != std::string_view::npos;
       pos = at + find.size()) {
    out.append(text.substr(pos, at - pos));
    out.append(with);
  }
  out.append(text.substr(pos));
  return out;
}

std::optional<std::uint64_t> parse_number(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    auto d = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so `value` cannot wrap: 18446744073709551615 passes, while a last
    // digit of 6 is refused.
    if (value > (UINT64_MAX - d) / 10) return std::nullopt;
    value = value * 10 + d;
  }
  return value;
}

std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  // Bytes of the form 10xxxxxx continue a code point, so "é" (C3 A9) counts once.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

}  // namespace app_lib::voice::text
