#include "voice/text/unicode.hpp"

namespace app_lib::voice::text {
namespace {

// Length of the well-formed sequence at `pos`, or 0 when it is ill-formed.
std::size_t sequence_length(std::string_view text, std::size_t pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  auto continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  unsigned char b = byte(pos);
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return continuation(pos + 1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (pos + 1 >= text.size()) return 0;
    unsigned char b1 = byte(pos + 1);
    if (b == 0xE0 && b1 < 0xA0) return 0;  // overlong
    if (b == 0xED && b1 > 0x9F) return 0;  // surrogates
    return continuation(pos + 1) && continuation(pos + 2) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (pos + 1 >= text.size()) return 0;
    unsigned char b1 = byte(pos + 1);
    if (b == 0xF0 && b1 < 0x90) return 0;  // overlong
    if (b == 0xF4 && b1 > 0x8F) return 0;  // past U+10FFFF
    return continuation(pos + 1) && continuation(pos + 2) && continuation(pos + 3) ? 4 : 0;
  }
  return 0;
}

}  // namespace

std::string valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t len = sequence_length(text, pos);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++pos;
    } else {
      out.append(text.substr(pos, len));
      pos += len;
    }
  }
  return out;
}

char32_t next_code_point(std::string_view text, std::size_t& pos) {
  auto b = static_cast<unsigned char>(text[pos]);
  int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
  char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
  ++pos;
  for (int i = 0; i < extra && pos < text.size(); ++i, ++pos) {
    cp = (cp << 6) | (static_cast<unsigned char>(text[pos]) & 0x3F);
  }
  return cp;
}

std::vector<std::string_view> split_whitespace(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t at = pos;
    if (is_white_space(next_code_point(text, pos))) {
      if (at > start) pieces.push_back(text.substr(start, at - start));
      start = pos;
    }
  }
  if (text.size() > start) pieces.push_back(text.substr(start));
  return pieces;
}

std::string replace_all(std::string_view text, std::string_view find, std::string_view with) {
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
    if (value > (UINT64_MAX - d) / 10) return std::nullopt;
    value = value * 10 + d;
  }
  return value;
}

std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

}  // namespace app_lib::voice::text
