#include "quicklook/text.hpp"

#include <charconv>
#include <cmath>

namespace app_lib::quicklook {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed sequence at `i`, or the length of its longest valid prefix as a
// negative number (at least one byte), so each maximal invalid part becomes one U+FFFD.
int sequence_length(std::string_view s, std::size_t i) {
  const auto at = [&](std::size_t k) -> int {
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : -1;
  };
  const int c = at(0);
  if (c < 0x80) return 1;
  int need;
  int lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  for (int k = 1; k <= need; ++k) {
    const int b = at(k);
    const int min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) return -k;
  }
  return need + 1;
}

}  // namespace

char32_t next_code_point(std::string_view s, std::size_t& i) {
  const int len = sequence_length(s, i);
  if (len < 0) {
    i += 1;
    return kReplacement;
  }
  const auto b = [&](int k) { return static_cast<unsigned char>(s[i + k]); };
  char32_t cp;
  switch (len) {
    case 1:
      cp = b(0);
      break;
    case 2:
      cp = (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
      break;
    case 3:
      cp = (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
      break;
    default:
      cp = (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
  }
  i += len;
  return cp;
}

std::string strip_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
    if (c == 0x7F) continue;
    // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto d = static_cast<unsigned char>(text[i + 1]);
      if (d >= 0x80 && d <= 0x9F) {
        ++i;
        continue;
      }
    }
    out += static_cast<char>(c);
  }
  return out;
}

std::string_view trim_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    // Step back to the start of the last code point.
    std::size_t start = end - 1;
    while (start > 0 && continuation(static_cast<unsigned char>(text[start]))) --start;
    std::size_t i = start;
    if (!is_white_space(next_code_point(text, i)) || i != end) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t i = begin;
    if (!is_white_space(next_code_point(text, i))) break;
    begin = i;
  }
  return trim_end(text.substr(begin));
}

std::optional<double> parse_decimal(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t body = i;
  std::size_t mantissa = digits();
  const bool whole_zero =
      text.substr(body, mantissa).find_first_not_of('0') == std::string_view::npos;
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return std::nullopt;
  bool tiny = false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) tiny = text[i++] == '-';
    if (digits() == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data() + body, text.data() + text.size(), value);
  if (end != text.data() + text.size() && ec != std::errc::result_out_of_range) return std::nullopt;
  // Out of range: a negative exponent or a number below one underflows, any other overflows.
  if (ec == std::errc::result_out_of_range) value = tiny || whole_zero ? 0.0 : HUGE_VAL;
  return negative ? -value : value;
}

}  // namespace app_lib::quicklook
